#include "platform/image/JpegDecoder.hpp"

#include <csetjmp>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace pellix::img {

namespace {

// libjpeg reports fatal errors through a callback that must not return: jump back to the decode.
// A warning that the pixel data stopped early ends the decoding too, where libjpeg would go on
// filling the rest of the picture with grey (for a progressive one, the whole of its coefficients).
struct JpegDecodeErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    std::string fatal;
    std::string dataEndsEarly;
    bool memoryRefused = false;
};

JpegDecodeErrors& decodeErrorsOf(j_common_ptr info) { return *reinterpret_cast<JpegDecodeErrors*>(info->err); }

std::string jpegMessageText(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX] = {};
    info->err->format_message(info, text);
    return text;
}

[[noreturn]] void jpegFatalError(j_common_ptr info) {
    const int code = info->err->msg_code;
    decodeErrorsOf(info).memoryRefused = code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY;
    decodeErrorsOf(info).fatal =
        code == JERR_NO_BACKING_STORE ? "it needs more memory to decode than it may take" : jpegMessageText(info);
    std::longjmp(decodeErrorsOf(info).jump, 1);
}

void jpegMessage(j_common_ptr info, int level) {
    if (level >= 0) return;  // trace output
    const int code = info->err->msg_code;
    // Extraneous bytes and the like are harmless and common in camera files; missing data is not.
    if (code != JWRN_JPEG_EOF && code != JWRN_HIT_MARKER) return;
    decodeErrorsOf(info).dataEndsEarly = jpegMessageText(info);
    std::longjmp(decodeErrorsOf(info).jump, 1);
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

// The next byte of a segment, read through the source as libjpeg's own marker readers read it.
// The sources here never suspend: past the end of the data they give an end-of-image marker.
unsigned segmentByte(j_decompress_ptr info) {
    jpeg_source_mgr& source = *info->src;
    if (source.bytes_in_buffer == 0 && !source.fill_input_buffer(info)) ERREXIT(info, JERR_CANT_SUSPEND);
    --source.bytes_in_buffer;
    return *source.next_input_byte++;
}

// The longest segment a JPEG holds: its length field counts itself.
constexpr std::size_t kLongestSegment = 65535 - 2;

}  // namespace

// One decompression; the object owns libjpeg's state so every way out releases it. Its functions
// that call libjpeg set the jump point for its errors first and create nothing with a destructor
// after it.
class JpegDecompression {
public:
    JpegDecompression() {
        info_.err = jpeg_std_error(&errors_.manager);
        errors_.manager.error_exit = jpegFatalError;
        errors_.manager.emit_message = jpegMessage;
        jpeg_create_decompress(&info_);
        info_.client_data = this;
    }
    ~JpegDecompression() { jpeg_destroy_decompress(&info_); }
    JpegDecompression(const JpegDecompression&) = delete;
    JpegDecompression& operator=(const JpegDecompression&) = delete;

    // The data comes from memory (not empty), or from a file the caller keeps open.
    void readFrom(std::span<const std::uint8_t> bytes) {
        jpeg_mem_src(&info_, bytes.data(), static_cast<unsigned long>(bytes.size()));
    }
    void readFrom(std::FILE* file) { jpeg_stdio_src(&info_, file); }
    // Has the header's reading keep the orientation of the first EXIF block.
    void readExifOrientation() {
        segment_.reserve(kLongestSegment);
        jpeg_set_marker_processor(&info_, JPEG_APP0 + 1, readApp1);
    }

    // Holds libjpeg's own memory to `bytes`: a picture whose decoding needs more is refused.
    void limitMemory(std::size_t bytes) { info_.mem->max_memory_to_use = static_cast<long>(bytes); }

    core::Result<bool> readHeader() {
        if (setjmp(errors_.jump) != 0) return stopped();
        jpeg_read_header(&info_, TRUE);
        return true;
    }
    PictureDimensions dimensions() const { return {info_.image_width, info_.image_height}; }
    bool refusedMemory() const { return errors_.memoryRefused; }
    std::optional<int> exifOrientation() const { return exifOrientation_; }

    // Decodes the rows after the header, up to the picture's last: the data that follows, to
    // the end-of-image marker and beyond, is not read.
    core::Result<cv::Mat> decode(int scaleDenominator, bool withAlpha) {
        cv::Mat pixels;
        std::vector<std::uint8_t> cmykRow;
        if (setjmp(errors_.jump) != 0) return stopped();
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
        jpeg_abort_decompress(&info_);
        return pixels;
    }

private:
    // Why libjpeg jumped back.
    core::Error stopped() const {
        if (!errors_.dataEndsEarly.empty())
            return core::Error{"JPEG data ends before its picture does (" + errors_.dataEndsEarly + ")"};
        return core::Error{"JPEG data could not be decoded: " + errors_.fatal};
    }

    // Each APP1 segment as the header is read: the first EXIF block is read for its orientation,
    // everything else skipped, so that however many segments a file holds, one at most is in
    // memory.
    static boolean readApp1(j_decompress_ptr info) {
        auto& self = *static_cast<JpegDecompression*>(info->client_data);
        const unsigned high = segmentByte(info);
        const unsigned length = high << 8 | segmentByte(info);
        long remaining = length > 2 ? long(length) - 2 : 0;
        if (!self.exifSeen_ && remaining >= 6) {
            self.segment_.resize(std::size_t(remaining));  // within what was reserved
            for (auto& byte : self.segment_) byte = static_cast<std::uint8_t>(segmentByte(info));
            remaining = 0;
            const std::span<const std::uint8_t> segment = self.segment_;
            if (std::memcmp(segment.data(), "Exif\0\0", 6) == 0) {
                self.exifSeen_ = true;
                self.exifOrientation_ = exifBlockOrientation(segment.subspan(6));
            }
        }
        if (remaining > 0) info->src->skip_input_data(info, remaining);
        return TRUE;
    }

    JpegDecodeErrors errors_;
    jpeg_decompress_struct info_{};
    std::vector<std::uint8_t> segment_;
    bool exifSeen_ = false;
    std::optional<int> exifOrientation_;
};

core::Result<cv::Mat> decodeJpeg(std::span<const std::uint8_t> bytes, int scaleDenominator, bool withAlpha) {
    if (bytes.empty()) return core::Error{"JPEG data is empty"};
    JpegDecompression decompression;
    decompression.readFrom(bytes);
    if (auto header = decompression.readHeader(); !header) return core::Error{header.error()};
    return decompression.decode(scaleDenominator, withAlpha);
}

core::Result<std::unique_ptr<JpegFileReader>> JpegFileReader::open(const std::filesystem::path& file) {
    if (auto problem = pictureFileProblem(file)) return core::Error{*problem};
    std::FILE* handle = std::fopen(file.c_str(), "rb");
    if (!handle) return core::Error{"cannot open image file " + file.string()};
    return start(handle, file);
}

core::Result<std::unique_ptr<JpegFileReader>> JpegFileReader::open(std::span<const std::uint8_t> bytes, const std::string& name) {
    std::FILE* handle = openPictureBytes(bytes);
    if (!handle) return core::Error{"cannot read the picture data of " + name};
    return start(handle, name);
}

core::Result<std::unique_ptr<JpegFileReader>> JpegFileReader::start(std::FILE* file, std::filesystem::path path) {
    std::unique_ptr<JpegFileReader> reader(new JpegFileReader(file, std::move(path)));
    JpegDecompression& decompression = *reader->decompression_;
    const auto header = decompression.readHeader();
    reader->dimensions_ = decompression.dimensions();
    // Our limits speak first, also for a frame whose size libjpeg refuses once it has read it.
    const bool sized = reader->dimensions_.width > 0 && reader->dimensions_.height > 0;
    if (header || sized)
        if (auto problem = dimensionProblem(reader->dimensions_)) return reader->failure(*problem);
    if (!header) return reader->failure(header.error());
    reader->orientation_ = orientationFromExif(decompression.exifOrientation().value_or(1));
    return reader;
}

JpegFileReader::JpegFileReader(std::FILE* file, std::filesystem::path path)
    : file_(file), path_(std::move(path)), decompression_(std::make_unique<JpegDecompression>()) {
    decompression_->readFrom(file_);
    decompression_->readExifOrientation();
}

JpegFileReader::~JpegFileReader() {
    decompression_.reset();  // before the file it reads
    std::fclose(file_);
}

bool JpegFileReader::refusedMemory() const { return decompression_->refusedMemory(); }

core::Error JpegFileReader::failure(const std::string& problem) const { return core::Error{path_.string() + ": " + problem}; }

void JpegFileReader::limitDecoderMemory(std::size_t bytes) { decompression_->limitMemory(bytes); }

core::Result<cv::Mat> JpegFileReader::read(int scaleDenominator, bool withAlpha) {
    auto pixels = decompression_->decode(scaleDenominator, withAlpha);
    if (!pixels) return failure(pixels.error());
    return pixels;
}

}  // namespace pellix::img
