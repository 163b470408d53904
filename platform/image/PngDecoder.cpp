#include "platform/image/PngDecoder.hpp"

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Console.hpp"

namespace pellix::img {

void logPngWarning(png_structp, png_const_charp message) {
    core::log(std::string("libpng warning: ") + (message ? message : ""));
}

void keepPngError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message ? message : "";
    png_longjmp(png, 1);
}

bool readAsStraightBgra(png_structp png, png_infop info) {
    const bool alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);  // palettes and low bit depths to 8 bits, transparency to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    return alpha;
}

namespace {

// libpng reports errors by jumping back to the setjmp of the function that called it, so the
// functions of this reading keep every C++ object they own alive across their libpng calls and only
// set plain values after the jump point.
class PngReading {
public:
    explicit PngReading(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &problem_, keepPngError, logPngWarning);
        if (png_) info_ = png_create_info_struct(png_);
    }
    ~PngReading() {
        if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
    }
    PngReading(const PngReading&) = delete;
    PngReading& operator=(const PngReading&) = delete;

    bool started() const { return png_ && info_; }
    const std::string& problem() const { return problem_; }
    int width() const { return static_cast<int>(png_get_image_width(png_, info_)); }
    int height() const { return static_cast<int>(png_get_image_height(png_, info_)); }
    bool hasAlpha() const { return alpha_; }

    // Reads the header and sets the pixels up as straight 8-bit BGRA.
    bool readHeader() {
        if (setjmp(png_jmpbuf(png_))) return false;
        png_set_read_fn(png_, this, readBytes);
        // The picture limits were checked on the header already, in our own words.
        png_set_user_limits(png_, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        png_read_info(png_, info_);
        alpha_ = readAsStraightBgra(png_, info_);
        png_set_interlace_handling(png_);
        png_read_update_info(png_, info_);
        if (png_get_rowbytes(png_, info_) != std::size_t(width()) * 4) png_error(png_, "has an unexpected pixel layout");
        return true;
    }
    bool readRows(std::vector<png_bytep>& rows) {
        if (setjmp(png_jmpbuf(png_))) return false;
        png_read_image(png_, rows.data());
        png_read_end(png_, nullptr);
        return true;
    }

private:
    static void readBytes(png_structp png, png_bytep out, png_size_t length) {
        auto* self = static_cast<PngReading*>(png_get_io_ptr(png));
        if (length > self->bytes_.size() - self->at_) png_error(png, "ends early");
        std::memcpy(out, self->bytes_.data() + self->at_, length);
        self->at_ += length;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    std::string problem_;
    bool alpha_ = false;
};

}  // namespace

core::Result<Bitmap> decodePng(std::span<const std::uint8_t> bytes) {
    PngReading reading(bytes);
    if (!reading.started()) return core::Error{"cannot start reading PNG data"};
    const auto failure = [&reading] { return core::Error{"PNG data " + (reading.problem().empty() ? "is damaged" : reading.problem())}; };
    if (!reading.readHeader()) return failure();
    cv::Mat pixels(reading.height(), reading.width(), CV_8UC4);
    std::vector<png_bytep> rows(static_cast<std::size_t>(pixels.rows));
    for (int y = 0; y < pixels.rows; ++y) rows[std::size_t(y)] = pixels.ptr<png_byte>(y);
    if (!reading.readRows(rows)) return failure();
    if (reading.hasAlpha()) premultiplyInPlace(pixels);
    return Bitmap(std::move(pixels));
}

}  // namespace pellix::img
