#pragma once
#include <filesystem>
#include <memory>
#include <optional>

#include <opencv2/videoio.hpp>

#include "platform/core/Geometry.hpp"
#include "platform/core/Result.hpp"
#include "platform/image/Bitmap.hpp"

namespace pellix::media {

// A movie file and what its container says of it: frame rate, number of frames and picture size.
// Opening checks the file (missing, a folder, not a regular file, empty) and that a decoder
// takes it and gives a first frame.
class VideoAsset {
public:
    static core::Result<std::shared_ptr<VideoAsset>> open(const std::filesystem::path& file);

    const std::filesystem::path& file() const { return file_; }
    double frameRate() const { return frameRate_; }
    long long frameCount() const { return frameCount_; }
    // Seconds; the number of frames over the frame rate.
    double duration() const { return static_cast<double>(frameCount_) / frameRate_; }
    // The units a second is counted in, as movie files keep their times.
    int timescale() const { return 600; }
    core::Size2D naturalSize() const { return naturalSize_; }

private:
    VideoAsset() = default;
    std::filesystem::path file_;
    double frameRate_ = 30;
    long long frameCount_ = 0;
    core::Size2D naturalSize_;
};

// Decodes an asset's frames as opaque BGRA pictures, for one reader at a time. Frames are read in
// order; going back or far ahead reopens or seeks. A frame the file cannot give (a cut-off file)
// answers the last frame that decoded, and `end` then says where the readable part stops.
class VideoFrameReader {
public:
    explicit VideoFrameReader(std::shared_ptr<const VideoAsset> asset);

    // The frame shown at the time (seconds from the start), clamped to the frames there are.
    const img::Bitmap* frameAt(double seconds);
    const img::Bitmap* frame(long long index);
    long long indexAt(double seconds) const;
    // The first frame index that could not be decoded, once one was met.
    std::optional<long long> end() const { return end_; }

private:
    bool reopen();

    std::shared_ptr<const VideoAsset> asset_;
    cv::VideoCapture capture_;
    cv::Mat decoded_;
    img::Bitmap current_;
    long long currentIndex_ = -1;  // the frame in current_
    long long nextIndex_ = 0;      // the frame the capture reads next
    std::optional<long long> end_;
};

}  // namespace pellix::media
