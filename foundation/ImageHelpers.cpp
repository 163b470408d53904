/*
 * Finds, resizes, crops, turns and inspects pictures. Most size changes and turns are redrawn
 * through a drawing context, whereas the crops, the resampler and the black test read the stored
 * pixels directly, and the flips change nothing but the orientation flag. Rectangles and sizes
 * given in points reach pixels through a scale, so it matters which of the two a function takes.
 */
#include "foundation/ImageHelpers.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/core/Bundle.hpp"
#include "platform/core/Parallel.hpp"
#include "platform/image/DrawContext.hpp"
#include "platform/ui/Screen.hpp"

namespace pellix {
namespace fs = std::filesystem;
using core::Rect2D;
using core::Size2D;

namespace {

// The whole picture is stretched to fill the size, so proportions hold only if the caller keeps
// them. A scale of 0 stands for the screen's scale.
img::ImagePtr redraw(const img::Image& image, Size2D size, double scale) {
    img::DrawContext context(size, scale, false);
    context.drawImage(image, {{0, 0}, size});
    return std::move(context).makeImage();
}

// The orientation flag after a flip or a turn, indexed by the flag before.
using O = img::Orientation;
// Entries follow the numeric values of Orientation, so renumbering that enum means reordering all
// three tables. Each flip undoes itself when looked up twice.
constexpr O topToBottom[8] = {O::downMirrored, O::upMirrored, O::leftMirrored, O::rightMirrored,
                              O::down,         O::up,         O::left,         O::right};
constexpr O leftToRight[8] = {O::upMirrored, O::downMirrored, O::rightMirrored, O::leftMirrored,
                              O::up,         O::down,         O::right,         O::left};
// Four turns come back to the start: up, right, down, left, up. The mirrored flags form a cycle of
// their own.
constexpr O clockwise[8] = {O::right,         O::left,         O::up,         O::down,
                            O::rightMirrored, O::leftMirrored, O::upMirrored, O::downMirrored};

img::ImagePtr withFlag(const img::Image& image, const O (&table)[8]) {
    const int flag = static_cast<int>(image.orientation());
    // A flag outside the table is kept as it is rather than read past the array.
    return image.withOrientation(flag >= 0 && flag < 8 ? table[flag] : image.orientation());
}

std::optional<fs::path> bundleFile(const fs::path& bundle, const std::string& relativeName) {
    if (bundle.empty()) return core::Bundle::path(relativeName);
    const fs::path relative(relativeName);
    // An absolute name has to be ruled out because joining it with operator/ would discard the
    // bundle folder. The two-dot test looks at the raw text, so a name like "a..b.png" is refused
    // too.
    if (relative.is_absolute() || relativeName.find("..") != std::string::npos) return std::nullopt;
    std::error_code ec;
    const fs::path candidate = bundle / relative;
    // The error_code overload makes a failed file query count as "not there" instead of throwing.
    return fs::is_regular_file(candidate, ec) ? std::optional(candidate) : std::nullopt;
}

}  // namespace

img::ImagePtr zvr_imageWithName(const std::string& name, const fs::path& bundle) {
    if (name.empty()) return nullptr;
    const fs::path asGiven(name);
    const bool hasExtension = asGiven.has_extension();
    const std::string extension = hasExtension ? asGiven.extension().string() : ".png";
    const std::string stem = hasExtension ? name.substr(0, name.size() - extension.size()) : name;
    const int screen = static_cast<int>(std::lround(img::screenScale()));

    struct Candidate {
        std::string file;
        double scale;
    };
    std::vector<Candidate> candidates;
    if (screen > 1) candidates.push_back({stem + "@" + std::to_string(screen) + "x" + extension, double(screen)});
    candidates.push_back({stem + extension, 1});
    for (const auto& candidate : candidates) {
        if (const auto path = bundleFile(bundle, candidate.file)) {
            // A file that exists but does not load is passed over, and the next candidate gets its
            // chance.
            if (auto loaded = img::Image::load(*path, candidate.scale)) return *loaded;
        }
    }
    return nullptr;
}

img::ImagePtr zvr_resizeImageWithSize(const img::Image& image, Size2D size) { return redraw(image, size, 0); }

img::ImagePtr resized(const img::Image& image, Size2D size, double scale) { return redraw(image, size, scale); }

img::ImagePtr resizedWithUnitScale(const img::Image& image, Size2D size) { return redraw(image, size, 1); }

img::ImagePtr resizeImageWithNewSize(const img::Image& image, Size2D size) { return redraw(image, size, 0); }

img::ImagePtr resizeImageUsingVImageWithSize(const img::Image& image, Size2D pixelSize) {
    const cv::Mat& stored = image.pixels()->mat();
    // Written as a negated test so that a NaN side is refused as well; the limit of 65536 a side
    // below keeps the casts to int in range.
    if (stored.empty() || !(pixelSize.width >= 1 && pixelSize.height >= 1)) return nullptr;
    if (pixelSize.width > 1 << 16 || pixelSize.height > 1 << 16) return nullptr;
    const cv::Size target(static_cast<int>(pixelSize.width), static_cast<int>(pixelSize.height));
    // Resampled in straight alpha, as the scaler reads and writes unpremultiplied pixels.
    const cv::Mat straight = image.pixels()->toStraightBGRA();
    cv::Mat scaled;
    // Area averaging is chosen as soon as one side shrinks, even if the other grows: 100 × 100 to
    // 50 × 200 uses it. Lanczos is left for targets that are no smaller either way.
    const bool reduces = target.width < stored.cols || target.height < stored.rows;
    cv::resize(straight, scaled, target, 0, 0, reduces ? cv::INTER_AREA : cv::INTER_LANCZOS4);
    img::premultiplyInPlace(scaled);
    return img::Image::make(img::Bitmap(std::move(scaled)), 1, image.orientation());
}

double screenLongestSidePixels() {
    const Size2D screen = ui::Screen::main().bounds().size;
    // A screen of 400 × 800 points at scale 2 gives 1600.
    return std::max(screen.width, screen.height) * ui::Screen::main().scale();
}

Size2D getTargetSizeWithTargetSize(const img::Image& image, Size2D target) {
    Size2D size = image.size();
    if (size.width > target.width) {
        size.height = size.height / size.width * target.width;
        size.width = target.width;
    }
    // Tests the height left by the width step. For 4000 × 3000 into 1000 × 500, the first step
    // gives 1000 × 750 and this one about 667 × 500; it only shrinks, so the width still fits.
    if (size.height > target.height) {
        size.width = size.width / size.height * target.height;
        size.height = target.height;
    }
    return size;
}

namespace {
// The whole stored pixels covering the rectangle (points × scale); empty when it misses them.
cv::Rect storedPixelsCovering(const img::Image& image, const Rect2D& rect) {
    const cv::Mat& stored = image.pixels()->mat();
    const double s = image.scale();
    // The negated comparisons turn away NaN sides along with zero and negative ones.
    if (stored.empty() || !(rect.size.width * s > 0) || !(rect.size.height * s > 0)) return {};
    const Rect2D inPixels{{rect.origin.x * s, rect.origin.y * s}, {rect.size.width * s, rect.size.height * s}};
    const Rect2D inside = inPixels.intersection({{0, 0}, {double(stored.cols), double(stored.rows)}});
    if (inside.isEmpty()) return {};
    // Rounded outwards so that partly covered pixels are kept: at scale 2, x from 10.3 to 20.2
    // points is 20.6 to 40.4 pixels, giving columns 20 up to 41. Clipping comes first, so far-off
    // coordinates are cut down before the casts.
    const int x0 = static_cast<int>(std::floor(inside.minX())), y0 = static_cast<int>(std::floor(inside.minY()));
    const int x1 = static_cast<int>(std::ceil(inside.maxX())), y1 = static_cast<int>(std::ceil(inside.maxY()));
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

img::ImagePtr cropImageToRectWithCropRect(const img::Image& image, const Rect2D& rect) {
    const cv::Rect pixels = storedPixelsCovering(image, rect);
    if (pixels.empty()) return nullptr;
    // The clone gives the crop its own pixels, so a small cut does not hold the large buffer in
    // memory.
    return img::Image::make(img::Bitmap(image.pixels()->mat()(pixels).clone()), image.scale(), image.orientation());
}

img::ImagePtr cropSharingPixels(const img::Image& image, const Rect2D& rect) {
    const cv::Rect pixels = storedPixelsCovering(image, rect);
    if (pixels.empty()) return nullptr;
    // The matrix header shares the buffer, so a write through either picture would show in both.
    return img::Image::make(img::Bitmap(image.pixels()->mat()(pixels)), image.scale(), image.orientation());
}

img::ImagePtr zvr_scaleAndRotate(const img::Image& image) {
    const int flag = static_cast<int>(image.orientation());
    if (flag < 0 || flag > 7) throw std::logic_error("Invalid image orientation");
    const Size2D points = image.size();
    // The bound is in points but is applied to pixels. A picture of 4000 × 3000 pixels at scale 2
    // measures 2000 × 1500 points, so it is redrawn at 2000 × 1500 pixels; at scale 1 whole-pixel
    // sizes stay as they are.
    const double bound = std::trunc(std::max(points.width, points.height));
    const double W = image.pixelWidth(), H = image.pixelHeight();
    Size2D size{W, H};
    if (W > bound || H > bound) {
        const double ratio = W / H;
        size = ratio > 1 ? Size2D{bound, bound / ratio} : Size2D{ratio * bound, bound};
    }
    // The size was worked out along the stored axes; a sideways flag needs it swapped to match the
    // picture as seen, or the redraw would distort it.
    if (img::swapsAxes(image.orientation())) std::swap(size.width, size.height);
    return redraw(image, size, 1);
}

img::ImagePtr upOrientationImage(const img::ImagePtr& image) {
    // Null passes straight through, so the result of a failed operation can be handed in.
    if (!image || image->orientation() == img::Orientation::up) return image;
    return redraw(*image, image->size(), image->scale());
}

img::ImagePtr rotated(const img::Image& image, double degrees, bool keepSize) {
    const double radians = degrees * std::numbers::pi / 180;
    const Size2D own = image.size();
    Size2D size = own;
    if (!keepSize) {
        const double c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
        // The bounding box of the turned rectangle: 200 × 100 at 90 degrees becomes 100 × 200.
        // With keepSize this is skipped, and corners that swing outside the canvas are cut off.
        size = {own.width * c + own.height * s, own.width * s + own.height * c};
    }
    size = {std::floor(size.width), std::floor(size.height)};
    img::DrawContext context(size, 0, false);
    context.fill({{0, 0}, size}, img::Color{0, 0, 0, 1});
    // The origin goes to the canvas centre before the turn, and the picture is then drawn centred
    // on that origin; rotating first would swing it about a corner.
    context.translateBy(size.width / 2, size.height / 2);
    context.rotateBy(radians);
    context.drawImage(image, {{-own.width / 2, -own.height / 2}, own});
    return std::move(context).makeImage();
}

img::ImagePtr rotatedHalfTurn(const img::Image& image) {
    const Size2D size = image.size();
    img::DrawContext context(size, image.scale(), false);
    // Together the three transforms send x to width − x and y to height − y: in a width of 100, x
    // = 10 lands at 90.
    context.translateBy(size.width / 2, size.height / 2);
    context.scaleBy(-1, -1);
    context.translateBy(-size.width / 2, -size.height / 2);
    // The y-up bitmap draw turns the pixels upside down; with the half turn they end up mirrored.
    context.drawBitmap(*image.pixels(), {{0, 0}, size});
    return std::move(context).makeImage();
}

img::ImagePtr zvr_flipImageTopToBottomOfImage(const img::Image& image) { return withFlag(image, topToBottom); }
img::ImagePtr zvr_flipImageLeftToRightOfImage(const img::Image& image) { return withFlag(image, leftToRight); }
img::ImagePtr zvr_rotateImageClockWiseOfImage(const img::Image& image) { return withFlag(image, clockwise); }

bool zvr_isBlackImage(const img::Image& image) {
    const cv::Mat& pixels = image.pixels()->mat();
    // Shared by the bands running in parallel. Relaxed access is enough inside them because the
    // flag only tells other bands to stop early and guards no other data.
    std::atomic<bool> bright{false};
    // Bands hold roughly 16384 pixels, such as 16 rows of 1000 columns; the inner max avoids
    // dividing by zero for a picture without columns.
    core::parallelFor(0, pixels.rows, std::max(1, 16384 / std::max(1, pixels.cols)), [&](int y0, int y1) {
        for (int y = y0; y < y1 && !bright.load(std::memory_order_relaxed); ++y) {
            const std::uint8_t* p = pixels.ptr<std::uint8_t>(y);
            for (int x = 0; x < pixels.cols; ++x, p += 4) {
                // Premultiplied bytes: alpha above 0.75 is 192 and up, a component above 0.5 is
                // 128 and up. Components that sum to 1.5 (383) have one of 128 or more, so that
                // test is covered too.
                const unsigned b = p[0], g = p[1], r = p[2], a = p[3];
                // Both conditions must hold in one pixel, so a white picture whose alpha stays at
                // 191 or below still counts as black.
                if (a >= 192 && (r >= 128 || g >= 128 || b >= 128)) {
                    bright.store(true, std::memory_order_relaxed);
                    return;
                }
            }
        }
    });
    return !bright.load();
}

ImageType getImageType(const img::Image& image) {
    const Size2D size = image.size();
    // The comparison is exact, so 100 × 100.5 is portrait, not square.
    if (size.width == size.height) return ImageType::square;
    return size.width < size.height ? ImageType::portrait : ImageType::landscape;
}

}  // namespace pellix
