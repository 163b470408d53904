#pragma once
#include <cstdint>
#include <vector>

#include <opencv2/imgcodecs.hpp>

namespace pellix::test {

// A whole JPEG of 16 x 16 pixels whose frame header states another size: as big a claim as a
// hostile file can make; a progressive one's decoder keeps the coefficients of all it states.
inline std::vector<std::uint8_t> jpegClaiming(std::uint16_t width, std::uint16_t height, bool progressive = false) {
    std::vector<std::uint8_t> jpeg;
    cv::imencode(".jpg", cv::Mat(16, 16, CV_8UC3, cv::Scalar(1, 2, 3)), jpeg, {cv::IMWRITE_JPEG_PROGRESSIVE, progressive});
    for (std::size_t at = 2; at + 9 < jpeg.size();) {
        if (jpeg[at + 1] == (progressive ? 0xC2 : 0xC0)) {
            jpeg[at + 5] = std::uint8_t(height >> 8), jpeg[at + 6] = std::uint8_t(height);
            jpeg[at + 7] = std::uint8_t(width >> 8), jpeg[at + 8] = std::uint8_t(width);
            break;
        }
        at += 2 + ((std::size_t(jpeg[at + 2]) << 8) | jpeg[at + 3]);
    }
    return jpeg;
}

}  // namespace pellix::test
