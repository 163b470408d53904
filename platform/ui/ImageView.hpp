#pragma once
#include <memory>
#include <vector>

#include "platform/image/Image.hpp"
#include "platform/ui/View.hpp"

namespace pellix::ui {

enum class ContentMode {
    scaleToFill, scaleAspectFit, scaleAspectFill, center, top, bottom, left, right,
    topLeft, topRight, bottomLeft, bottomRight,
};

class Timer;

// Shows a picture upright in its bounds as the content mode says, or, while animating, its
// animation frames in turn on the current clock. Takes no touches unless told to.
class ImageView : public View {
public:
    // Sized to the picture.
    explicit ImageView(img::ImagePtr image = nullptr);
    ImageView(core::Rect2D frame, img::ImagePtr image);
    ~ImageView() override;

    const img::ImagePtr& image() const { return image_; }
    void setImage(img::ImagePtr image);

    // The frames shown one after another over `animationDuration` seconds (0: a thirtieth of a
    // second each), `animationRepeatCount` times (0: until stopped); the picture returns after.
    const std::vector<img::ImagePtr>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<img::ImagePtr> images);
    double animationDuration = 0;
    int animationRepeatCount = 0;
    // Without frames nothing starts.
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != nullptr; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);

    core::Size2D sizeThatFits(core::Size2D size) const override;

private:
    void showFrameAt(double clockTime);

    img::ImagePtr image_;
    ContentMode contentMode_ = ContentMode::scaleToFill;
    std::vector<img::ImagePtr> animationImages_;
    std::shared_ptr<Timer> timer_;
    double animationStart_ = 0;
};

}  // namespace pellix::ui
