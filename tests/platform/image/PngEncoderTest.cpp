#include <gtest/gtest.h>
#include <zlib.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "platform/image/PngEncoder.hpp"

namespace {

std::uint32_t bigEndianAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}

// The data of every IDAT chunk of a PNG, joined: one zlib stream.
std::vector<std::uint8_t> idatData(const std::vector<std::uint8_t>& png) {
    std::vector<std::uint8_t> joined;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = bigEndianAt(png, at);
        if (std::string(png.begin() + at + 4, png.begin() + at + 8) == "IDAT")
            joined.insert(joined.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
        at += 12 + length;
    }
    return joined;
}

// Rows are filtered and deflated in parts across the cores: whatever the shape (one part, a part
// of a single row at the end, rows wider than a part), the file decodes to the very pixels, and
// its chunks join into one zlib stream whose Adler-32 holds.
TEST(PngEncoder, PicturesOfEveryShapeComeBackWhole) {
    struct Case {
        int width, height;
    };
    const Case cases[] = {{1, 1}, {5, 3}, {300, 219}, {1280, 886}, {70000, 3}, {3, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        cv::Mat bgra(c.height, c.width, CV_8UC4);
        cv::randu(bgra, cv::Scalar::all(0), cv::Scalar::all(256));
        bgra(cv::Rect(0, 0, c.width, c.height / 2)).setTo(cv::Scalar(40, 90, 200, 255));  // runs to match
        const auto png = pellix::img::encodePngRows(bgra);
        ASSERT_TRUE(png) << png.error();

        const cv::Mat back = cv::imdecode(*png, cv::IMREAD_UNCHANGED);
        ASSERT_EQ(back.size(), bgra.size());
        ASSERT_EQ(back.type(), CV_8UC4);
        EXPECT_EQ(cv::norm(back, bgra, cv::NORM_INF), 0);

        const auto stream = idatData(*png);
        std::vector<std::uint8_t> filtered(std::size_t(c.height) * (std::size_t(c.width) * 4 + 1) + 1);
        uLongf size = filtered.size();
        EXPECT_EQ(uncompress(filtered.data(), &size, stream.data(), stream.size()), Z_OK);
        EXPECT_EQ(size, filtered.size() - 1);
    }
}

}  // namespace
