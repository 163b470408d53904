#pragma once
#include "platform/image/Image.hpp"
#include "platform/ui/View.hpp"

namespace pellix::ui {

enum class ContentMode {
    scaleToFill, scaleAspectFit, scaleAspectFill, center, top, bottom, left, right,
    topLeft, topRight, bottomLeft, bottomRight,
};

// Shows a picture upright in its bounds as the content mode says. Takes no touches unless told to.
class ImageView : public View {
public:
    // Sized to the picture.
    explicit ImageView(img::ImagePtr image = nullptr);
    ImageView(core::Rect2D frame, img::ImagePtr image);

    const img::ImagePtr& image() const { return layer().contents(); }
    void setImage(img::ImagePtr image);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);

    core::Size2D sizeThatFits(core::Size2D size) const override;

private:
    ContentMode contentMode_ = ContentMode::scaleToFill;
};

}  // namespace pellix::ui
