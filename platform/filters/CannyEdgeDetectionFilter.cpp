/*
 * Reduces the first input to grey, blurs it if asked, and writes the Canny edge mask to the output
 * as BGRA.
 */
#include "platform/filters/CannyEdgeDetectionFilter.hpp"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace pellix::filters {

void CannyEdgeDetectionFilter::renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) {
    cv::Mat grey, edges;
    cv::cvtColor(inputs[0]->pixels().mat(), grey, cv::COLOR_BGRA2GRAY);
    // With an empty kernel size OpenCV derives one from sigma, which must then be positive.
    if (blurRadiusInPixels > 0) cv::GaussianBlur(grey, grey, cv::Size(), blurRadiusInPixels);
    // OpenCV's gradients are on 0…255 levels.
    cv::Canny(grey, edges, std::max(0.0f, lowerThreshold) * 255, std::max(0.0f, upperThreshold) * 255, 3, true);
    cv::Mat out = output.writablePixels().mat();
    cv::cvtColor(edges, out, cv::COLOR_GRAY2BGRA);
}

}  // namespace pellix::filters
