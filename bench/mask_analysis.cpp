// The whole analysis of one face on a 2048 × 1536 photo (detection, landmarks, lip, teeth and hair
// masks) against dlib's detector alone on the full-size photo.
#include "bench/BenchSupport.hpp"
#include "bench/PortraitPhoto.hpp"
#include "face/MaskManager.hpp"
#include "platform/core/DispatchQueue.hpp"

namespace {
using namespace pellix;

void analyse() {
    static const auto photo = img::Image::make(bench::portraitPhoto());
    auto& manager = MaskManager::shared();
    manager.image = photo;
    manager.processImageWithCallback([] {});
    const auto face = manager.faceData(0);
    if (!face) core::fatal("mask analysis bench: the portrait's face is not found");
    int done = 0;
    face->processLipMask(photo, [&] { ++done; });
    face->processTeethMask(photo, [&] { ++done; });
    face->processHairMask(photo, [&] { ++done; });
    core::RunLoop::runUntil([&] { return done == 3; }, 600);
}

bench::Registrar maskAnalysis{{"mask_analysis", 2.0, analyse, bench::detectWithDlibAtFullSize}};
}  // namespace
