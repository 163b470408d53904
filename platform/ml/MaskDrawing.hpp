#pragma once
#include <opencv2/core.hpp>
#include <cstdint>
#include <vector>

namespace pellix::ml {

using Polygon = std::vector<cv::Point2f>;

// Fills the polygon (pixel centres at integer coordinates) with sub-pixel vertex precision.
void fillPolygon(cv::Mat& target, const Polygon& polygon, const cv::Scalar& value);

// The polygon shrunk (factor < 1) or grown towards or away from its vertex mean.
Polygon scaledAboutCentre(const Polygon& polygon, float factor);

// CV_8UC1 masks of `size`, 255 inside: a polygon, a filled ellipse, and the band along the
// border whose width is `share` of the longer side (at least one pixel).
cv::Mat polygonMask(cv::Size size, const Polygon& polygon);
cv::Mat ellipseMask(cv::Size size, const cv::RotatedRect& ellipse);
cv::Mat borderMask(cv::Size size, double share);

// `box` grown by `by` pixels on every side, inside a frame of `size`.
cv::Rect grownInside(const cv::Rect& box, int by, cv::Size size);

// A CV_8UC1 mask dilated by an ellipse of `side` × `side` pixels (odd), worked over only around
// its set pixels: the same bytes as a dilation of the whole mask.
cv::Mat dilatedAround(const cv::Mat& mask, int side);

// Per label of `labels` (CV_32S with `count` labels, as cv::connectedComponents gives them): 1 for
// a label with a pixel where `where` (CV_8UC1, the same size) is set, else 0.
std::vector<std::uint8_t> labelsMeeting(const cv::Mat& labels, int count, const cv::Mat& where);

}  // namespace pellix::ml
