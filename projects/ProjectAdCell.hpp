#pragma once
#include <memory>

#include "platform/ui/CollectionViewCell.hpp"
#include "services/NativeAdView.hpp"

namespace pellix {

// The project grid's ad cell: the ad view in a framed container. The grid registers it; its
// placement is switched off, so it is never filled.
class ProjectAdCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "ProjectAdCell";

    explicit ProjectAdCell(core::Rect2D frame = {});

    std::weak_ptr<ui::View> viewAdContainer;
    std::weak_ptr<NativeAdView> adView;
};

// The project grid's ad footer beneath the projects, built the same way with rounder corners;
// its placement is switched off, so the grid shows no footer.
class ProjectFooterView : public ui::View {
public:
    explicit ProjectFooterView(core::Rect2D frame = {});

    std::weak_ptr<ui::View> viewAdContainer;
    std::weak_ptr<NativeAdView> adView;
};

}  // namespace pellix
