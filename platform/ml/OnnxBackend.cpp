/*
 * Joins a user's network to its sidecar: load checks that both exist and fit the contract, and
 * segment turns the picture into a blob, runs it and converts the output to the contract's kind of
 * map. The sidecar steers both conversions and names the input and output to use.
 */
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
    // Hair mattes need probabilities, the other contracts labels or logits. Labels for a hair
    // matte (true != false) and probabilities for a person model (false != true) are both refused.
    // This comes before the network is loaded, so a misfit costs little.
    if ((contract.meaning == OutputMeaning::hairMatte) != (sidecar->kind == OnnxOutputKind::probabilities))
        return core::Error{"model sidecar: output kind does not fit " + contract.name};
    auto loaded = OnnxNetwork::load(network);
    if (!loaded) return core::Error{loaded.error()};
    return std::unique_ptr<OnnxBackend>(
        new OnnxBackend(std::move(loaded).value(), std::move(sidecar).value(), contract.meaning));
}

OnnxBackend::OnnxBackend(std::unique_ptr<OnnxNetwork> network, OnnxSidecar sidecar, OutputMeaning meaning)
    : network_(std::move(network)), sidecar_(std::move(sidecar)), meaning_(meaning) {}

core::Result<cv::Mat> OnnxBackend::segment(const ModelInput& input) const {
    cv::Mat blob;
    // OnnxNetwork::run turns its own exceptions into errors, but building the blob happens outside
    // it and needs this guard.
    try {
        blob = onnxInput(input.premultiplied, sidecar_);
    } catch (const std::exception& e) {
        return core::Error{std::string("network run failed: ") + e.what()};
    }
    auto output = network_->run(blob, sidecar_.inputName, sidecar_.outputName);
    if (!output) return output;
    return onnxOutputMap(*output, sidecar_, meaning_);
}

}  // namespace pellix::ml
