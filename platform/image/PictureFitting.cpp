#include "platform/image/PictureFitting.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/image/ImageCodec.hpp"
#include "platform/image/JpegDecoder.hpp"
#include "platform/image/PngFileReader.hpp"

namespace pellix::img {

namespace fs = std::filesystem;

namespace {

// A picture as stored (BGR, or premultiplied BGRA), before it is fitted and turned upright. Pixels
// already reduced close to the target are area-scaled; a full-size decode is scaled the fast way.
struct Reduced {
    cv::Mat pixels;
    Orientation orientation;
    bool fullSize = false;
};

// The stored-pixel size of an upright target, for a picture stored in that orientation.
cv::Size storedTarget(core::Size2D target, Orientation orientation) {
    const cv::Size upright(static_cast<int>(target.width), static_cast<int>(target.height));
    return swapsAxes(orientation) ? cv::Size(upright.height, upright.width) : upright;
}

core::Size2D shownSize(PictureDimensions stored, Orientation orientation) {
    const core::Size2D size{double(stored.width), double(stored.height)};
    return swapsAxes(orientation) ? core::Size2D{size.height, size.width} : size;
}

// Pixels turned upright: every step after a picture is read (face finding, crops, masks) works
// in upright coordinates on the pixels themselves.
ImagePtr upright(Bitmap pixels, Orientation orientation) {
    if (orientation != Orientation::up) pixels = drawUpright(pixels, orientation);
    return Image::make(std::move(pixels), 1.0, Orientation::up);
}

// The picture at exactly the target size, upright. The stored pixels are scaled first and turned
// after, and colour pixels become BGRA only once scaled, so the full-size picture is walked once.
ImagePtr finish(Reduced reduced, core::Size2D target) {
    const cv::Size stored = storedTarget(target, reduced.orientation);
    cv::Mat scaled = reduced.pixels;
    if (reduced.fullSize)
        scaled = scaledTo(reduced.pixels, stored);
    else if (scaled.size() != stored)
        cv::resize(reduced.pixels, scaled, stored, 0, 0, cv::INTER_AREA);
    return upright(scaled.channels() == 4 ? Bitmap(scaled) : Bitmap::fromStraight(scaled), reduced.orientation);
}

core::Result<ImagePtr> fitPng(PngFileReader& png, double longestSide) {
    const core::Size2D shown = shownSize(png.dimensions(), png.orientation());
    if (std::max(shown.width, shown.height) <= longestSide) {
        auto pixels = png.read();
        if (!pixels) return core::Error{pixels.error()};
        return upright(std::move(pixels.value()), png.orientation());
    }
    const core::Size2D target = fittingSize(shown, longestSide);
    const cv::Size stored = storedTarget(target, png.orientation());
    // Whole blocks that leave at least the target's pixels; the final resize does the rest.
    const int blockWidth = std::max<int>(1, static_cast<int>(png.dimensions().width / std::uint64_t(stored.width)));
    const int blockHeight = std::max<int>(1, static_cast<int>(png.dimensions().height / std::uint64_t(stored.height)));
    auto pixels = png.readAveraged(blockWidth, blockHeight);
    if (!pixels) return core::Error{pixels.error()};
    return finish({pixels.value().mat(), png.orientation()}, target);
}

core::Result<ImagePtr> fitJpeg(JpegFileReader& jpeg, double longestSide, std::optional<std::size_t> decoderMemory) {
    if (decoderMemory) jpeg.limitDecoderMemory(*decoderMemory);
    const Orientation orientation = jpeg.orientation();
    const auto dimensions = jpeg.dimensions();
    const core::Size2D shown = shownSize(dimensions, orientation);
    if (std::max(shown.width, shown.height) <= longestSide) {
        // Opaque BGRA straight from the decoder: already a bitmap's premultiplied pixels.
        auto pixels = jpeg.read(1, true);
        if (!pixels) return core::Error{pixels.error()};
        return upright(Bitmap(std::move(pixels.value())), orientation);
    }
    const core::Size2D target = fittingSize(shown, longestSide);
    const cv::Size stored = storedTarget(target, orientation);
    // The JPEG decoder itself can scale by 1/2, 1/4 or 1/8: take the strongest that keeps the target's pixels.
    int denominator = 8;
    auto keeps = [&](int d) {
        return (dimensions.width + d - 1) / d >= std::uint64_t(stored.width) &&
               (dimensions.height + d - 1) / d >= std::uint64_t(stored.height);
    };
    while (denominator > 1 && !keeps(denominator)) denominator /= 2;
    auto raw = jpeg.read(denominator);
    if (!raw) return core::Error{raw.error()};
    return finish({std::move(raw.value()), orientation, denominator == 1}, target);
}

core::Result<ImagePtr> loadFittingPicture(const fs::path& path, double longestSide,
                                          std::optional<std::size_t> decoderMemory) {
    auto format = pictureFileFormat(path);
    if (!format) return core::Error{format.error()};
    if (format.value() == ImageFormat::png) {
        auto reader = PngFileReader::open(path);
        if (!reader) return core::Error{reader.error()};
        return fitPng(*reader.value(), longestSide);
    }
    auto reader = JpegFileReader::open(path);
    if (!reader) return core::Error{reader.error()};
    return fitJpeg(*reader.value(), longestSide, decoderMemory);
}

// `decodeFittingWithin` but for what the reading may throw.
core::Result<ImagePtr> fitBytes(std::span<const std::uint8_t> bytes, const std::string& name, double longestSide,
                                std::size_t decoderMemory, PictureReadFailure& failure) {
    const auto header = inspectPicture(bytes);
    if (!header) {
        const auto stated = headerDimensions(bytes, sniffFormat(bytes));
        if (stated && stated->width > 0 && stated->height > 0 && dimensionProblem(*stated))
            failure = PictureReadFailure::tooLarge;
        return core::Error{name + ": " + header.error()};
    }
    if (header->format == ImageFormat::png) {
        auto reader = PngFileReader::open(bytes, name);
        if (!reader) return core::Error{reader.error()};
        return fitPng(*reader.value(), longestSide);
    }
    auto reader = JpegFileReader::open(bytes, name);
    if (!reader) return core::Error{reader.error()};
    auto read = fitJpeg(*reader.value(), longestSide, decoderMemory);
    if (!read && reader.value()->refusedMemory()) failure = PictureReadFailure::tooLarge;
    return read;
}

}  // namespace

cv::Mat scaledTo(const cv::Mat& pixels, cv::Size size) {
    if (pixels.size() == size) return pixels;
    cv::Mat source = pixels;
    const int factor = std::min(pixels.cols / size.width, pixels.rows / size.height);
    if (factor >= 2) {
        const cv::Size whole((pixels.cols / factor) * factor, (pixels.rows / factor) * factor);
        cv::resize(pixels(cv::Rect({0, 0}, whole)), source, {whole.width / factor, whole.height / factor}, 0, 0,
                   cv::INTER_AREA);
    }
    if (source.size() == size) return source;
    cv::Mat scaled;
    cv::resize(source, scaled, size, 0, 0, source.cols < size.width ? cv::INTER_CUBIC : cv::INTER_LINEAR);
    return scaled;
}

core::Size2D fittingSize(core::Size2D size, double longestSide) {
    const double s = longestSide;
    if (std::max(size.width, size.height) <= s) return size;
    const double c = std::floor(s * size.height / size.width);
    core::Size2D fitted = c > s ? core::Size2D{std::floor(s * s / c), s} : core::Size2D{s, c};
    // A sliver (100000 × 1) would otherwise lose its short side altogether.
    return {std::max(fitted.width, 1.0), std::max(fitted.height, 1.0)};
}

core::Result<ImagePtr> loadFitting(const fs::path& path, double longestSide) {
    return loadFittingPicture(path, longestSide, std::nullopt);
}

core::Result<ImagePtr> loadFittingWithin(const fs::path& path, double longestSide, std::size_t decoderMemory) {
    return loadFittingPicture(path, longestSide, decoderMemory);
}

core::Result<ImagePtr> decodeFittingWithin(std::span<const std::uint8_t> bytes, const std::string& name,
                                           double longestSide, std::size_t decoderMemory, PictureReadFailure* failure) {
    PictureReadFailure why = PictureReadFailure::damaged;
    core::Result<ImagePtr> read = core::Error{"not read"};
    try {
        read = fitBytes(bytes, name, longestSide, decoderMemory, why);
    } catch (const std::bad_alloc&) {
        why = PictureReadFailure::tooLarge;
        read = core::Error{name + ": there is not enough memory to read it"};
    } catch (const cv::Exception& e) {
        if (e.code == cv::Error::StsNoMem) why = PictureReadFailure::tooLarge;
        read = core::Error{name + ": " + e.what()};
    } catch (const std::exception& e) {
        read = core::Error{name + ": " + e.what()};
    }
    if (!read && failure) *failure = why;
    return read;
}

}  // namespace pellix::img
