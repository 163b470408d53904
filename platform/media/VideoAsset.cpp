#include "platform/media/VideoAsset.hpp"

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "platform/image/ImageCodec.hpp"

namespace pellix::media {
namespace fs = std::filesystem;

namespace {
// How far ahead reading on beats seeking, in frames.
constexpr long long readAheadLimit = 12;

bool openCapture(cv::VideoCapture& capture, const fs::path& file) {
    try {
        return capture.open(file.string(), cv::CAP_FFMPEG) && capture.isOpened();
    } catch (const cv::Exception&) {
        return false;
    }
}
}  // namespace

core::Result<std::shared_ptr<VideoAsset>> VideoAsset::open(const fs::path& file) {
    // The same checks as for pictures: a folder, a device or a pipe is no movie file.
    if (auto problem = img::regularFileProblem(file)) return core::Error{*problem};
    std::error_code ec;
    if (fs::file_size(file, ec) == 0 || ec) return core::Error{file.string() + " is empty"};
    cv::VideoCapture capture;
    if (!openCapture(capture, file)) return core::Error{file.string() + " is not a movie that can be played"};
    std::shared_ptr<VideoAsset> asset(new VideoAsset);
    asset->file_ = file;
    const double fps = capture.get(cv::CAP_PROP_FPS);
    asset->frameRate_ = std::isfinite(fps) && fps > 0 && fps <= 1000 ? fps : 30;
    cv::Mat first;
    try {
        capture.read(first);
    } catch (const cv::Exception&) {
        first.release();
    }
    if (first.empty()) return core::Error{file.string() + " has no frame that can be decoded"};
    asset->naturalSize_ = {double(first.cols), double(first.rows)};
    const double count = capture.get(cv::CAP_PROP_FRAME_COUNT);
    asset->frameCount_ = std::isfinite(count) && count >= 1 ? static_cast<long long>(count) : 1;
    return asset;
}

VideoFrameReader::VideoFrameReader(std::shared_ptr<const VideoAsset> asset) : asset_(std::move(asset)) {}

long long VideoFrameReader::indexAt(double seconds) const {
    const long long last = std::max<long long>(0, end_.value_or(asset_->frameCount()) - 1);
    if (!(seconds > 0)) return 0;
    // A hair over the frame's start, so a time on the boundary shows the new frame.
    const auto index = static_cast<long long>(std::floor(seconds * asset_->frameRate() + 1e-6));
    return std::min(index, last);
}

const img::Bitmap* VideoFrameReader::frameAt(double seconds) { return frame(indexAt(seconds)); }

bool VideoFrameReader::reopen() {
    capture_.release();
    nextIndex_ = 0;
    return openCapture(capture_, asset_->file());
}

const img::Bitmap* VideoFrameReader::frame(long long index) {
    index = std::clamp<long long>(index, 0, std::max<long long>(0, asset_->frameCount() - 1));
    if (end_ && index >= *end_) index = std::max<long long>(0, *end_ - 1);
    if (index == currentIndex_ && !current_.empty()) return &current_;
    if (!capture_.isOpened() || index < nextIndex_) {
        if (!reopen()) return current_.empty() ? nullptr : &current_;
    }
    if (index - nextIndex_ > readAheadLimit) {
        try {
            if (capture_.set(cv::CAP_PROP_POS_FRAMES, static_cast<double>(index)))
                nextIndex_ = static_cast<long long>(capture_.get(cv::CAP_PROP_POS_FRAMES));
        } catch (const cv::Exception&) {
        }
        if (nextIndex_ > index && !reopen()) return current_.empty() ? nullptr : &current_;
    }
    while (nextIndex_ <= index) {
        bool read = false;
        try {
            // Frames before the one wanted are passed over without being converted.
            read = nextIndex_ < index ? capture_.grab() : capture_.read(decoded_);
        } catch (const cv::Exception&) {
            read = false;
        }
        if (!read || (nextIndex_ == index && decoded_.empty())) {
            end_ = nextIndex_;
            break;
        }
        ++nextIndex_;
    }
    if (nextIndex_ == index + 1 && !decoded_.empty()) {
        if (current_.empty() || current_.width() != decoded_.cols || current_.height() != decoded_.rows)
            current_ = img::Bitmap(decoded_.cols, decoded_.rows);
        // Movie frames are opaque: straight and premultiplied pixels are the same.
        cv::cvtColor(decoded_, current_.mat(), cv::COLOR_BGR2BGRA);
        currentIndex_ = index;
    }
    return current_.empty() ? nullptr : &current_;
}

}  // namespace pellix::media
