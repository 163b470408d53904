#include "foundation/ImageKernels.hpp"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "platform/core/Parallel.hpp"

namespace pellix {

void boxConvolve(const cv::Mat& source, cv::Mat& destination, int kernelSize) {
    destination.create(source.size(), source.type());
    // Row bands of one matrix: the filter reads the rows beyond a band from the whole matrix, so
    // the bands join without seams. Bands of at least twice the kernel keep the re-read rows few.
    // Its sums are whole numbers, so its pixels are the same wherever the bands are cut: one band
    // per worker reads the fewest rows again.
    const int workers = core::workerCount();
    const int grain = std::max((source.rows + workers - 1) / workers, 2 * kernelSize);
    core::parallelFor(0, source.rows, grain, [&](int y0, int y1) {
        cv::Mat band = destination.rowRange(y0, y1);
        cv::blur(source.rowRange(y0, y1), band, cv::Size(kernelSize, kernelSize), cv::Point(-1, -1),
                 cv::BORDER_REPLICATE);
    });
}

void matrixMultiply(const cv::Mat& source, cv::Mat& destination, const std::array<std::int16_t, 16>& matrix,
                    int divisor) {
    // OpenCV's transform computes destination channel j from row j.
    cv::Matx44f transposed;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) transposed(j, i) = static_cast<float>(matrix[4 * i + j]) / divisor;
    destination.create(source.size(), source.type());
    const int grain = std::max(1, 16384 / std::max(1, source.cols));
    core::parallelFor(0, source.rows, grain, [&](int y0, int y1) {
        cv::Mat band = destination.rowRange(y0, y1);
        cv::transform(source.rowRange(y0, y1), band, transposed);
    });
}

}  // namespace pellix
