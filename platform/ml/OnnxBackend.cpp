#include "platform/ml/OnnxBackend.hpp"

#include "platform/ml/OnnxTensors.hpp"

namespace pellix::ml {

core::Result<std::unique_ptr<OnnxBackend>> OnnxBackend::load(const std::filesystem::path& network,
                                                             const std::filesystem::path& sidecarPath,
                                                             const ModelContract& contract) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(network, ec)) return core::Error{"model file not found: " + network.string()};
    auto sidecar = OnnxSidecar::read(sidecarPath);
    if (!sidecar) return core::Error{sidecar.error()};
    if ((contract.meaning == OutputMeaning::hairMatte) != (sidecar->kind == OnnxOutputKind::probabilities))
        return core::Error{"model sidecar: output kind does not fit " + contract.name};
    try {
        cv::dnn::Net net = cv::dnn::readNetFromONNX(network.string());
        if (net.empty()) return core::Error{"model file holds no network: " + network.string()};
        return std::unique_ptr<OnnxBackend>(
            new OnnxBackend(std::move(net), std::move(sidecar).value(), contract.meaning));
    } catch (const std::exception& e) {
        return core::Error{"model file unreadable: " + network.string() + ": " + e.what()};
    }
}

OnnxBackend::OnnxBackend(cv::dnn::Net net, OnnxSidecar sidecar, OutputMeaning meaning)
    : sidecar_(std::move(sidecar)), meaning_(meaning), net_(std::move(net)) {}

core::Result<cv::Mat> OnnxBackend::segment(const ModelInput& input) const {
    cv::Mat output;
    try {
        const cv::Mat blob = onnxInput(input.premultiplied, sidecar_);
        std::lock_guard lock(mutex_);
        net_.setInput(blob, sidecar_.inputName);
        output = sidecar_.outputName.empty() ? net_.forward() : net_.forward(sidecar_.outputName);
    } catch (const std::exception& e) {
        return core::Error{std::string("network run failed: ") + e.what()};
    }
    return onnxOutputMap(output, sidecar_, meaning_);
}

}  // namespace pellix::ml
