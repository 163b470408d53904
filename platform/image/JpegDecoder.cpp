#include "platform/image/JpegDecoder.hpp"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

namespace pellix::img {

namespace {

// libjpeg reports fatal errors through a callback that must not return: jump back to the decode.
// Warnings that mean the pixel data stopped early are remembered, so the picture is refused.
struct JpegDecodeErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    std::string fatal;
    std::string dataEndsEarly;
};

JpegDecodeErrors& decodeErrorsOf(j_common_ptr info) { return *reinterpret_cast<JpegDecodeErrors*>(info->err); }

std::string jpegMessageText(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX] = {};
    info->err->format_message(info, text);
    return text;
}

[[noreturn]] void jpegFatalError(j_common_ptr info) {
    decodeErrorsOf(info).fatal = jpegMessageText(info);
    std::longjmp(decodeErrorsOf(info).jump, 1);
}

void jpegMessage(j_common_ptr info, int level) {
    if (level >= 0) return;  // trace output
    const int code = info->err->msg_code;
    // Extraneous bytes and the like are harmless and common in camera files; missing data is not.
    if ((code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) && decodeErrorsOf(info).dataEndsEarly.empty())
        decodeErrorsOf(info).dataEndsEarly = jpegMessageText(info);
}

// Adobe CMYK as libjpeg hands it over (inverted): each colour channel scaled by the key. Pixels of
// four channels are opaque.
void cmykRowToBgr(const std::uint8_t* cmyk, std::uint8_t* bgr, int width, int channels) {
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += channels) {
        const unsigned k = cmyk[3];
        bgr[0] = static_cast<std::uint8_t>(cmyk[2] * k / 255);
        bgr[1] = static_cast<std::uint8_t>(cmyk[1] * k / 255);
        bgr[2] = static_cast<std::uint8_t>(cmyk[0] * k / 255);
        if (channels == 4) bgr[3] = 255;
    }
}

// One decompression; the struct owns libjpeg's state so every way out releases it.
class JpegDecompression {
public:
    JpegDecompression() {
        info_.err = jpeg_std_error(&errors_.manager);
        errors_.manager.error_exit = jpegFatalError;
        errors_.manager.emit_message = jpegMessage;
        jpeg_create_decompress(&info_);
    }
    ~JpegDecompression() { jpeg_destroy_decompress(&info_); }
    JpegDecompression(const JpegDecompression&) = delete;
    JpegDecompression& operator=(const JpegDecompression&) = delete;

    core::Result<cv::Mat> run(std::span<const std::uint8_t> bytes, int scaleDenominator, bool withAlpha) {
        cv::Mat pixels;
        std::vector<std::uint8_t> cmykRow;
        // Nothing with a destructor may be created between setjmp and the decode's last call.
        if (setjmp(errors_.jump) != 0) return core::Error{"JPEG data could not be decoded: " + errors_.fatal};
        jpeg_mem_src(&info_, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info_, TRUE);
        const bool cmyk = info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
        // libjpeg-turbo writes the alpha of JCS_EXT_BGRA as 255.
        info_.out_color_space = cmyk ? JCS_CMYK : withAlpha ? JCS_EXT_BGRA : JCS_EXT_BGR;
        info_.scale_num = 1;
        info_.scale_denom = static_cast<unsigned>(scaleDenominator);
        jpeg_start_decompress(&info_);
        const int width = static_cast<int>(info_.output_width);
        const int channels = withAlpha ? 4 : 3;
        pixels.create(static_cast<int>(info_.output_height), width, CV_8UC(channels));
        if (cmyk) cmykRow.resize(std::size_t(width) * 4);
        while (info_.output_scanline < info_.output_height) {
            std::uint8_t* row = pixels.ptr<std::uint8_t>(static_cast<int>(info_.output_scanline));
            JSAMPROW target = cmyk ? cmykRow.data() : row;
            jpeg_read_scanlines(&info_, &target, 1);
            if (cmyk) cmykRowToBgr(cmykRow.data(), row, width, channels);
        }
        jpeg_finish_decompress(&info_);
        if (!errors_.dataEndsEarly.empty())
            return core::Error{"JPEG data ends before its picture does (" + errors_.dataEndsEarly + ")"};
        return pixels;
    }

private:
    JpegDecodeErrors errors_;
    jpeg_decompress_struct info_{};
};

}  // namespace

core::Result<cv::Mat> decodeJpeg(std::span<const std::uint8_t> bytes, int scaleDenominator, bool withAlpha) {
    if (bytes.empty()) return core::Error{"JPEG data is empty"};
    JpegDecompression decompression;
    return decompression.run(bytes, scaleDenominator, withAlpha);
}

}  // namespace pellix::img
