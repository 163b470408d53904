#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/core/Geometry.hpp"
#include "platform/core/Result.hpp"
#include "platform/image/Bitmap.hpp"
#include "platform/media/MovieDecoder.hpp"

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

    // The decoder that opened a small movie's file, past its first frame, with that frame: the
    // first reader takes them and need not open the file again. None once taken, and none for a
    // large movie.
    struct Opened {
        std::unique_ptr<MovieDecoder> decoder;
        std::shared_ptr<img::Bitmap> firstFrame;
    };
    std::optional<Opened> takeOpened() const;

private:
    VideoAsset() = default;
    std::filesystem::path file_;
    mutable std::mutex openedMutex_;
    mutable std::optional<Opened> opened_;
    double frameRate_ = 30;
    long long frameCount_ = 0;
    core::Size2D naturalSize_;
};

// Decodes an asset's frames as opaque BGRA pictures, for one reader at a time. Frames are read in
// order; going back starts again from the first. A frame the file cannot give (a cut-off file)
// answers the last frame that decoded, and `end` then says where the readable part stops.
// A frame handed out is never changed afterwards: the same frame comes back as the same picture,
// and the next one goes into a picture nobody holds any more. Told the size its frames are shown
// at, the reader decodes the next ones at that size: a shown frame is scaled once, as it is
// decoded, and not again where it is drawn.
class VideoFrameReader {
public:
    explicit VideoFrameReader(std::shared_ptr<const VideoAsset> asset);

    // The pixel size of the frames from the next one decoded; none: the movie's own.
    void setShownSize(std::optional<std::pair<int, int>> size) { shownSize_ = size; }
    const std::optional<std::pair<int, int>>& shownSize() const { return shownSize_; }

    // The frame shown at the time (seconds from the start), clamped to the frames there are.
    std::shared_ptr<const img::Bitmap> frameAt(double seconds);
    std::shared_ptr<const img::Bitmap> frame(long long index);
    long long indexAt(double seconds) const;
    // The first frame index that could not be decoded, once one was met.
    std::optional<long long> end() const { return end_; }
    // How many frames it has decoded so far, shown or passed over: what showing the movie cost.
    long long decodedFrames() const { return decoded_; }

private:
    bool restart();

    std::shared_ptr<const VideoAsset> asset_;
    std::unique_ptr<MovieDecoder> decoder_;
    std::shared_ptr<img::Bitmap> current_;
    std::shared_ptr<img::Bitmap> spare_;  // the picture before current_, written again once free
    long long currentIndex_ = -1;  // the frame in current_
    long long nextIndex_ = 0;      // the frame the decoder reads next
    std::optional<long long> end_;
    std::optional<std::pair<int, int>> shownSize_;
    long long decoded_ = 0;
};

}  // namespace pellix::media
