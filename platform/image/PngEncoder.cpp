#include "platform/image/PngEncoder.hpp"

#include <csetjmp>
#include <string>

#include <png.h>
#include <zlib.h>

namespace pellix::img {
namespace {

void onEncoderError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message ? message : "";
    png_longjmp(png, 1);
}
void onEncoderWarning(png_structp, png_const_charp) {}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void flushNothing(png_structp) {}

// The libpng structures of one encoding, let go however it ends.
struct PngWriting {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriting() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

}  // namespace

core::Result<std::vector<std::uint8_t>> encodePngRows(const cv::Mat& straightBGRA) {
    if (straightBGRA.empty() || straightBGRA.type() != CV_8UC4) return core::Error{"encoding .png failed: no BGRA picture"};
    std::vector<std::uint8_t> out;
    std::string problem;
    PngWriting writing;
    writing.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &problem, onEncoderError, onEncoderWarning);
    if (writing.png) writing.info = png_create_info_struct(writing.png);
    if (!writing.png || !writing.info) return core::Error{"encoding .png failed: libpng could not start"};
    if (setjmp(png_jmpbuf(writing.png))) return core::Error{"encoding .png failed: " + problem};
    png_set_write_fn(writing.png, &out, appendBytes, flushNothing);
    png_set_IHDR(writing.png, writing.info, static_cast<png_uint_32>(straightBGRA.cols),
                 static_cast<png_uint_32>(straightBGRA.rows), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(writing.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_set_compression_level(writing.png, 1);
    png_set_compression_strategy(writing.png, Z_RLE);
    png_write_info(writing.png, writing.info);
    png_set_bgr(writing.png);
    out.reserve(straightBGRA.total() * 2);
    for (int y = 0; y < straightBGRA.rows; ++y) png_write_row(writing.png, straightBGRA.ptr<png_byte>(y));
    png_write_end(writing.png, writing.info);
    return out;
}

}  // namespace pellix::img
