#pragma once
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <opencv2/dnn.hpp>
#include <string>
#include <vector>

#include "platform/core/Result.hpp"

namespace pellix::ml {

// An ONNX network file run by OpenCV DNN. Network files come from outside the program: every
// problem with one is an error, never a crash.
class OnnxNetwork {
public:
    static core::Result<std::unique_ptr<OnnxNetwork>> load(const std::filesystem::path& file);

    // The output named (or the last one, for an empty name) for the input blob fed to the input
    // named (or the first one). Callers may run at once.
    core::Result<cv::Mat> run(const cv::Mat& blob, const std::string& inputName = {},
                              const std::string& outputName = {}) const;

private:
    // A network keeps its input and intermediate results, so each copy serves one run at a time.
    struct Copy {
        cv::dnn::Net net;
        bool busy = false;
    };
    // OpenCV shares a run's layers out over the cores poorly: two runs at once in two copies get
    // about a third more done than one after the other in one. More copies would only cost memory.
    static constexpr std::size_t kMostCopies = 2;

    OnnxNetwork(std::filesystem::path file, cv::dnn::Net net);

    // A copy no other run holds: a free one, a new one while there may be more, else the next freed.
    Copy& take() const;
    void giveBack(Copy& copy) const;

    const std::filesystem::path file_;
    mutable std::mutex mutex_;
    mutable std::condition_variable freed_;
    mutable std::vector<std::unique_ptr<Copy>> copies_;
    mutable std::size_t mostCopies_ = kMostCopies;
    mutable bool copying_ = false;
};

}  // namespace pellix::ml
