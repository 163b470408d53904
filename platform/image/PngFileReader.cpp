#include "platform/image/PngFileReader.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/Parallel.hpp"
#include "platform/image/PngDecoder.hpp"

namespace pellix::img {

namespace {

// Block sums are 32-bit: a block may hold at most this many pixels of 255.
constexpr std::uint64_t kLargestBlock = std::numeric_limits<std::uint32_t>::max() / 255;

// Zeroed block sums as the system hands them over, untouched: a file whose pixel data stops early
// costs the sums it reached, not those of the whole picture its header states.
struct FreeSums {
    void operator()(std::uint32_t* sums) const { std::free(sums); }
};
using BlockSums = std::unique_ptr<std::uint32_t[], FreeSums>;
}  // namespace

// libpng reports errors by jumping back to the setjmp of the function that called it, so the
// functions below keep every C++ object they own alive across their libpng calls and only set
// plain values after the jump point.

core::Result<std::unique_ptr<PngFileReader>> PngFileReader::open(const std::filesystem::path& file) {
    if (auto problem = pictureFileProblem(file)) return core::Error{*problem};
    std::FILE* handle = std::fopen(file.c_str(), "rb");
    if (!handle) return core::Error{"cannot open image file " + file.string()};
    return start(handle, file);
}

core::Result<std::unique_ptr<PngFileReader>> PngFileReader::open(std::span<const std::uint8_t> bytes, const std::string& name) {
    std::FILE* handle = openPictureBytes(bytes);
    if (!handle) return core::Error{"cannot read the picture data of " + name};
    return start(handle, name);
}

core::Result<std::unique_ptr<PngFileReader>> PngFileReader::start(std::FILE* file, std::filesystem::path path) {
    std::unique_ptr<PngFileReader> reader(new PngFileReader(file, std::move(path)));
    if (!reader->png_ || !reader->info_) return core::Error{"cannot start reading " + reader->path_.string()};
    if (auto read = reader->readHeader(); !read) return core::Error{read.error()};
    return reader;
}

PngFileReader::PngFileReader(std::FILE* file, std::filesystem::path path) : file_(file), path_(std::move(path)) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &problem_, keepPngError, logPngWarning);
    if (png_) info_ = png_create_info_struct(png_);
}

PngFileReader::~PngFileReader() {
    if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
    std::fclose(file_);
}

core::Error PngFileReader::failure(const std::string& fallback) const {
    return core::Error{path_.string() + ": " + (problem_.empty() ? fallback : "PNG data " + problem_)};
}

core::Result<bool> PngFileReader::readHeader() {
    if (setjmp(png_jmpbuf(png_))) return failure("is not a readable PNG file");
    png_init_io(png_, file_);
    // Our own limits decide, with our own words, below.
    png_set_user_limits(png_, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(png_, info_);
    dimensions_ = {png_get_image_width(png_, info_), png_get_image_height(png_, info_)};
    interlaced_ = png_get_interlace_type(png_, info_) == PNG_INTERLACE_ADAM7;
    png_uint_32 exifLength = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(png_, info_, &exifLength, &exif) && exif)
        orientation_ = orientationFromExif(exifBlockOrientation({exif, exifLength}).value_or(1));
    if (auto problem = dimensionProblem(dimensions_)) return core::Error{path_.string() + ": " + *problem};
    return true;
}

core::Result<Bitmap> PngFileReader::read() {
    cv::Mat pixels(static_cast<int>(dimensions_.height), static_cast<int>(dimensions_.width), CV_8UC4);
    std::vector<png_bytep> rows(static_cast<std::size_t>(pixels.rows));
    for (int y = 0; y < pixels.rows; ++y) rows[std::size_t(y)] = pixels.ptr<png_byte>(y);
    const auto alpha = readRows(rows);
    if (!alpha) return core::Error{alpha.error()};
    if (alpha.value()) premultiplyInPlace(pixels);
    return Bitmap(std::move(pixels));
}

// Apart from `read`, so that nothing it builds lives in a function that libpng jumps back into.
core::Result<bool> PngFileReader::readRows(std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png_))) return failure("ends early or is damaged");
    const bool alpha = readAsStraightBgra(png_, info_);
    png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    if (png_get_rowbytes(png_, info_) != std::size_t(dimensions_.width) * 4) png_error(png_, "has an unexpected pixel layout");
    png_read_image(png_, rows.data());
    png_read_end(png_, nullptr);  // to the IEND chunk: what follows it is not read
    return alpha;
}

// Apart from `readAveraged`, so that nothing it builds lives in a function that libpng jumps back into.
core::Result<bool> PngFileReader::sumBlocks(const std::vector<int>& cellOffset, int blockHeight, int outWidth,
                                            std::vector<std::uint8_t>& row, std::uint32_t* sums) {
    const int width = static_cast<int>(dimensions_.width), height = static_cast<int>(dimensions_.height);
    if (setjmp(png_jmpbuf(png_))) return failure("ends early or is damaged");
    readAsStraightBgra(png_, info_);
    png_read_update_info(png_, info_);
    if (png_get_rowbytes(png_, info_) != std::size_t(width) * 4) png_error(png_, "has an unexpected pixel layout");

    // An interlaced file stores seven reduced pictures one after the other; each stored pixel
    // belongs to exactly one of them, so summing them all gives the same blocks.
    const int passes = interlaced_ ? PNG_INTERLACE_ADAM7_PASSES : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int columns = interlaced_ ? int(PNG_PASS_COLS(png_uint_32(width), pass)) : width;
        const int rows = interlaced_ ? int(PNG_PASS_ROWS(png_uint_32(height), pass)) : height;
        if (columns == 0 || rows == 0) continue;
        const int x0 = interlaced_ ? PNG_PASS_START_COL(pass) : 0;
        const int y0 = interlaced_ ? PNG_PASS_START_ROW(pass) : 0;
        const int xStep = interlaced_ ? 1 << PNG_PASS_COL_SHIFT(pass) : 1;
        const int yStep = interlaced_ ? 1 << PNG_PASS_ROW_SHIFT(pass) : 1;
        for (int r = 0; r < rows; ++r) {
            png_read_row(png_, row.data(), nullptr);
            const int y = y0 + r * yStep;
            std::uint32_t* cells = sums + std::size_t(y / blockHeight) * std::size_t(outWidth) * 4;
            const std::uint8_t* p = row.data();
            for (int i = 0, x = x0; i < columns; ++i, x += xStep, p += 4) {
                std::uint32_t* cell = cells + cellOffset[std::size_t(x)];
                const unsigned a = p[3];
                if (a == 255) {
                    cell[0] += p[0];
                    cell[1] += p[1];
                    cell[2] += p[2];
                } else {
                    for (int c = 0; c < 3; ++c) cell[c] += (p[c] * a + 127) / 255;
                }
                cell[3] += a;
            }
        }
    }
    png_read_end(png_, nullptr);  // to the IEND chunk, so that a file cut after its pixels is refused too
    return true;
}

core::Result<Bitmap> PngFileReader::readAveraged(int blockWidth, int blockHeight) {
    const int width = static_cast<int>(dimensions_.width), height = static_cast<int>(dimensions_.height);
    blockWidth = std::clamp(blockWidth, 1, width);
    blockHeight = std::clamp(blockHeight, 1, height);
    // Smaller blocks give a larger bitmap, which the caller resizes anyway.
    while (std::uint64_t(blockWidth) * std::uint64_t(blockHeight) > kLargestBlock)
        (blockWidth >= blockHeight ? blockWidth : blockHeight) /= 2;
    const int outWidth = (width + blockWidth - 1) / blockWidth, outHeight = (height + blockHeight - 1) / blockHeight;

    const BlockSums sums(static_cast<std::uint32_t*>(std::calloc(std::size_t(outWidth) * std::size_t(outHeight) * 4,
                                                                 sizeof(std::uint32_t))));
    if (!sums) throw std::bad_alloc();
    std::vector<std::uint8_t> row(std::size_t(width) * 4);
    std::vector<int> cellOffset(static_cast<std::size_t>(width));  // where column x adds in a row of sums
    for (int x = 0; x < width; ++x) cellOffset[std::size_t(x)] = (x / blockWidth) * 4;
    if (auto summed = sumBlocks(cellOffset, blockHeight, outWidth, row, sums.get()); !summed)
        return core::Error{summed.error()};

    Bitmap out(outWidth, outHeight);
    core::parallelFor(0, outHeight, 16, [&](int first, int last) {
        for (int cy = first; cy < last; ++cy) {
            const std::uint32_t rowsInBlock = std::uint32_t(std::min(blockHeight, height - cy * blockHeight));
            const std::uint32_t* cell = sums.get() + std::size_t(cy) * std::size_t(outWidth) * 4;
            std::uint8_t* q = out.row(cy);
            for (int cx = 0; cx < outWidth; ++cx, cell += 4, q += 4) {
                const std::uint32_t count = rowsInBlock * std::uint32_t(std::min(blockWidth, width - cx * blockWidth));
                for (int c = 0; c < 4; ++c) q[c] = static_cast<std::uint8_t>((cell[c] + count / 2) / count);
            }
        }
    });
    return out;
}

}  // namespace pellix::img
