#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <opencv2/core.hpp>

#include "platform/core/Result.hpp"
#include "platform/ml/OnnxNetwork.hpp"
#include "platform/ml/OnnxSidecar.hpp"

namespace pellix::ml {

// What the skin / clothes / hair network makes of a picture: one independent probability plane
// per class (CV_32FC1, 0…1), each over the whole picture stretched to the network's square input.
struct SkinHairPlanes {
    cv::Mat skin, clothes, hair;
};

// The learned skin / clothes / hair segmentation network shipped in resources/models (MIT
// licence, file beside it). It tells hair from skin on real photos far better than colour models
// do; beards and stubble are not hair to it.
class SkinHairNetwork {
public:
    static constexpr int kSide = 512;

    // The shipped network, loaded once per file; none when its file is missing or does not load,
    // which is said once on the console.
    static std::shared_ptr<const SkinHairNetwork> bundled();
    // The file bundled() loads: the one in the bundle unless another was chosen. Choosing a file
    // that does not exist runs without the network.
    static std::optional<std::filesystem::path> file();
    static void chooseFile(std::optional<std::filesystem::path> file);  // null: the bundle's again

    static core::Result<std::shared_ptr<const SkinHairNetwork>> load(const std::filesystem::path& file);

    // The planes of a straight BGR picture (CV_8UC3).
    core::Result<SkinHairPlanes> planes(const cv::Mat& bgr) const;

private:
    explicit SkinHairNetwork(std::unique_ptr<OnnxNetwork> network) : network_(std::move(network)) {}
    std::unique_ptr<OnnxNetwork> network_;
};

}  // namespace pellix::ml
