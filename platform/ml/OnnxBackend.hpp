#pragma once
#include <filesystem>
#include <memory>

#include "platform/ml/ModelContract.hpp"
#include "platform/ml/OnnxNetwork.hpp"
#include "platform/ml/OnnxSidecar.hpp"
#include "platform/ml/SegmentationBackend.hpp"

namespace pellix::ml {

// A user-supplied ONNX network run by OpenCV DNN, fed and read as its sidecar says. The files
// come from outside the program: every problem with them is an error, never a crash.
class OnnxBackend final : public SegmentationBackend {
public:
    static core::Result<std::unique_ptr<OnnxBackend>> load(const std::filesystem::path& network,
                                                           const std::filesystem::path& sidecar,
                                                           const ModelContract& contract);

    core::Result<cv::Mat> segment(const ModelInput& input) const override;

private:
    OnnxBackend(std::unique_ptr<OnnxNetwork> network, OnnxSidecar sidecar, OutputMeaning meaning);

    std::unique_ptr<OnnxNetwork> network_;
    OnnxSidecar sidecar_;
    OutputMeaning meaning_;
};

}  // namespace pellix::ml
