#pragma once
#include <array>
#include <memory>
#include <mutex>

#include "platform/filters/Input.hpp"

namespace pellix::filters {

// The last target of a chain that shows its frames: it holds each frame it is given (so the
// framework does not reuse it) until it has drawn it, over the whole of its display frame, turned
// as the input rotation says and stretched to fill it. The display frame is made at the view's
// pixel size when the first frame comes, and keeps that size; a view without area gets none, and
// the next frame tries again. Frames are drawn on the processing queue and handed to `present`.
class DisplayTarget : public Input {
public:
    void setInputFramebuffer(FramebufferPtr framebuffer, int index) override;
    void setInputRotation(Rotation rotation, int index) override { rotation_ = rotation; }
    // With width and height traded for quarter turns.
    void setInputSize(core::Size2D size, int index) override;
    void newFrameReady(int index) override;
    core::Size2D maximumOutputSize() const override { return viewSizeInPixels(); }

    Rotation inputRotation() const { return rotation_; }
    core::Size2D inputImageSize() const { return inputImageSize_; }
    // The display frame's size, else the view's pixel size.
    core::Size2D sizeInPixels() const;
    bool hasDisplayFramebuffer() const { return !displaySize_.isEmpty(); }
    // Whether a frame is held, waiting to be drawn.
    bool holdsFrame() const { return held_ != nullptr; }

    void setBackgroundColorRed(float red, float green, float blue, float alpha) { background_ = {red, green, blue, alpha}; }
    std::array<float, 4> backgroundColorComponents() const { return background_; }

    // Drops the display frame; the next frame makes it anew.
    void destroyDisplayFramebuffer() { displaySize_ = {}; }

protected:
    // Bounds times the content scale; empty while the view has no area.
    virtual core::Size2D viewSizeInPixels() const = 0;
    // The drawn frame, upright, at the display frame's size (on the processing queue).
    virtual void present(img::ImagePtr frame) = 0;

    // Makes the display frame at the view's pixel size; false (and none) while the view has no area.
    bool createDisplayFramebuffer();

private:
    // Display pictures handed back once nobody holds them any more, so that a frame needs no new
    // picture-sized memory (and the page faults of its first write).
    struct Spares;
    // A picture of the display frame's size to draw into: a spare one when there is one.
    std::shared_ptr<img::Bitmap> pictureToDrawInto(int width, int height);

    std::shared_ptr<Spares> spares_;
    FramebufferPtr held_;
    Rotation rotation_ = Rotation::none;
    core::Size2D inputImageSize_;
    core::Size2D displaySize_;
    std::array<float, 4> background_{1, 0, 0, 1};
};

}  // namespace pellix::filters
