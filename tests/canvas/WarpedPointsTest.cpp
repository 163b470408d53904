#include <gtest/gtest.h>

#include <cstring>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "canvas/WarpedPoints.hpp"

using namespace pellix;

namespace {

// Moves a texture's pixels by (dx, dy) as a warp would, what comes in from the edges being a copy
// of the nearest edge pixel.
void shift(gpu::Texture& texture, int dx, int dy) {
    const int width = texture.width(), height = texture.height();
    std::vector<std::uint8_t> before(texture.bytesPerRow() * height);
    texture.getBytes(before.data(), texture.bytesPerRow(), {0, 0, width, height});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int sx = std::clamp(x - dx, 0, width - 1), sy = std::clamp(y - dy, 0, height - 1);
            std::memcpy(texture.row(y) + 4 * x, before.data() + sy * texture.bytesPerRow() + 4 * sx, 4);
        }
}

// A point goes where the warp moved the picture under it, across the coordinates' wraps at 256
// and however far the warp took it; without a warp it stays. What a point shows now came from its
// source, and a picture warped as the coordinates were is the picture moved.
TEST(WarpedPoints, PointsGoWhereTheWarpMovedThePicture) {
    struct Case {
        int dx, dy;
        core::Point2D point;
    };
    const Case cases[] = {{0, 0, {40.5, 30.5}},       {3, -2, {40.5, 30.5}},     {-5, 4, {255.5, 20.5}},
                          {2, 6, {300.25, 257.75}},   {140, 120, {60.5, 40.5}},  {-150, -130, {290.5, 250.25}},
                          {200, -10, {100.75, 130.5}}};
    cv::Mat picture(280, 320, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    cv::circle(picture, {60, 40}, 9, cv::Scalar(255, 255, 255, 255), cv::FILLED);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy);
        WarpedPoints points(RenderingResources::shared(), 320, 280);
        for (const auto& coordinates : points.coordinates()) shift(*coordinates, c.dx, c.dy);
        points.readWarped();
        const core::Point2D moved = points.moved(c.point);
        EXPECT_NEAR(moved.x, c.point.x + c.dx, 1e-4);
        EXPECT_NEAR(moved.y, c.point.y + c.dy, 1e-4);
        const core::Point2D source = points.source(moved);
        EXPECT_NEAR(source.x, c.point.x, 1e-4);
        EXPECT_NEAR(source.y, c.point.y, 1e-4);
        cv::Mat expected(picture.size(), picture.type(), cv::Scalar::all(0));
        const cv::Rect from = cv::Rect(-c.dx, -c.dy, 320, 280) & cv::Rect(0, 0, 320, 280);
        picture(from).copyTo(expected(from + cv::Point(c.dx, c.dy)));
        const cv::Mat warped = points.warped(picture);
        const cv::Rect inside = (from + cv::Point(c.dx, c.dy)) - cv::Size(1, 1);  // the edge's copies aside
        EXPECT_EQ(cv::norm(warped(inside), expected(inside), cv::NORM_INF), 0);
    }
}

}  // namespace
