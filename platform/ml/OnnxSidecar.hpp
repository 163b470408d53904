#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <opencv2/core.hpp>
#include <string>
#include <string_view>

#include "platform/core/Result.hpp"

namespace pellix::ml {

// How to read a network's output.
enum class OnnxOutputKind {
    labels,         // one class index per pixel
    logits,         // one score plane per class; the index of the largest wins
    probabilities,  // planes of probabilities 0…1; `plane` is the hair
};

// The JSON file beside a user-supplied <name>.onnx, telling how to feed and read the network:
//   {"input":  {"name": "input", "width": 512, "height": 512, "layout": "NCHW" | "NHWC",
//               "mean": [r, g, b], "std": [r, g, b], "swapRB": true},
//    "output": {"name": "argmax_out", "kind": "labels" | "logits" | "probabilities", "plane": 1},
//    "classRemap": {"<network class>": <class of the model's contract>, ...}}
// Only input width and height and output kind are required (plane too for probabilities). Mean
// and std are in pixel units 0…255 and apply per channel after the optional swap from BGR to RGB;
// the network receives (pixel − mean) / std. Without names the network's first input and last
// output are used. With a remap table, classes not listed become background.
struct OnnxSidecar {
    enum class Layout { nchw, nhwc };

    std::string inputName;
    int width = 0, height = 0;
    Layout layout = Layout::nchw;
    cv::Scalar mean = cv::Scalar(0, 0, 0), std = cv::Scalar(1, 1, 1);
    bool swapRB = false;
    std::string outputName;
    OnnxOutputKind kind = OnnxOutputKind::labels;
    int plane = 0;
    std::map<std::int32_t, std::int32_t> classRemap;

    static core::Result<OnnxSidecar> parse(std::string_view text);
    static core::Result<OnnxSidecar> read(const std::filesystem::path& path);
};

}  // namespace pellix::ml
