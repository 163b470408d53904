// Pellix from the command line: opens a portrait, finds its faces and builds their lip, teeth and
// hair masks, then shows the photo through the GPU with each mask tinted and writes what the GPU
// shows as a PNG. Then it edits the photo through the editing canvas as a user would and writes
// the result next to it. With --masks DIR it also writes every face's masks there as grey PNGs.
// `pellix edit PHOTO` opens the editing screen on the photo in a window instead.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/EditorRouteInfo.hpp"
#include "app/EditorWindow.hpp"
#include "canvas/MetalCanvasView.hpp"
#include "canvas/ScriptedCanvasHost.hpp"
#include "canvas/ScriptedLooks.hpp"
#include "canvas/SliderNotifications.hpp"
#include "face/MaskManager.hpp"
#include "face/OverlayDrawer.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Files.hpp"
#include "platform/host/SdlHost.hpp"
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

// A short edit of the photo through the canvas, each tool applied as the editor applies it: the
// automatic retouch, a lip colour and a hair colour on every face, a lookup filter at half intensity and one step of
// the eye size on the first face. Says on the console what it did; none without a picture.
img::ImagePtr scriptedEdit(const img::ImagePtr& photo, const std::shared_ptr<MetalCanvasView>& canvas) {
    auto host = std::make_shared<ScriptedCanvasHost>();
    canvas->image = photo;
    canvas->canvasViewDelegate = host;
    canvas->layoutIfNeeded();  // loads the picture
    if (!canvas->hasPicture()) return nullptr;
    const auto apply = [&](const std::string& what) {
        core::RunLoop::runUntilIdle();  // the tool's undo step, which applying needs
        canvas->applyChanges();
        canvas->updateImage(canvas->currentImage(), std::nullopt);
        core::log("Pellix applied " + what);
    };

    // The skin mask is made off the main queue; the retouch is drawn once it is back.
    std::optional<bool> retouched;
    canvas->applyAutoRetouch([&](const img::ImagePtr& before) { retouched = before != nullptr; });
    core::RunLoop::runUntil([&] { return retouched.has_value(); }, 600);
    if (retouched.value_or(false)) apply("the automatic retouch");
    else core::log("Pellix could not retouch the skin of this photo");

    const auto lip = scriptedLipColour();
    const auto hair = scriptedHairColour();
    for (int face = 0; face < canvas->faceCount(); ++face) {
        canvas->selectFace(face, false);
        canvas->activateLipRecolor(lip);
        apply("a lip colour to face " + std::to_string(face + 1));
        canvas->selectFace(face, false);
        canvas->activateHairRecolor(hair);
        apply("a hair colour to face " + std::to_string(face + 1));
    }

    const auto lookupFile = core::Bundle::path("content/server/Filters/01.Basic/lookup03.png");
    const auto lookup = lookupFile ? img::Image::load(*lookupFile) : core::Result<img::ImagePtr>(core::Error{"not found"});
    if (lookup) {
        canvas->applyLookupFilter(*lookup, Tune::createTune(0.5f, 0, 1));
        apply("a lookup filter at half intensity");
    } else {
        core::log("Pellix has no lookup filter to apply: " + lookup.error());
    }

    if (canvas->faceCount() > 0) {
        canvas->selectFace(0, false);
        canvas->activateEyesBlend(EyesBlendFeature::size, Tune::createTuneForFace1(0, -1, 1, 0, -100, 100));
        auto& centre = core::NotificationCenter::defaultCenter();
        centre.post(kMenuBarSliderDidBeginSliding);
        canvas->setSliderValue(0.5);
        centre.post(kMenuBarSliderDidEndSliding);
        apply("one step of the eye size to face 1");
    }
    return canvas->currentImage();
}

// The edited picture's file: the output's name with "-edited", in the output's folder.
std::filesystem::path editedPath(const std::filesystem::path& output) {
    return output.parent_path() / (output.stem().string() + "-edited" + output.extension().string());
}

// The editing screen on the photo in a phone-sized window, with a new project in the store; the
// mouse is the finger. Back (or closing the window) ends it.
int editInWindow(const std::filesystem::path& file) {
    auto photo = EditorWindow::loadPhoto(file);
    if (!photo) {
        std::fprintf(stderr, "pellix: %s\n", photo.error().c_str());
        return 1;
    }
    host::SdlHost window(ui::DeviceProfile::phone());
    if (auto opened = window.open("Pellix"); !opened) {
        std::fprintf(stderr, "pellix: cannot open a window: %s\n", opened.error().c_str());
        return 1;
    }
    auto screen = EditorWindow::open(window.window(), *photo);
    if (!screen) {
        std::fprintf(stderr, "pellix: %s\n", screen.error().c_str());
        return 1;
    }
    BackRouter::setHomeHandler([] {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    window.run();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments[0] == "edit") {
        if (arguments.size() != 2) {
            std::fprintf(stderr, "usage: pellix edit <photo.png|jpg>\n");
            return 2;
        }
        return editInWindow(arguments[1]);
    }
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
        std::fprintf(stderr, "usage: pellix [--masks DIR] <portrait.png|jpg> <output.png>\n"
                             "       pellix edit <photo.png|jpg>\n");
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

    const auto canvas = MetalCanvasView::make({{0, 0}, (*picture)->size()});
    const auto edited = scriptedEdit(*picture, canvas);
    const auto editedFile = editedPath(output);
    if (!edited) {
        std::fprintf(stderr, "pellix: the canvas could not load the picture to edit\n");
        return 1;
    }
    if (auto written = edited->writePNG(editedFile); !written) {
        std::fprintf(stderr, "pellix: %s\n", written.error().c_str());
        return 1;
    }
    core::log("Pellix wrote the portrait edited through the canvas to " + std::filesystem::absolute(editedFile).string());
    return 0;
}
