#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <png.h>

#include "platform/core/Result.hpp"
#include "platform/image/Bitmap.hpp"
#include "platform/image/Image.hpp"
#include "platform/image/ImageCodec.hpp"

namespace pellix::img {

// Reads a PNG file row by row, so a picture far larger than what it is reduced to never has to
// be in memory whole: opening reads the header (refusing sizes beyond the picture limits), and
// the pixels are then averaged block by block into a smaller bitmap, or read whole. The file is
// read through libpng's own buffer, to its IEND chunk and no further, so memory follows the
// picture, not the file.
class PngFileReader {
public:
    static core::Result<std::unique_ptr<PngFileReader>> open(const std::filesystem::path& file);
    // The same over a picture's bytes in memory (a download), named `name` in its errors; the
    // bytes outlive the reader.
    static core::Result<std::unique_ptr<PngFileReader>> open(std::span<const std::uint8_t> bytes, const std::string& name);
    ~PngFileReader();
    PngFileReader(const PngFileReader&) = delete;
    PngFileReader& operator=(const PngFileReader&) = delete;

    PictureDimensions dimensions() const { return dimensions_; }
    Orientation orientation() const { return orientation_; }

    // Every block of blockWidth × blockHeight stored pixels becomes one premultiplied pixel,
    // their average (blocks at the right and bottom edges may be smaller). Reads the file once, to
    // its IEND chunk: a file cut short anywhere is refused, as `read` refuses it.
    core::Result<Bitmap> readAveraged(int blockWidth, int blockHeight);
    // Every pixel, premultiplied, as `decodePng` gives them. Once per reader, as is `readAveraged`.
    core::Result<Bitmap> read();

private:
    PngFileReader(std::FILE* file, std::filesystem::path path);
    // A reader of the stream (which it closes), its header read.
    static core::Result<std::unique_ptr<PngFileReader>> start(std::FILE* file, std::filesystem::path path);
    core::Result<bool> readHeader();
    // Reads every row into its place; true when the picture has an alpha to premultiply.
    core::Result<bool> readRows(std::vector<png_bytep>& rows);
    // Reads every row, adding each pixel into its block's sums (blue, green, red, alpha).
    core::Result<bool> sumBlocks(const std::vector<int>& cellOffset, int blockHeight, int outWidth,
                                 std::vector<std::uint8_t>& row, std::uint32_t* sums);
    core::Error failure(const std::string& fallback) const;

    std::FILE* file_;
    std::filesystem::path path_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    std::string problem_;  // libpng's last error text
    PictureDimensions dimensions_;
    Orientation orientation_ = Orientation::up;
    bool interlaced_ = false;
};

}  // namespace pellix::img
