// Pellix from the command line: opens a portrait, finds its faces and builds their lip, teeth and
// hair masks, then shows the photo through the GPU with each mask tinted and writes what the GPU
// shows as a PNG. With --masks DIR it also writes every face's masks there as grey PNGs.
#include <cstdio>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <string>
#include <vector>

#include "face/MaskManager.hpp"
#include "face/OverlayDrawer.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Files.hpp"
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

// Writes each face's hair, beard, lip and teeth masks as grey PNGs ("face-1-hair.png", ...): the
// grey level is the mask's coverage, black where a mask is transparent. False when one fails.
bool writeMasks(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "pellix: cannot make the mask folder %s: %s\n", folder.c_str(), ec.message().c_str());
        return false;
    }
    const auto& faces = MaskManager::shared().faceDataArr;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const std::pair<const char*, std::shared_ptr<img::Image>> masks[] = {
            {"hair", faces[i]->mask_hair},          {"beard", faces[i]->mask_beard},
            {"lip-upper", faces[i]->mask_lip_up},   {"lip-lower", faces[i]->mask_lip_lower},
            {"teeth", faces[i]->mask_teeth},
        };
        for (const auto& [part, mask] : masks) {
            if (!mask) continue;
            cv::Mat grey;  // premultiplied white: any colour channel is the coverage
            cv::extractChannel(mask->uprightBitmap().mat(), grey, 2);
            std::vector<std::uint8_t> png;
            const auto path = folder / ("face-" + std::to_string(i + 1) + "-" + part + ".png");
            if (!cv::imencode(".png", grey, png) ||
                !core::writeFileAtomically(path, std::string(png.begin(), png.end()))) {
                std::fprintf(stderr, "pellix: cannot write %s\n", path.c_str());
                return false;
            }
        }
    }
    core::log("Pellix wrote the masks of " + std::to_string(faces.size()) + " face(s) to " +
              std::filesystem::absolute(folder).string());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::optional<std::filesystem::path> maskFolder;
    for (auto it = arguments.begin(); it != arguments.end();) {
        if (*it != "--masks") {
            ++it;
            continue;
        }
        if (std::next(it) == arguments.end()) {
            std::fprintf(stderr, "pellix: --masks needs a folder\n");
            return 2;
        }
        maskFolder = *std::next(it);
        it = arguments.erase(it, std::next(it, 2));
    }
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: pellix [--masks DIR] <portrait.png|jpg> <output.png>\n");
        return 2;
    }
    const std::filesystem::path input = arguments[0], output = arguments[1];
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
    if (maskFolder && !writeMasks(*maskFolder)) return 1;
    return 0;
}
