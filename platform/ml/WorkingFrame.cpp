/*
 * Shrinks or enlarges a picture to a fixed longer side and carries its alpha and face landmarks
 * into the same pixel grid. The colour is resized while still premultiplied, then made straight,
 * and only then are the fully transparent pixels painted over, since that step reads finished
 * colours and an alpha plane of the same size.
 */
#include "platform/ml/WorkingFrame.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "platform/core/Parallel.hpp"
#include "platform/image/Bitmap.hpp"

namespace pellix::ml {
namespace {

void fillTransparent(cv::Mat& colour, const cv::Mat& alpha) {
    const cv::Mat transparent = alpha == 0;
    const int holes = cv::countNonZero(transparent);
    // Without holes there is nothing to fill, and without an opaque pixel there is no colour to
    // fill from.
    if (holes == 0 || holes == int(alpha.total())) return;
    // Each pixel's label names its nearest opaque pixel, numbered in row order from 1.
    cv::Mat distance, nearest;
    cv::distanceTransform(transparent, distance, nearest, cv::DIST_L2, cv::DIST_MASK_5, cv::DIST_LABEL_PIXEL);
    // Slot 0 is a placeholder, because labels start at 1. The loop below must visit pixels in row
    // order, or labels would pick the wrong colours.
    std::vector<cv::Vec3b> opaque(1);
    opaque.reserve(alpha.total() - holes + 1);
    for (int y = 0; y < alpha.rows; ++y) {
        const auto* hole = transparent.ptr<std::uint8_t>(y);
        const auto* pixel = colour.ptr<cv::Vec3b>(y);
        for (int x = 0; x < alpha.cols; ++x)
            if (!hole[x]) opaque.push_back(pixel[x]);
    }
    // Only holes are written and colours come from the finished table, so the row bands cannot
    // disturb each other.
    core::parallelFor(0, alpha.rows, 32, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* hole = transparent.ptr<std::uint8_t>(y);
            const auto* label = nearest.ptr<std::int32_t>(y);
            auto* pixel = colour.ptr<cv::Vec3b>(y);
            for (int x = 0; x < alpha.cols; ++x)
                if (hole[x]) pixel[x] = opaque[label[x]];
        }
    });
}

}  // namespace

WorkingFrame WorkingFrame::fit(const ModelInput& input, int side) {
    const int width = input.premultiplied.cols, height = input.premultiplied.rows;
    const double scale = double(side) / std::max(width, height);
    // For side 512, 2048 x 1024 becomes 512 x 256. A 3000 x 2 strip would round to height 0, so
    // each side is kept at 1 or more.
    const cv::Size size(std::max(1, int(std::lround(width * scale))), std::max(1, int(std::lround(height * scale))));
    WorkingFrame frame;
    // Scaled while premultiplied, then made straight: each pixel has the colour of what is opaque
    // under it, with no black from transparent neighbours.
    cv::Mat scaled;
    cv::resize(input.premultiplied, scaled, size, 0, 0, scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    img::unpremultiplyInPlace(scaled);
    cv::cvtColor(scaled, frame.colour, cv::COLOR_BGRA2BGR);
    frame.alpha = input.alphaAt(size);
    fillTransparent(frame.colour, frame.alpha);

    // Pixel centres map onto pixel centres.
    const double sx = double(size.width) / width, sy = double(size.height) / height;
    frame.faces = input.faces;
    // At half size, x = 3 becomes 3.5 * 0.5 - 0.5 = 1.25.
    for (FaceHint& face : frame.faces)
        for (core::Point2D& p : face.landmarks68) p = {(p.x + 0.5) * sx - 0.5, (p.y + 0.5) * sy - 0.5};
    return frame;
}

}  // namespace pellix::ml
