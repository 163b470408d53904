#pragma once
#include <memory>

#include "foundation/PressHighlighting.hpp"
#include "platform/ui/View.hpp"

namespace pellix {

class HighlightableUIVIew;

class HighlightableUIViewDelegate {
public:
    virtual ~HighlightableUIViewDelegate() = default;
    virtual void highlightableViewDidTap(HighlightableUIVIew& view) = 0;
};

// A plain view with the pressed look that tells its delegate of a tap once it has sprung back,
// unless the finger moved in between.
class HighlightableUIVIew : public PressHighlighting<ui::View> {
public:
    explicit HighlightableUIVIew(core::Rect2D frame = {}) : PressHighlighting(frame) {}

    std::weak_ptr<HighlightableUIViewDelegate> delegate;

    void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::TouchEvent& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::TouchEvent& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::TouchEvent& event) override;
};

}  // namespace pellix
