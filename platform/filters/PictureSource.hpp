#pragma once
#include <memory>

#include "platform/filters/Output.hpp"

namespace pellix::filters {

// A picture as the start of a chain. Its pixels are sent upright at full resolution, or, when
// every target only shows smaller frames (a display, with no capture waiting), as a preview just
// large enough for them.
class PictureSource : public Output {
public:
    // None for a missing picture or one without pixels.
    static std::shared_ptr<PictureSource> make(const img::ImagePtr& picture);

    // Upright pixel size.
    core::Size2D outputImageSize() const { return full_->size(); }
    // Sends the picture through the targets, on the processing queue, and returns when done.
    void processImage();

private:
    PictureSource() = default;
    FramebufferPtr frameFor(const FrameDemand& demand);

    FramebufferPtr full_;
    FramebufferPtr preview_;
};

}  // namespace pellix::filters
