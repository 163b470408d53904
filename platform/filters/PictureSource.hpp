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

    // The picture through a filter or group whose input is `entry` and output `exit` (the same
    // object for one filter), at full resolution and upright; none without a picture. An exit not fed
    // from the entry is a caller's fault (fatal).
    static img::ImagePtr filtered(const img::ImagePtr& picture, const std::shared_ptr<Input>& entry, Output& exit);
    template <class F>
    static img::ImagePtr filtered(const img::ImagePtr& picture, const std::shared_ptr<F>& filter) {
        return filtered(picture, filter, *filter);
    }

private:
    PictureSource() = default;
    FramebufferPtr frameFor(const FrameDemand& demand);

    FramebufferPtr full_;
    FramebufferPtr preview_;
};

}  // namespace pellix::filters
