/*
 * Loads the segmentation network and turns a picture into bounded probability planes. bundled()
 * asks file() for the path, loads it through load() and remembers the outcome by path; planes()
 * then resizes, normalises, runs the network and checks its output. networkMutex guards both the
 * chosen file and the table of loaded networks.
 */
#include "platform/ml/SkinHairNetwork.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <opencv2/imgproc.hpp>

#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "platform/ml/OnnxTensors.hpp"

namespace pellix::ml {
namespace {

constexpr const char* kBundledName = "models/skin-clothes-hair-pan.onnx";
enum Plane { skinPlane = 0, clothesPlane = 1, hairPlane = 2 };

// RGB scaled to 0…1 and normalised with the mean and deviation of the pictures it was trained on.
OnnxSidecar feeding() {
    OnnxSidecar sidecar;
    sidecar.width = sidecar.height = SkinHairNetwork::kSide;
    sidecar.swapRB = true;
    // The factor 255 moves the statistics to the 8-bit scale: a red of 255 becomes (255 - 123.675)
    // / 58.395, about 2.25, the same as (1 - 0.485) / 0.229.
    sidecar.mean = cv::Scalar(0.485, 0.456, 0.406) * 255;
    sidecar.std = cv::Scalar(0.229, 0.224, 0.225) * 255;
    return sidecar;
}

std::mutex networkMutex;
std::optional<std::filesystem::path> chosenFile;
// Each file is loaded (or found wanting) once.
std::map<std::filesystem::path, std::shared_ptr<const SkinHairNetwork>> loaded;

}  // namespace

std::optional<std::filesystem::path> SkinHairNetwork::file() {
    {
        std::lock_guard lock(networkMutex);
        if (chosenFile) return chosenFile;
    }
    return core::Bundle::path(kBundledName);
}

void SkinHairNetwork::chooseFile(std::optional<std::filesystem::path> file) {
    std::lock_guard lock(networkMutex);
    chosenFile = std::move(file);
}

std::shared_ptr<const SkinHairNetwork> SkinHairNetwork::bundled() {
    // file() takes networkMutex itself, and the mutex is not recursive, so this call must come
    // before the lock below.
    const auto path = file();
    // Held through the load, so that two first callers do not both load the file; the second waits
    // and finds the entry.
    std::lock_guard lock(networkMutex);
    const std::filesystem::path key = path.value_or(kBundledName);
    if (const auto found = loaded.find(key); found != loaded.end()) return found->second;
    std::shared_ptr<const SkinHairNetwork> network;
    if (!path) {
        core::log(core::LogLevel::warning, std::string("The skin and hair network ") + kBundledName +
                  " is not installed; hair is found by colour instead");
    } else if (auto made = load(*path); !made) {
        core::log(core::LogLevel::warning, "The skin and hair network does not load (" + made.error() + "); hair is found by colour instead");
    } else {
        network = *made;
    }
    // A null is stored too: a failed path is neither tried nor warned about again, even if its
    // file appears later. chooseFile leaves this table alone, so going back to an earlier file
    // finds its network still loaded.
    loaded[key] = network;
    return network;
}

core::Result<std::shared_ptr<const SkinHairNetwork>> SkinHairNetwork::load(const std::filesystem::path& file) {
    auto network = OnnxNetwork::load(file);
    if (!network) return core::Error{network.error()};
    // The constructor is private, which rules out make_shared.
    return std::shared_ptr<const SkinHairNetwork>(new SkinHairNetwork(std::move(network).value()));
}

core::Result<SkinHairPlanes> SkinHairNetwork::planes(const cv::Mat& bgr) const {
    if (bgr.empty() || bgr.type() != CV_8UC3) return core::Error{"the network takes a colour picture"};
    cv::Mat square, bgra;
    // Proportions are not kept: a 1024 by 512 picture is halved in width only, and the planes come
    // back in that stretched square.
    cv::resize(bgr, square, {kSide, kSide}, 0, 0,
               bgr.cols > kSide || bgr.rows > kSide ? cv::INTER_AREA : cv::INTER_LINEAR);
    cv::cvtColor(square, bgra, cv::COLOR_BGR2BGRA);
    auto output = network_->run(onnxInput(bgra, feeding()));
    if (!output) return core::Error{output.error()};
    const cv::Mat& out = *output;
    // Must precede the plane reads below, which walk a raw pointer over kSide * kSide floats of
    // each channel.
    if (out.dims != 4 || out.size[0] != 1 || out.size[1] != 3 || out.size[2] != kSide || out.size[3] != kSide)
        return core::Error{"the skin and hair network gave an output of an unexpected shape"};
    // Each probability within 0…1, a NaN taken as 0: one pass per plane.
    auto plane = [&](int k) {
        const float* p = out.ptr<float>(0, k);
        cv::Mat bounded(kSide, kSide, CV_32F);
        float* b = bounded.ptr<float>();
        // NaN is tested first because clamp would pass it through. Writing to a new matrix also
        // leaves the planes independent of the output's memory.
        for (int i = 0; i < kSide * kSide; ++i) b[i] = std::isnan(p[i]) ? 0.0f : std::clamp(p[i], 0.0f, 1.0f);
        return bounded;
    };
    return SkinHairPlanes{plane(skinPlane), plane(clothesPlane), plane(hairPlane)};
}

}  // namespace pellix::ml
