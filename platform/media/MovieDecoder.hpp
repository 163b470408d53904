#pragma once
#include <filesystem>
#include <memory>

#include "platform/core/Result.hpp"
#include "platform/image/Bitmap.hpp"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace pellix::media {

// A movie file's video frames read in order with FFmpeg, each frame wanted converted straight
// into an opaque BGRA picture, the others passed over unconverted. Large pictures are decoded on
// worker threads of the decoder's own. One reader at a time.
class MovieDecoder {
public:
    static core::Result<std::unique_ptr<MovieDecoder>> open(const std::filesystem::path& file);
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // What the container says; 0 when it does not say.
    double frameRate() const { return frameRate_; }
    long long frameCount() const { return frameCount_; }
    // Whether frames decode on worker threads of the decoder's own (large pictures).
    bool decodesOnWorkers() const { return onWorkers_; }

    // Decodes the next frame into `into` (made anew when it has not the size wanted), or passes
    // over it when `into` is null. The picture has the frame's own size, or the size given when it
    // is smaller both ways, to which the frame is shrunk as its colours are converted, in the same
    // pass. False at the end of what decodes, or when the frame cannot be converted.
    bool next(img::Bitmap* into, int width = 0, int height = 0);
    // Back to the first frame; false when the file cannot seek.
    bool rewind();

private:
    MovieDecoder() = default;
    bool decodeNext();
    bool convert(img::Bitmap& into, int width, int height);

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* converter_ = nullptr;
    int stream_ = -1;
    bool draining_ = false;
    bool onWorkers_ = false;
    double frameRate_ = 0;
    long long frameCount_ = 0;
};

}  // namespace pellix::media
