/*
 * Runs OpenCV filters as work encoded into a command buffer. An encode checks the texture pair
 * immediately, then hands over a closure holding the texture pointers and copies of the kernel's
 * settings, so the kernel object need not outlive the call. The closure wraps texture memory in
 * matrix headers and leaves its result in the destination.
 */
#include "platform/gpu/ImageKernels.hpp"

#include <opencv2/imgproc.hpp>

#include "platform/core/Fatal.hpp"

namespace pellix::gpu {
namespace {

// Borrows the texture's memory without copying, so writes through the matrix land in the texture
// and the texture must outlive it.
cv::Mat view(Texture& t) { return cv::Mat(t.height(), t.width(), CV_8UC4, t.data(), t.bytesPerRow()); }

void checkSizes(const TexturePtr& source, const TexturePtr& destination) {
    if (!source || !destination) core::fatal("image kernel without a source or destination texture");
    if (source->width() != destination->width() || source->height() != destination->height())
        core::fatal("image kernel between textures of different sizes");
}

// The median needs an odd window: 4 becomes 5, 5 stays, and 0 or a negative becomes 1.
int odd(int side) { return std::max(1, side | 1); }

}  // namespace

void MedianKernel::encode(CommandBuffer& buffer, TexturePtr source, TexturePtr destination) const {
    checkSizes(source, destination);
    const int d = odd(diameter_);
    buffer.encodeKernel([source, destination, d] {
        const int r = d / 2;
        cv::Mat padded;
        // medianBlur repeats the edge by itself, so a zero border as wide as the window's radius
        // is added first and cut off afterwards.
        cv::copyMakeBorder(view(*source), padded, r, r, r, r, cv::BORDER_CONSTANT, cv::Scalar::all(0));
        cv::Mat filtered;
        cv::medianBlur(padded, filtered, d);
        filtered(cv::Rect(r, r, source->width(), source->height())).copyTo(view(*destination));
    });
}

void GaussianBlurKernel::encode(CommandBuffer& buffer, TexturePtr source, TexturePtr destination) const {
    checkSizes(source, destination);
    const double sigma = sigma_;
    buffer.encodeKernel([source, destination, sigma] {
        if (sigma <= 0) {
            // OpenCV cannot derive a window from a zero sigma, so this case is a plain copy.
            if (source != destination) view(*source).copyTo(view(*destination));
            return;
        }
        cv::Mat out = view(*destination);
        cv::GaussianBlur(view(*source), out, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
    });
}

void MorphologyKernel::encode(CommandBuffer& buffer, TexturePtr source, TexturePtr destination) const {
    checkSizes(source, destination);
    const Morphology kind = kind_;
    const cv::Mat kernel = cv::Mat::ones(std::max(1, height_), std::max(1, width_), CV_8U);
    buffer.encodeKernel([source, destination, kind, kernel] {
        cv::Mat out = view(*destination);
        // In place, the filter reads a copy rather than the memory it writes.
        const cv::Mat in = source == destination ? view(*source).clone() : view(*source);
        if (kind == Morphology::erode)
            cv::erode(in, out, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar::all(0));
        else
            cv::dilate(in, out, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    });
}

}  // namespace pellix::gpu
