/*
 * Turns a picture into the float tensor a network reads, and the network's raw output into a map
 * of classes or probabilities, both as the sidecar directs. The two directions share no state. On
 * the way back the output is flattened to one float row; labels and logits then become class
 * indices and pass through the remap table and the class bound, while probabilities are cut out as
 * a single plane and clamped.
 */
#include "platform/ml/OnnxTensors.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <opencv2/imgproc.hpp>
#include <string>

#include "platform/core/Parallel.hpp"

namespace pellix::ml {
namespace {

std::string shapeText(const cv::Mat& m) {
    std::string s = "[";
    for (int i = 0; i < m.dims; ++i) s += (i ? ", " : "") + std::to_string(m.size[i]);
    return s + "]";
}

std::int32_t largestClass(OutputMeaning meaning) { return meaning == OutputMeaning::faceParts ? 18 : 255; }

// Class indices from planes: the single plane rounded, or the index of the largest plane.
cv::Mat classIndices(const cv::Mat& planes, int count, int rows, int cols, bool argmax) {
    cv::Mat labels(rows, cols, CV_32S);
    const float* base = planes.ptr<float>();
    const std::size_t plane = std::size_t(rows) * cols;
    core::parallelFor(0, rows, 32, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto* out = labels.ptr<std::int32_t>(y);
            for (int x = 0; x < cols; ++x) {
                const float* v = base + std::size_t(y) * cols + x;
                if (!argmax) {
                    // Clamped before rounding so that the cast stays in range: 3e9 becomes
                    // 1000000. Values that are not finite become −1, which ends as background
                    // unless the remap table lists it.
                    out[x] = std::isfinite(*v) ? std::int32_t(std::lround(std::clamp(*v, -1.0f, 1e6f))) : -1;
                    continue;
                }
                int best = 0;
                // The comparison is strict, so a tie goes to the lower class index.
                for (int c = 1; c < count; ++c)
                    if (v[c * plane] > v[best * plane]) best = c;
                out[x] = best;
            }
        }
    });
    return labels;
}

void remapAndBound(cv::Mat& labels, const OnnxSidecar& sidecar, OutputMeaning meaning) {
    const std::int32_t largest = largestClass(meaning);
    labels.forEach<std::int32_t>([&](std::int32_t& label, const int*) {
        if (!sidecar.classRemap.empty()) {
            // The table is applied before the bound, so the bound tests the model's classes, not
            // the network's: for face parts, 300 remapped to 17 is kept, while 300 without a table
            // becomes 0.
            const auto found = sidecar.classRemap.find(label);
            label = found == sidecar.classRemap.end() ? 0 : found->second;
        }
        if (label < 0 || label > largest) label = 0;
    });
}

}  // namespace

cv::Mat onnxInput(const cv::Mat& premultipliedBGRA, const OnnxSidecar& sidecar) {
    const int width = sidecar.width, height = sidecar.height;
    // A picture already at the network's size is read as it is; another is stretched to it first.
    cv::Mat pixels = premultipliedBGRA;
    std::array<int, 3> order{0, 1, 2};  // the channels of `pixels` the network's three inputs take
    if (pixels.size() == cv::Size(width, height)) {
        // Only pixels read in place are swapped here; cvtColor below has already reordered the
        // resized ones, and a second swap would undo that.
        if (sidecar.swapRB) order = {2, 1, 0};
    } else {
        cv::Mat colour;
        cv::cvtColor(premultipliedBGRA, colour, sidecar.swapRB ? cv::COLOR_BGRA2RGB : cv::COLOR_BGRA2BGR);
        cv::resize(colour, pixels, {width, height}, 0, 0, cv::INTER_LINEAR);
    }
    // (c − mean) / std as a float difference scaled by the reciprocal in double: OpenCV's subtract
    // and divide by a scalar, one pass instead of five, to the same numbers.
    std::array<float, 3> mean;
    std::array<double, 3> scale;
    for (int k = 0; k < 3; ++k) mean[k] = float(sidecar.mean[k]), scale[k] = 1.0 / sidecar.std[k];
    const bool planar = sidecar.layout == OnnxSidecar::Layout::nchw;
    const int planarDims[] = {1, 3, height, width}, interleavedDims[] = {1, height, width, 3};
    cv::Mat blob(4, planar ? planarDims : interleavedDims, CV_32F);
    float* out = blob.ptr<float>();
    const std::size_t plane = std::size_t(width) * height;
    // Four when the picture is read in place, three after the resize; stepping by it passes over
    // alpha.
    const int channels = pixels.channels();
    core::parallelFor(0, height, 64, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* in = pixels.ptr<std::uint8_t>(y);
            for (int x = 0; x < width; ++x, in += channels) {
                // At width and height 512, pixel (2, 1) has index 514: its channel 1 goes to
                // 262144 + 514 when planar, to 3 · 514 + 1 when interleaved.
                const std::size_t at = std::size_t(y) * width + x;
                for (int k = 0; k < 3; ++k) {
                    const float value = float(double(float(in[order[k]]) - mean[k]) * scale[k]);
                    (planar ? out[k * plane + at] : out[3 * at + k]) = value;
                }
            }
        }
    });
    return blob;
}

core::Result<cv::Mat> onnxOutputMap(const cv::Mat& output, const OnnxSidecar& sidecar, OutputMeaning meaning) {
    // A non-empty output keeps the division for the plane count from dividing by zero, and the
    // upper limit lets the flattened row's columns be counted in int.
    if (output.dims < 2 || output.empty() || output.total() > std::size_t(std::numeric_limits<int>::max()))
        return core::Error{"unexpected network output " + shapeText(output)};
    const int rows = output.size[output.dims - 2], cols = output.size[output.dims - 1];
    // All leading dimensions multiply into the planes: [1, 19, 512, 512] gives 19, [512, 512]
    // gives 1.
    const int count = int(output.total() / (std::size_t(rows) * cols));

    cv::Mat planes;
    // The conversion writes to a matrix of its own, so patching NaNs later leaves the caller's
    // output unchanged.
    output.reshape(1, 1).convertTo(planes, CV_32F);
    switch (sidecar.kind) {
        case OnnxOutputKind::labels:
        case OnnxOutputKind::logits: {
            const bool argmax = sidecar.kind == OnnxOutputKind::logits;
            if (argmax ? count < 2 : count != 1)
                return core::Error{"network output " + shapeText(output) + " does not hold " +
                                   (argmax ? "score planes" : "one plane of labels")};
            cv::Mat labels = classIndices(planes, count, rows, cols, argmax);
            remapAndBound(labels, sidecar, meaning);
            return labels;
        }
        case OnnxOutputKind::probabilities: {
            if (sidecar.plane >= count)
                return core::Error{"network output " + shapeText(output) + " has no plane " +
                                   std::to_string(sidecar.plane)};
            // With planes of 4 × 4, plane 1 is columns 16 to 31 of the flat row, viewed again as 4
            // rows.
            cv::Mat p = planes
                            .colRange(int(std::size_t(sidecar.plane) * rows * cols),
                                      int(std::size_t(sidecar.plane + 1) * rows * cols))
                            .reshape(1, rows);
            cv::patchNaNs(p, 0);
            cv::Mat bounded = cv::max(p, 0.0);
            bounded = cv::min(bounded, 1.0);
            return bounded;
        }
    }
    return core::Error{"unknown output kind"};
}

}  // namespace pellix::ml
