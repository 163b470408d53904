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

// The picture at exactly the target size, upright. The stored pixels are scaled first and turned
// after, and colour pixels become BGRA only once scaled, so the full-size picture is walked once.
ImagePtr finish(Reduced reduced, core::Size2D target) {
    const cv::Size stored = storedTarget(target, reduced.orientation);
    cv::Mat scaled = reduced.pixels;
    if (reduced.fullSize)
        scaled = scaledTo(reduced.pixels, stored);
    else if (scaled.size() != stored)
        cv::resize(reduced.pixels, scaled, stored, 0, 0, cv::INTER_AREA);
    Bitmap pixels = scaled.channels() == 4 ? Bitmap(scaled) : Bitmap::fromStraight(scaled);
    if (reduced.orientation != Orientation::up) pixels = drawUpright(pixels, reduced.orientation);
    return Image::make(std::move(pixels), 1.0, Orientation::up);
}

// A picture decoded whole, with its pixels turned upright: every step after it (face finding,
// crops, masks) works in upright coordinates on the pixels themselves.
core::Result<ImagePtr> upright(core::Result<ImagePtr> decoded) {
    if (!decoded || decoded.value()->orientation() == Orientation::up) return decoded;
    return Image::make(decoded.value()->uprightBitmap(), decoded.value()->scale(), Orientation::up);
}

core::Result<ImagePtr> loadFittingPng(const fs::path& path, double longestSide) {
    auto reader = PngFileReader::open(path);
    if (!reader) return core::Error{reader.error()};
    const auto& png = *reader.value();
    const core::Size2D shown = shownSize(png.dimensions(), png.orientation());
    if (std::max(shown.width, shown.height) <= longestSide) return upright(Image::load(path));
    const core::Size2D target = fittingSize(shown, longestSide);
    const cv::Size stored = storedTarget(target, png.orientation());
    // Whole blocks that leave at least the target's pixels; the final resize does the rest.
    const int blockWidth = std::max<int>(1, static_cast<int>(png.dimensions().width / std::uint64_t(stored.width)));
    const int blockHeight = std::max<int>(1, static_cast<int>(png.dimensions().height / std::uint64_t(stored.height)));
    auto pixels = reader.value()->readAveraged(blockWidth, blockHeight);
    if (!pixels) return core::Error{pixels.error()};
    return finish({pixels.value().mat(), png.orientation()}, target);
}

core::Result<ImagePtr> loadFittingJpeg(const fs::path& path, double longestSide,
                                       std::optional<std::size_t> decoderMemory) {
    auto reader = JpegFileReader::open(path);
    if (!reader) return core::Error{reader.error()};
    JpegFileReader& jpeg = *reader.value();
    if (decoderMemory) jpeg.limitDecoderMemory(*decoderMemory);
    const Orientation orientation = jpeg.orientation();
    const auto dimensions = jpeg.dimensions();
    const core::Size2D shown = shownSize(dimensions, orientation);
    if (std::max(shown.width, shown.height) <= longestSide) return upright(Image::load(path));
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
    return format.value() == ImageFormat::png ? loadFittingPng(path, longestSide)
                                              : loadFittingJpeg(path, longestSide, decoderMemory);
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

}  // namespace pellix::img
