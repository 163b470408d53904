#include "platform/image/PictureFitting.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/image/ImageCodec.hpp"
#include "platform/image/PngFileReader.hpp"

namespace pellix::img {

namespace fs = std::filesystem;

namespace {

// A fitted picture as stored, before it is turned upright.
struct Reduced {
    Bitmap pixels;
    Orientation orientation;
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

// The picture redrawn upright at exactly the target size.
ImagePtr finish(Reduced reduced, core::Size2D target) {
    Bitmap upright = drawUpright(reduced.pixels, reduced.orientation);
    const cv::Size size(static_cast<int>(target.width), static_cast<int>(target.height));
    if (upright.mat().size() != size) {
        cv::Mat resized;
        cv::resize(upright.mat(), resized, size, 0, 0, cv::INTER_AREA);
        upright = Bitmap(std::move(resized));
    }
    return Image::make(std::move(upright), 1.0, Orientation::up);
}

core::Result<ImageFormat> fileFormat(const fs::path& path) {
    if (auto problem = pictureFileProblem(path)) return core::Error{*problem};
    std::ifstream in(path, std::ios::binary);
    if (!in) return core::Error{"cannot open image file " + path.string()};
    std::uint8_t head[8] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    return sniffFormat({head, static_cast<std::size_t>(in.gcount())});
}

core::Result<ImagePtr> loadFittingPng(const fs::path& path, double longestSide) {
    auto reader = PngFileReader::open(path);
    if (!reader) return core::Error{reader.error()};
    const auto& png = *reader.value();
    const core::Size2D shown = shownSize(png.dimensions(), png.orientation());
    if (std::max(shown.width, shown.height) <= longestSide) return Image::load(path);
    const core::Size2D target = fittingSize(shown, longestSide);
    const cv::Size stored = storedTarget(target, png.orientation());
    // Whole blocks that leave at least the target's pixels; the final resize does the rest.
    const int blockWidth = std::max<int>(1, static_cast<int>(png.dimensions().width / std::uint64_t(stored.width)));
    const int blockHeight = std::max<int>(1, static_cast<int>(png.dimensions().height / std::uint64_t(stored.height)));
    auto pixels = reader.value()->readAveraged(blockWidth, blockHeight);
    if (!pixels) return core::Error{pixels.error()};
    return finish({std::move(pixels.value()), png.orientation()}, target);
}

core::Result<ImagePtr> loadFittingJpeg(const fs::path& path, double longestSide) {
    auto bytes = readPictureFile(path);
    if (!bytes) return core::Error{bytes.error()};
    const auto& data = bytes.value();
    const auto header = inspectPicture(data);
    if (!header) return core::Error{path.string() + ": " + header.error()};
    const Orientation orientation = orientationFromExif(header->exifOrientation);
    const auto& dimensions = header->dimensions;
    const core::Size2D shown = shownSize(dimensions, orientation);
    if (std::max(shown.width, shown.height) <= longestSide) {
        auto whole = Image::decode(data);
        if (!whole) return core::Error{path.string() + ": " + whole.error()};
        return whole;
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
    const int reduction = denominator == 8   ? cv::IMREAD_REDUCED_COLOR_8
                          : denominator == 4 ? cv::IMREAD_REDUCED_COLOR_4
                          : denominator == 2 ? cv::IMREAD_REDUCED_COLOR_2
                                             : cv::IMREAD_COLOR;
    cv::Mat raw;
    try {
        const cv::Mat wrapped(1, static_cast<int>(data.size()), CV_8UC1, const_cast<std::uint8_t*>(data.data()));
        raw = cv::imdecode(wrapped, reduction | cv::IMREAD_IGNORE_ORIENTATION);
    } catch (const cv::Exception&) {
        raw.release();
    }
    if (raw.empty()) return core::Error{path.string() + ": image data could not be decoded"};
    return finish({Bitmap::fromStraight(raw), orientation}, target);
}

}  // namespace

core::Size2D fittingSize(core::Size2D size, double longestSide) {
    const double s = longestSide;
    if (std::max(size.width, size.height) <= s) return size;
    const double c = std::floor(s * size.height / size.width);
    core::Size2D fitted = c > s ? core::Size2D{std::floor(s * s / c), s} : core::Size2D{s, c};
    // A sliver (100000 × 1) would otherwise lose its short side altogether.
    return {std::max(fitted.width, 1.0), std::max(fitted.height, 1.0)};
}

core::Result<ImagePtr> loadFitting(const fs::path& path, double longestSide) {
    auto format = fileFormat(path);
    if (!format) return core::Error{format.error()};
    switch (format.value()) {
        case ImageFormat::png: return loadFittingPng(path, longestSide);
        case ImageFormat::jpeg: return loadFittingJpeg(path, longestSide);
        case ImageFormat::unknown: break;
    }
    return Image::load(path);  // says why it is no picture
}

}  // namespace pellix::img
