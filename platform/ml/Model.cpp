/*
 * Gathers the backends that can serve a named model and turns the first answer that succeeds into
 * the contract's output array. Model::named sets up the classical backend, the learned one and, if
 * its files load, the user's network; predict then tries them in the order network, learned,
 * classical. Each is called through segment, so an exception moves on to the next backend just as
 * a returned error does.
 */
#include "platform/ml/Model.hpp"

#include "platform/core/Console.hpp"
#include "platform/ml/Backends.hpp"
#include "platform/ml/ContractArray.hpp"
#include "platform/ml/ModelFolder.hpp"
#include "platform/ml/OnnxBackend.hpp"

namespace pellix::ml {
namespace {

// OpenCV reports what it cannot do by throwing; here that becomes an error like any other.
core::Result<cv::Mat> segment(const SegmentationBackend& backend, const ModelInput& input) {
    try {
        return backend.segment(input);
    } catch (const std::exception& e) {
        return core::Error{std::string("segmentation failed: ") + e.what()};
    }
}

}  // namespace

core::Result<std::shared_ptr<Model>> Model::named(const std::string& name) {
    const ModelContract* contract = ModelContract::named(name);
    if (!contract) return core::Error{"unknown model: " + name};
    std::shared_ptr<Model> model(new Model(*contract, classicalBackend(contract->meaning)));
    // May be null, as may network_; predict skips a backend that is not there.
    model->learned_ = learnedBackend(contract->meaning, SkinHairNetwork::bundled());

    const auto folder = ModelFolder::path();
    const auto network = folder / (name + ".onnx"), sidecar = folder / (name + ".json");
    std::error_code ec;
    // Either file alone is enough to try loading, so a network without its sidecar, or a sidecar
    // without its network, is reported as a problem instead of being passed over silently.
    if (!std::filesystem::exists(network, ec) && !std::filesystem::exists(sidecar, ec)) return model;
    auto loaded = OnnxBackend::load(network, sidecar, *contract);
    if (loaded) {
        model->network_ = std::move(loaded).value();
    } else {
        model->networkProblem_ = loaded.error();
        core::log("Model " + name + ": " + loaded.error() + "; using the built-in backend");
    }
    return model;
}

Model::Model(const ModelContract& contract, std::unique_ptr<SegmentationBackend> classical)
    : contract_(contract), classical_(std::move(classical)) {}

core::Result<OutputArray> Model::predict(const img::Bitmap& picture, const std::vector<FaceHint>& faces,
                                         PictureMemo* memo, std::vector<std::int32_t> labelsRead) const {
    auto input = ModelInput::from(picture, faces);
    if (!input) return core::Error{input.error()};
    input.value().memo = memo;
    input.value().labelsRead = std::move(labelsRead);
    // A placeholder, overwritten by the first backend that runs.
    core::Result<cv::Mat> map = core::Error{""};
    for (const SegmentationBackend* backend : {network_.get(), learned_.get(), classical_.get()}) {
        if (!backend) continue;
        if (map = segment(*backend, *input); map) break;
        // The classical backend is the last resort: its failure goes to the caller as the result,
        // so only the earlier ones are logged.
        if (backend != classical_.get())
            core::log("Model " + contract_.name + ": " + map.error() + "; using the next backend");
    }
    if (!map) return core::Error{map.error()};
    return contractArray(*map, input->alphaAt({contract_.side, contract_.side}), contract_);
}

}  // namespace pellix::ml
