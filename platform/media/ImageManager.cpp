/*
 * Decodes pictures, opens movies and hands out files on background queues, answering through the
 * handler passed with each request. ImageManager and ItemProvider share three named queues, so
 * answers may come in another order than the requests. Assets and handlers are captured by value,
 * so a request does not depend on its caller's objects staying alive. Failures reach the handler
 * as errors in its result.
 */
#include "platform/media/ImageManager.hpp"

#include <atomic>

#include <opencv2/imgproc.hpp>

#include "platform/core/DispatchQueue.hpp"
#include "platform/image/PictureFitting.hpp"

namespace pellix::media {
namespace {
// Several requests decode at once, as pickers ask for many thumbnails and picks.
core::DispatchQueue& workQueue() {
    static std::atomic<unsigned> next{0};
    static const char* const labels[] = {"pellix.media.work.1", "pellix.media.work.2", "pellix.media.work.3"};
    // Round robin over the three labels; the counter is atomic because requests may come from
    // several threads at once, and its wrapping to zero only picks one label twice running.
    return core::DispatchQueue::named(labels[next++ % 3]);
}
// A movie's picture: its first frame, fitted like a photo.
core::Result<img::ImagePtr> firstFrame(const MediaAsset& asset, double side) {
    auto movie = VideoAsset::open(asset.file);
    if (!movie) return core::Error{movie.error()};
    VideoFrameReader frames(movie.value());
    const auto frame = frames.frame(0);
    if (!frame) return core::Error{asset.file.string() + " has no frame"};
    const core::Size2D size = img::fittingSize({double(frame->width()), double(frame->height())}, side);
    cv::Mat fitted;
    // The target size is given outright, so both scale factors stay 0. Area interpolation averages
    // the source pixels, which keeps a shrunken frame free of moiré.
    cv::resize(frame->mat(), fitted, {int(size.width), int(size.height)}, 0, 0, cv::INTER_AREA);
    return img::Image::make(img::Bitmap(fitted));
}
}  // namespace

ImageManager& ImageManager::shared() {
    static ImageManager manager;
    return manager;
}

void ImageManager::requestImage(const MediaAsset& asset, double side, ImageHandler handler) {
    workQueue().async([asset, side, handler = std::move(handler)] {
        if (asset.mediaType == MediaType::video) {
            handler(firstFrame(asset, side));
            return;
        }
        auto fitted = img::loadFitting(asset.file, side);
        if (!fitted) {
            handler(core::Error{fitted.error()});
            return;
        }
        img::ImagePtr picture = fitted.value();
        // Redrawn only when needed: a picture already upright at scale 1 is passed on as it is.
        if (picture->orientation() != img::Orientation::up || picture->scale() != 1)
            picture = img::Image::make(picture->uprightBitmap());
        handler(picture);
    });
}

void ImageManager::requestVideo(const MediaAsset& asset, VideoHandler handler) {
    workQueue().async([asset, handler = std::move(handler)] {
        // Checked inside the queued work, so that a refusal reaches the handler the same way as a
        // success.
        if (asset.mediaType != MediaType::video) {
            handler(core::Error{asset.localIdentifier + " is not a movie"});
            return;
        }
        handler(VideoAsset::open(asset.file));
    });
}

bool ItemProvider::hasItemConformingToTypeIdentifier(const std::string& type) const {
    return type == typeIdentifier(asset_.mediaType);
}

void ItemProvider::loadFileRepresentationForTypeIdentifier(const std::string& type, FileHandler handler) const {
    // The asset is copied instead of captured through this, since the provider may be destroyed
    // before the work runs.
    workQueue().async([asset = asset_, type, handler = std::move(handler)] {
        if (type != typeIdentifier(asset.mediaType)) {
            handler(core::Error{"no " + type + " representation of " + asset.localIdentifier});
            return;
        }
        std::error_code ec;
        // The file may have vanished since it was picked. With the error code a failed lookup
        // returns false instead of throwing, and so counts as gone too.
        if (!std::filesystem::is_regular_file(asset.file, ec)) {
            handler(core::Error{asset.file.string() + " is gone"});
            return;
        }
        handler(asset.file);
    });
}

}  // namespace pellix::media
