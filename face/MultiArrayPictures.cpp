/*
 * Converts between plain byte lists and bitmaps, whose pixels are kept in B, G, R, A order. Both
 * ways into a bitmap first check the size against the list, then write into a new matrix that the
 * bitmap takes over, so the caller's bytes are not needed afterwards.
 */
#include "face/MultiArrayPictures.hpp"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "platform/core/Parallel.hpp"

namespace pellix {
namespace {

// Picture sides a bitmap can hold; larger ones are refused like a failed bitmap context.
bool fits(std::span<const std::uint8_t> bytes, std::int64_t width, std::int64_t height, std::int64_t bytesPerPixel) {
    constexpr std::int64_t maxSide = 1 << 16;
    // Limiting the sides first keeps the product below within 64 bits: at most 65536 × 65536 × 4.
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) return false;
    return static_cast<std::int64_t>(bytes.size()) >= width * height * bytesPerPixel;
}

}  // namespace

std::optional<img::Bitmap> fromByteArrayGray(std::span<const std::uint8_t> bytes, std::int64_t width,
                                             std::int64_t height) {
    if (!fits(bytes, width, height, 1)) return std::nullopt;
    // Wraps the caller's bytes without copying; the const_cast holds because cvtColor only reads
    // its source.
    const cv::Mat grey(static_cast<int>(height), static_cast<int>(width), CV_8UC1,
                       const_cast<std::uint8_t*>(bytes.data()));
    cv::Mat bgra;
    cv::cvtColor(grey, bgra, cv::COLOR_GRAY2BGRA);
    return img::Bitmap(std::move(bgra));
}

std::optional<img::Bitmap> fromByteArrayRGBA(std::span<const std::uint8_t> bytes, std::int64_t width,
                                             std::int64_t height) {
    if (!fits(bytes, width, height, 4)) return std::nullopt;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    cv::Mat bgra(h, w, CV_8UC4);
    // Aims at about 16384 pixels a chunk: width 640 gives 25 rows, and widths above 16384 give 1.
    core::parallelFor(0, h, std::max(1, 16384 / w), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* s = bytes.data() + std::size_t(y) * w * 4;
            std::uint8_t* d = bgra.ptr<std::uint8_t>(y);
            for (int x = 0; x < w; ++x, s += 4, d += 4) {
                const std::uint8_t a = s[3];
                // R, G, B, A of 200, 100, 50, 120 is stored as 50, 100, 120, 120.
                d[0] = std::min(s[2], a), d[1] = std::min(s[1], a), d[2] = std::min(s[0], a), d[3] = a;
            }
        }
    });
    return img::Bitmap(std::move(bgra));
}

std::vector<std::uint8_t> toByteArrayRGBA(const img::Bitmap& picture) {
    std::vector<std::uint8_t> bytes(std::size_t(picture.width()) * picture.height() * 4, 0);
    if (bytes.empty()) return bytes;
    // The matrix already has the output's size and type, so cvtColor writes straight into bytes
    // instead of allocating.
    cv::Mat rgba(picture.height(), picture.width(), CV_8UC4, bytes.data());
    cv::cvtColor(picture.mat(), rgba, cv::COLOR_BGRA2RGBA);
    return bytes;
}

}  // namespace pellix
