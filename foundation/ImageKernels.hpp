#pragma once
#include <array>
#include <cstdint>
#include <opencv2/core.hpp>

namespace pellix {

// Pixel kernels of the picture effects, over 8-bit BGRA matrices, on all cores.

// Box convolution of kernelSize × kernelSize pixels, the edge pixels extended outwards.
// `source` and `destination` are distinct matrices of the same size and type.
void boxConvolve(const cv::Mat& source, cv::Mat& destination, int kernelSize);

// Each pixel as a row vector of its four bytes in memory order (B, G, R, A) times the matrix
// (row i: source channel i, column j: destination channel j), divided by the divisor, rounded
// and clamped to a byte.
void matrixMultiply(const cv::Mat& source, cv::Mat& destination, const std::array<std::int16_t, 16>& matrix,
                    int divisor);

}  // namespace pellix
