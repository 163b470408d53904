#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/ui/Color.hpp"

namespace pellix::img {
class Bitmap;
}

namespace pellix::ui {

// A rectangle of the interface with subviews drawn over it in order.
class View : public std::enable_shared_from_this<View> {
public:
    explicit View(core::Rect2D frame = {});
    virtual ~View() = default;

    core::Rect2D frame() const { return frame_; }
    void setFrame(core::Rect2D frame) { frame_ = frame; }
    // The view's own coordinate space: origin 0, 0 and the frame's size.
    core::Rect2D bounds() const { return {{0, 0}, frame_.size}; }

    std::optional<Color> backgroundColor;
    double alpha = 1;
    bool hidden = false;

    void addSubview(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    View* superview() const { return superview_; }

    // Draws this view's own content (not its subviews) into the target, whose pixel (0, 0)
    // is this view's bounds origin; `scale` pixels per point.
    virtual void drawContent(img::Bitmap& target, double scale) const;

private:
    core::Rect2D frame_;
    std::vector<std::shared_ptr<View>> subviews_;
    View* superview_ = nullptr;
};

}  // namespace pellix::ui
