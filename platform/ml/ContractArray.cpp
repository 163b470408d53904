/*
 * Turns a backend's map into the array that the contract describes. contractArray checks the map,
 * stretches it and the alpha over a square grid, creates the array and has one of two copiers fill
 * it row by row in parallel: integer labels for class maps, two float planes for a hair matte.
 */
#include "platform/ml/ContractArray.hpp"

#include <algorithm>
#include <cstring>
#include <opencv2/imgproc.hpp>

#include "platform/core/Parallel.hpp"

namespace pellix::ml {
namespace {

// Only the hair label gives way to background at transparent pixels, and only with clearHair set;
// other classes stay as they are.
void copyLabels(const cv::Mat& grid, const cv::Mat& transparent, bool clearHair, std::span<std::int32_t> out) {
    core::parallelFor(0, grid.rows, 64, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* labels = grid.ptr<std::int32_t>(y);
            const auto* clear = transparent.ptr<std::uint8_t>(y);
            std::int32_t* row = out.data() + std::size_t(y) * grid.cols;
            for (int x = 0; x < grid.cols; ++x)
                row[x] = clearHair && clear[x] && labels[x] == parsing::hair ? parsing::background : labels[x];
        }
    });
}

// The not-hair plane comes first and the hair plane follows it, so `out` needs twice grid.total()
// floats. A value of 0.3 gives 0.7 and 0.3; clamping first keeps both within 0 to 1.
void copyMatte(const cv::Mat& grid, const cv::Mat& transparent, std::span<float> out) {
    const std::size_t plane = grid.total();
    core::parallelFor(0, grid.rows, 64, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float* p = grid.ptr<float>(y);
            const auto* clear = transparent.ptr<std::uint8_t>(y);
            float* other = out.data() + std::size_t(y) * grid.cols;
            float* hair = other + plane;
            for (int x = 0; x < grid.cols; ++x) {
                const float v = clear[x] ? 0.0f : std::clamp(p[x], 0.0f, 1.0f);
                hair[x] = v;
                other[x] = 1.0f - v;
            }
        }
    });
}

}  // namespace

core::Result<OutputArray> contractArray(const cv::Mat& map, const cv::Mat& alpha, const ModelContract& contract) {
    const bool matte = contract.meaning == OutputMeaning::hairMatte;
    if (map.empty() || map.type() != (matte ? CV_32FC1 : CV_32SC1))
        return core::Error{"the backend gave no " + std::string(matte ? "probability" : "class") + " map"};
    const cv::Size grid(contract.side, contract.side);
    cv::Mat scaled, alphaOnGrid;
    // Class indices must not be blended: halfway between classes 1 and 3 would come out as class
    // 2, which neither neighbour holds.
    cv::resize(map, scaled, grid, 0, 0, matte ? cv::INTER_LINEAR : cv::INTER_NEAREST);
    cv::resize(alpha, alphaOnGrid, grid, 0, 0, cv::INTER_NEAREST);
    const cv::Mat transparent = alphaOnGrid == 0;

    auto array = OutputArray::create(contract.outputShape, contract.outputType);
    if (!array) return array;
    if (matte)
        copyMatte(scaled, transparent, array.value().elements<float>());
    else
        copyLabels(scaled, transparent, contract.meaning == OutputMeaning::faceParts,
                   array.value().elements<std::int32_t>());
    return array;
}

}  // namespace pellix::ml
