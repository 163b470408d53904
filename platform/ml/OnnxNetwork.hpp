#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <opencv2/dnn.hpp>
#include <string>

#include "platform/core/Result.hpp"

namespace pellix::ml {

// An ONNX network file run by OpenCV DNN. Network files come from outside the program: every
// problem with one is an error, never a crash.
class OnnxNetwork {
public:
    static core::Result<std::unique_ptr<OnnxNetwork>> load(const std::filesystem::path& file);

    // The output named (or the last one, for an empty name) for the input blob fed to the input
    // named (or the first one).
    core::Result<cv::Mat> run(const cv::Mat& blob, const std::string& inputName = {},
                              const std::string& outputName = {}) const;

private:
    explicit OnnxNetwork(cv::dnn::Net net) : net_(std::move(net)) {}

    // A network keeps its input and intermediate results, so one run at a time.
    mutable std::mutex mutex_;
    mutable cv::dnn::Net net_;
};

}  // namespace pellix::ml
