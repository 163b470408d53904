#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>

#include <opencv2/core/mat.hpp>

#include "platform/core/Result.hpp"
#include "platform/image/Image.hpp"
#include "platform/image/ImageCodec.hpp"

namespace pellix::img {

// Decodes JPEG bytes to 8-bit BGR pixels (or opaque BGRA ones with `withAlpha`, which the decoder
// writes directly: no pass over the picture to add the alpha), optionally scaled down by the
// decoder itself (1, 2, 4 or 8).
// Unlike a decoder that fills what is missing with grey, compressed data that ends before the
// picture does (a cut file, or a header claiming more pixels than the data holds) is an error.
core::Result<cv::Mat> decodeJpeg(std::span<const std::uint8_t> bytes, int scaleDenominator = 1, bool withAlpha = false);

class JpegDecompression;

// Reads a JPEG file through the decoder's own small buffer as it decodes it, so memory follows
// the picture, not the file: opening reads the header (refusing sizes beyond the picture limits),
// and reading stops at the picture's last row, whatever follows it in the file (padding, a
// phone's motion-photo movie) and however long that is. A progressive picture has all its scans
// read before its first row, up to its end-of-image marker, through the same buffer.
class JpegFileReader {
public:
    static core::Result<std::unique_ptr<JpegFileReader>> open(const std::filesystem::path& file);
    // The same over a picture's bytes in memory (a download), named `name` in its errors; the
    // bytes outlive the reader.
    static core::Result<std::unique_ptr<JpegFileReader>> open(std::span<const std::uint8_t> bytes, const std::string& name);
    ~JpegFileReader();
    JpegFileReader(const JpegFileReader&) = delete;
    JpegFileReader& operator=(const JpegFileReader&) = delete;

    PictureDimensions dimensions() const { return dimensions_; }
    Orientation orientation() const { return orientation_; }

    // Holds the decoder's own memory to `bytes` for the read: a picture that would need more (a
    // progressive one keeps every coefficient of the whole picture, whatever size it is read at)
    // is refused.
    void limitDecoderMemory(std::size_t bytes);
    // The pixels as `decodeJpeg` gives them, with the same refusals; a reader reads once.
    core::Result<cv::Mat> read(int scaleDenominator = 1, bool withAlpha = false);
    // Whether the read was refused for memory: the decoder's held to `limitDecoderMemory`, or
    // none to be had.
    bool refusedMemory() const;

private:
    JpegFileReader(std::FILE* file, std::filesystem::path path);
    // A reader of the stream (which it closes), its header read.
    static core::Result<std::unique_ptr<JpegFileReader>> start(std::FILE* file, std::filesystem::path path);
    core::Error failure(const std::string& problem) const;

    std::FILE* file_;
    std::filesystem::path path_;
    std::unique_ptr<JpegDecompression> decompression_;
    PictureDimensions dimensions_;
    Orientation orientation_ = Orientation::up;
};

}  // namespace pellix::img
