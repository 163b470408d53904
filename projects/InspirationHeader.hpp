#pragma once
#include <memory>

#include "platform/ui/Label.hpp"

namespace pellix {

// The inspiration list's header: a title over a subtitle, spaced evenly in its height.
class InspirationHeader : public ui::View {
public:
    explicit InspirationHeader(core::Rect2D frame = {});
    void layoutSubviews() override;

    std::shared_ptr<ui::Label> lblTitle, lblSubTitle;
};

}  // namespace pellix
