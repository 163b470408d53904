#include "platform/ml/OnnxNetwork.hpp"

namespace pellix::ml {

core::Result<std::unique_ptr<OnnxNetwork>> OnnxNetwork::load(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return core::Error{"model file not found: " + file.string()};
    try {
        cv::dnn::Net net = cv::dnn::readNetFromONNX(file.string());
        if (net.empty()) return core::Error{"model file holds no network: " + file.string()};
        return std::unique_ptr<OnnxNetwork>(new OnnxNetwork(std::move(net)));
    } catch (const std::exception& e) {
        return core::Error{"model file unreadable: " + file.string() + ": " + e.what()};
    }
}

core::Result<cv::Mat> OnnxNetwork::run(const cv::Mat& blob, const std::string& inputName,
                                       const std::string& outputName) const {
    try {
        std::lock_guard lock(mutex_);
        net_.setInput(blob, inputName);
        // Copied: the network's output lives in buffers that the next run reuses.
        return (outputName.empty() ? net_.forward() : net_.forward(outputName)).clone();
    } catch (const std::exception& e) {
        return core::Error{std::string("network run failed: ") + e.what()};
    }
}

}  // namespace pellix::ml
