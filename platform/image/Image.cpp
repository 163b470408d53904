/*
 * Turns PNG and JPEG data into immutable pictures and writes pictures back out. Both ways in, from
 * bytes and from a path, settle the format before decoding, keep the pixels as stored and carry
 * the EXIF turn beside them as an orientation. The turn is carried out later, when upright pixels
 * are asked for or the picture is encoded. Pictures derived with another scale or orientation
 * share one pixel buffer, so nothing may write to it once a picture holds it.
 */
#include "platform/image/Image.hpp"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/core/Files.hpp"
#include "platform/image/ImageCodec.hpp"
#include "platform/image/JpegDecoder.hpp"
#include "platform/image/PngDecoder.hpp"
#include "platform/image/PngEncoder.hpp"
#include "platform/image/PngFileReader.hpp"

namespace pellix::img {
namespace fs = std::filesystem;

// EXIF numbers and the enum's raw values run in different orders, so a cast would not do: EXIF 6
// is right (3), EXIF 3 is down (1).
Orientation orientationFromExif(int v) {
    switch (v) {
        case 2: return Orientation::upMirrored;
        case 3: return Orientation::down;
        case 4: return Orientation::downMirrored;
        case 5: return Orientation::leftMirrored;
        case 6: return Orientation::right;
        case 7: return Orientation::rightMirrored;
        case 8: return Orientation::left;
        default: return Orientation::up;
    }
}

bool swapsAxes(Orientation o) {
    return o == Orientation::left || o == Orientation::right || o == Orientation::leftMirrored ||
           o == Orientation::rightMirrored;
}

Bitmap drawUpright(const Bitmap& stored, Orientation orientation) {
    const cv::Mat& src = stored.mat();
    cv::Mat out;
    switch (orientation) {
        // Copying a cv::Mat shares its memory; the clone gives the caller pixels of its own, as
        // the other cases do.
        case Orientation::up: out = src.clone(); break;
        case Orientation::down: cv::rotate(src, out, cv::ROTATE_180); break;
        case Orientation::left: cv::rotate(src, out, cv::ROTATE_90_COUNTERCLOCKWISE); break;
        case Orientation::right: cv::rotate(src, out, cv::ROTATE_90_CLOCKWISE); break;
        case Orientation::upMirrored: cv::flip(src, out, 1); break;
        case Orientation::downMirrored: cv::flip(src, out, 0); break;
        // A quarter turn with mirroring is a swap of rows and columns: the stored pixel at x 5, y
        // 2 is shown at x 2, y 5.
        case Orientation::leftMirrored: cv::transpose(src, out); break;
        case Orientation::rightMirrored: {
            // The reflection in the other diagonal: swap the axes, then flip both. A stored 4 × 3
            // picture becomes 3 × 4, and its pixel at x 0, y 0 ends at x 2, y 3.
            cv::Mat t;
            cv::transpose(src, t);
            cv::flip(t, out, -1);
            break;
        }
    }
    return Bitmap(std::move(out));
}

// Null pixels become an empty bitmap, so pixels_ is never null and the accessors dereference it
// unchecked. A zero, negative or NaN scale becomes 1, which keeps the division in size() defined.
Image::Image(std::shared_ptr<const Bitmap> pixels, double scale, Orientation orientation)
    : pixels_(pixels ? std::move(pixels) : std::make_shared<Bitmap>()),
      scale_(scale > 0 ? scale : 1.0),
      orientation_(orientation) {}

std::shared_ptr<Image> Image::make(std::shared_ptr<const Bitmap> pixels, double scale, Orientation orientation) {
    // std::make_shared cannot reach the private constructor, hence the plain new.
    return std::shared_ptr<Image>(new Image(std::move(pixels), scale, orientation));
}

std::shared_ptr<Image> Image::make(Bitmap pixels, double scale, Orientation orientation) {
    return make(std::make_shared<const Bitmap>(std::move(pixels)), scale, orientation);
}

core::Result<std::shared_ptr<Image>> Image::decode(std::span<const std::uint8_t> bytes, double scale) {
    // Refuses cut-off data and sizes over the limits before a decoder runs. Unknown formats fail
    // here too, so what is not JPEG below is PNG.
    const auto header = inspectPicture(bytes);
    if (!header) return core::Error{header.error()};
    const Orientation orientation = orientationFromExif(header->exifOrientation);
    if (header->format == ImageFormat::jpeg) {
        // Opaque BGRA straight from the decoder: already the bitmap's premultiplied pixels.
        auto pixels = decodeJpeg(bytes, 1, true);
        if (!pixels) return core::Error{pixels.error()};
        return make(Bitmap(std::move(pixels.value())), scale, orientation);
    }
    auto pixels = decodePng(bytes);
    if (!pixels) return core::Error{pixels.error()};
    return make(std::move(pixels).value(), scale, orientation);
}

core::Result<std::shared_ptr<Image>> Image::load(const fs::path& path, double scale) {
    auto format = pictureFileFormat(path);
    if (!format) return core::Error{format.error()};
    // Read as it is decoded: what the file holds beyond the picture is never in memory.
    if (format.value() == ImageFormat::jpeg) {
        auto reader = JpegFileReader::open(path);
        if (!reader) return core::Error{reader.error()};
        auto pixels = reader.value()->read(1, true);
        if (!pixels) return core::Error{pixels.error()};
        return make(Bitmap(std::move(pixels.value())), scale, reader.value()->orientation());
    }
    auto reader = PngFileReader::open(path);
    if (!reader) return core::Error{reader.error()};
    auto pixels = reader.value()->read();
    if (!pixels) return core::Error{pixels.error()};
    return make(std::move(pixels.value()), scale, reader.value()->orientation());
}

core::Size2D Image::size() const {
    // At scale 2, 4000 × 3000 stored pixels give 2000 × 1500 points, or 1500 × 2000 for a quarter
    // turn.
    const double w = pixels_->width() / scale_, h = pixels_->height() / scale_;
    return swapsAxes(orientation_) ? core::Size2D{h, w} : core::Size2D{w, h};
}

Bitmap Image::uprightBitmap() const { return drawUpright(*pixels_, orientation_); }

std::shared_ptr<Image> Image::withScale(double scale) const { return make(pixels_, scale, orientation_); }

std::shared_ptr<Image> Image::withOrientation(Orientation orientation) const {
    return make(pixels_, scale_, orientation);
}

core::Result<std::vector<std::uint8_t>> Image::encodePNG() const {
    // Project pictures are written often and large: the quick encoder.
    if (pixels()->empty()) return core::Error{"cannot encode an empty picture"};
    // Upright opaque pixels are their own straight colours: they are read where they are.
    if (orientation_ == Orientation::up && pixels_->isOpaque()) return encodePngRows(pixels_->mat());
    // The encoder is not told the orientation, so the pixels are turned first; PNG holds straight
    // colours, so premultiplied ones are converted back.
    return encodePngRows(uprightBitmap().toStraightBGRA());
}

core::Result<std::vector<std::uint8_t>> Image::encodeJPEG(double quality) const {
    if (pixels()->empty()) return core::Error{"cannot encode an empty picture"};
    // Adding 0.5 before the cast rounds to the nearest step: 0.856 gives 86.1, cut to 86.
    const int q = static_cast<int>(std::clamp(quality, 0.0, 1.0) * 100 + 0.5);
    cv::Mat straight = uprightBitmap().toStraightBGRA();
    cv::cvtColor(straight, straight, cv::COLOR_BGRA2BGR);
    std::vector<std::uint8_t> out;
    // OpenCV reports a failed encode by returning false or by throwing; both leave here as an
    // error result.
    try {
        if (!cv::imencode(".jpg", straight, out, {cv::IMWRITE_JPEG_QUALITY, q})) return core::Error{"encoding .jpg failed"};
    } catch (const cv::Exception& e) {
        return core::Error{std::string("encoding .jpg failed: ") + e.what()};
    }
    return out;
}

core::Result<bool> Image::writePNG(const fs::path& path) const {
    // A staging set for this one file: an encoding or staging error returns before the commit.
    core::StagedFiles file;
    if (auto written = writePNG(path, file); !written) return written;
    return file.commit();
}

core::Result<bool> Image::writePNG(const fs::path& path, core::StagedFiles& files) const {
    // Encodes in full before handing anything over, so a picture that cannot be encoded adds
    // nothing to `files`.
    auto bytes = encodePNG();
    if (!bytes) return core::Error{bytes.error()};
    return files.write(path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace pellix::img
