// Pellix from the command line: opens a portrait, finds its faces and builds their lip, teeth and
// hair masks, then shows the photo through the GPU with each mask tinted and writes what the GPU
// shows as a PNG.
#include <cstdio>
#include <filesystem>
#include <string>

#include "face/MaskManager.hpp"
#include "face/OverlayDrawer.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/image/PictureFitting.hpp"
#include "render/RenderingResources.hpp"
#include "render/TextureDrawShader_Metal.hpp"

namespace {
using namespace pellix;

// Builds every mask of every face, waiting on the main queue for their completions.
void buildMasks(const std::shared_ptr<img::Image>& photo) {
    auto& manager = MaskManager::shared();
    int pending = 0;
    for (const auto& face : manager.faceDataArr) {
        pending += 3;
        face->processLipMask(photo, [&] { --pending; });
        face->processTeethMask(photo, [&] { --pending; });
        face->processHairMask(photo, [&] { --pending; });
    }
    core::RunLoop::runUntil([&] { return pending == 0; }, 600);
}

// The photo with each mask tinted in its colour, drawn pass after pass on the GPU.
gpu::TexturePtr tintedPhoto(const std::shared_ptr<img::Image>& photo) {
    auto& resources = RenderingResources::shared();
    auto shown = resources.getTextureFrom(photo);
    auto next = resources.getTextureOf({double(shown->width()), double(shown->height())});
    for (const auto& face : MaskManager::shared().faceDataArr) {
        const std::pair<std::shared_ptr<img::Image>, std::array<float, 4>> masks[] = {
            {face->mask_hair, {0.2f, 0.85f, 0.3f, 0.45f}},
            {face->mask_lip_up, {0.95f, 0.1f, 0.35f, 0.6f}},
            {face->mask_lip_lower, {0.95f, 0.1f, 0.35f, 0.6f}},
            {face->mask_teeth, {0.2f, 0.8f, 1.0f, 0.6f}},
        };
        for (const auto& [mask, colour] : masks) {
            const auto maskTexture = resources.getTextureFrom(mask);
            if (!maskTexture) continue;
            OverlayDrawer(colour).draw(shown, maskTexture, next);
            std::swap(shown, next);
        }
    }
    return shown;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pellix <portrait.png|jpg> <output.png>\n");
        return 2;
    }
    const std::filesystem::path input = argv[1], output = argv[2];
    // Read as the editor takes a picked photo: fitted into the picker's longest side.
    auto picture = img::loadFitting(input, img::kPickedPictureLongestSide);
    if (!picture) {
        std::fprintf(stderr, "pellix: %s\n", picture.error().c_str());
        return 1;
    }
    auto& manager = MaskManager::shared();
    manager.image = *picture;
    manager.processImageWithCallback([] {});
    if (!manager.hasFaces()) core::log("No Face Detected");
    core::log("Pellix found " + std::to_string(manager.faceCount()) + " face(s) in " + input.string());
    buildMasks(*picture);

    const auto shown = RenderingResources::shared().imageFrom(tintedPhoto(*picture));
    if (auto written = shown->writePNG(output); !written) {
        std::fprintf(stderr, "pellix: %s\n", written.error().c_str());
        return 1;
    }
    core::log("Pellix wrote the portrait with its hair, lip and teeth masks tinted to " +
              std::filesystem::absolute(output).string());
    return 0;
}
