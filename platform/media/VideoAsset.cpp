#include "platform/media/VideoAsset.hpp"

#include <cmath>

#include "platform/image/ImageCodec.hpp"

namespace pellix::media {
namespace fs = std::filesystem;

core::Result<std::shared_ptr<VideoAsset>> VideoAsset::open(const fs::path& file) {
    // The same checks as for pictures: a folder, a device or a pipe is no movie file.
    if (auto problem = img::regularFileProblem(file)) return core::Error{*problem};
    std::error_code ec;
    if (fs::file_size(file, ec) == 0 || ec) return core::Error{file.string() + " is empty"};
    auto decoder = MovieDecoder::open(file);
    if (!decoder) return core::Error{file.string() + " is not a movie that can be played: " + decoder.error()};
    auto first = std::make_shared<img::Bitmap>();
    if (!decoder.value()->next(first.get())) return core::Error{file.string() + " has no frame that can be decoded"};
    std::shared_ptr<VideoAsset> asset(new VideoAsset);
    asset->file_ = file;
    const double fps = decoder.value()->frameRate();
    asset->frameRate_ = std::isfinite(fps) && fps > 0 && fps <= 1000 ? fps : 30;
    asset->naturalSize_ = {double(first->width()), double(first->height())};
    asset->frameCount_ = std::max<long long>(1, decoder.value()->frameCount());
    // A small movie's decoder and first frame cost little to keep for the first reader; a large
    // one's worker threads and picture are not kept for an asset that may never be played.
    if (!decoder.value()->decodesOnWorkers()) asset->opened_ = Opened{std::move(decoder).value(), std::move(first)};
    return asset;
}

std::optional<VideoAsset::Opened> VideoAsset::takeOpened() const {
    std::lock_guard lock(openedMutex_);
    return std::exchange(opened_, std::nullopt);
}

VideoFrameReader::VideoFrameReader(std::shared_ptr<const VideoAsset> asset) : asset_(std::move(asset)) {}

long long VideoFrameReader::indexAt(double seconds) const {
    const long long last = std::max<long long>(0, end_.value_or(asset_->frameCount()) - 1);
    if (!(seconds > 0)) return 0;
    // A hair over the frame's start, so a time on the boundary shows the new frame.
    const auto index = static_cast<long long>(std::floor(seconds * asset_->frameRate() + 1e-6));
    return std::min(index, last);
}

std::shared_ptr<const img::Bitmap> VideoFrameReader::frameAt(double seconds) { return frame(indexAt(seconds)); }

bool VideoFrameReader::restart() {
    nextIndex_ = 0;
    if (decoder_ && decoder_->rewind()) return true;
    decoder_.reset();
    if (auto opened = asset_->takeOpened()) {
        // The asset's own decoder stands past the first frame, which it hands over decoded.
        decoder_ = std::move(opened->decoder);
        spare_ = std::exchange(current_, std::move(opened->firstFrame));
        currentIndex_ = 0;
        nextIndex_ = 1;
        return true;
    }
    auto decoder = MovieDecoder::open(asset_->file());
    if (decoder) decoder_ = std::move(decoder).value();
    return decoder_ != nullptr;
}

std::shared_ptr<const img::Bitmap> VideoFrameReader::frame(long long index) {
    index = std::clamp<long long>(index, 0, std::max<long long>(0, asset_->frameCount() - 1));
    if (end_ && index >= *end_) index = std::max<long long>(0, *end_ - 1);
    if (index == currentIndex_ && current_) return current_;
    if ((!decoder_ || index < nextIndex_) && !restart()) return current_;
    if (index == currentIndex_ && current_) return current_;
    // Frames before the one wanted are passed over without being converted.
    while (nextIndex_ < index && decoder_->next(nullptr)) {
        ++nextIndex_;
        ++decoded_;
    }
    if (nextIndex_ < index) {
        end_ = nextIndex_;
        return current_;
    }
    // A picture is written again once nobody else holds it: the current one when it is free
    // (fewer pixels to keep in the caches), else the one before it, else a new one.
    const bool rewritesCurrent = current_ && current_.use_count() == 1;
    if (rewritesCurrent) std::swap(current_, spare_);
    if (!spare_ || spare_.use_count() > 1) spare_ = std::make_shared<img::Bitmap>();
    const auto [width, height] = shownSize_.value_or(std::pair{0, 0});
    if (!decoder_->next(spare_.get(), width, height)) {
        // Nothing was converted: the current picture is as it was.
        if (rewritesCurrent) std::swap(current_, spare_);
        end_ = nextIndex_;
        return current_;
    }
    ++nextIndex_;
    ++decoded_;
    std::swap(current_, spare_);
    currentIndex_ = index;
    return current_;
}

}  // namespace pellix::media
