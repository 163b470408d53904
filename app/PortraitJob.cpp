#include "app/PortraitJob.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <new>
#include <regex>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <utility>
#include <vector>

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
#include "platform/core/FreedMemory.hpp"
#include "platform/core/Threads.hpp"
#include "platform/image/PictureFitting.hpp"
#include "render/RenderingResources.hpp"

namespace pellix {
namespace portrait_job {

// Builds every mask of every face, waiting on the main queue for their completion.
void buildMasks(const std::shared_ptr<img::Image>& photo) {
    bool done = false;
    FaceData::processAllMasks(MaskManager::shared().faceDataArr, photo, [&] { done = true; });
    core::RunLoop::runUntil([&] { return done; }, 600);
}

// The photo with each mask tinted in its colour, drawn pass after pass on the GPU. The tint
// follows the mask's red channel and leaves the picture as it is where that is zero: a pass tints
// only inside the box of its mask's red and keeps the rest; a mask without red is no pass. The
// passes draw into two textures in turn; what one lacks of the other is the last pass's box.
gpu::TexturePtr tintedPhoto(const std::shared_ptr<img::Image>& photo) {
    auto& resources = RenderingResources::shared();
    auto shown = resources.getTextureFrom(photo);
    auto next = resources.getTextureOf({double(shown->width()), double(shown->height())});
    const cv::Rect whole(0, 0, shown->width(), shown->height());
    std::optional<gpu::Region> stale;  // where `next` is not `shown`; everywhere when none
    for (const auto& face : MaskManager::shared().faceDataArr) {
        struct Tint {
            FaceMaskPtr mask;
            std::array<float, 4> colour;
        };
        const Tint tints[] = {
            {face->mask_hair, {0.2f, 0.85f, 0.3f, 0.45f}},
            {face->mask_lip_up, {0.95f, 0.1f, 0.35f, 0.6f}},
            {face->mask_lip_lower, {0.95f, 0.1f, 0.35f, 0.6f}},
            {face->mask_teeth, {0.2f, 0.8f, 1.0f, 0.6f}},
        };
        for (const auto& [mask, colour] : tints) {
            if (!mask) continue;
            const cv::Rect red = mask->channelBox(2) & whole;
            if (red.empty()) continue;
            const auto maskTexture = textureOf(mask);
            if (!maskTexture) continue;
            auto buffer = resources.commandQueue->commandBuffer();
            const auto area =
                red == whole ? std::nullopt : std::optional(gpu::Region{red.x, red.y, red.width, red.height});
            if (area) {
                auto copy = buffer->blitCommandEncoder();
                if (stale) copy->copyFromTexture(shown, next, *stale);
                else copy->copyFromTexture(shown, next);
                copy->endEncoding();
            }
            OverlayDrawer(colour).draw(shown, maskTexture, next, buffer, area);
            buffer->commit();
            std::swap(shown, next);
            stale = area;
        }
    }
    return shown;
}

// The mask files' names: "face-<number>-<part>.png", the faces numbered from 1.
constexpr const char* maskParts[] = {"hair", "beard", "lip-upper", "lip-lower", "teeth"};

std::string maskFileName(std::size_t face, std::string_view part) {
    return "face-" + std::to_string(face + 1) + "-" + std::string(part) + ".png";
}

bool isMaskFileName(const std::string& name) {
    static const std::regex maskName("face-[0-9]+-(hair|beard|lip-upper|lip-lower|teeth)\\.png");
    return std::regex_match(name, maskName);
}

// Writes each face's hair, beard, lip and teeth masks into `outputs` as grey PNGs
// ("face-1-hair.png", ...): the grey level is the mask's coverage, black where a mask is
// transparent.
core::Result<bool> writeMasks(const std::filesystem::path& folder, core::StagedFiles& outputs) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return core::Error{"cannot make the mask folder " + folder.string() + ": " + ec.message()};
    const auto& faces = MaskManager::shared().faceDataArr;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const FaceMaskPtr masks[] = {faces[i]->mask_hair, faces[i]->mask_beard, faces[i]->mask_lip_up,
                                     faces[i]->mask_lip_lower, faces[i]->mask_teeth};
        static_assert(std::size(masks) == std::size(maskParts));
        for (std::size_t m = 0; m < std::size(masks); ++m) {
            const auto& mask = masks[m];
            if (!mask) continue;
            const cv::Mat grey = mask->channel(2);  // premultiplied white: any colour channel is the coverage
            std::vector<std::uint8_t> png;
            const auto path = folder / maskFileName(i, maskParts[m]);
            if (!cv::imencode(".png", grey, png)) return core::Error{"cannot encode " + path.string()};
            if (auto written = outputs.write(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
                !written)
                return written;
        }
    }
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
        core::log(core::LogLevel::info, "Pellix applied " + what);
    };

    // The skin mask is made off the main queue; the retouch is drawn once it is back.
    std::optional<bool> retouched;
    canvas->applyAutoRetouch([&](const img::ImagePtr& before) { retouched = before != nullptr; });
    core::RunLoop::runUntil([&] { return retouched.has_value(); }, 600);
    if (retouched.value_or(false)) apply("the automatic retouch");
    else core::log(core::LogLevel::warning, "Pellix could not retouch the skin of this photo");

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
        core::log(core::LogLevel::warning, "Pellix has no lookup filter to apply: " + lookup.error());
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

}  // namespace portrait_job

PortraitJob::PortraitJob(std::filesystem::path input, std::filesystem::path output,
                         std::optional<std::filesystem::path> maskFolder)
    : input_(std::move(input)), output_(std::move(output)), maskFolder_(std::move(maskFolder)) {}

std::filesystem::path PortraitJob::editedPath(const std::filesystem::path& output) {
    return output.parent_path() / (output.stem().string() + "-edited" + output.extension().string());
}

void PortraitJob::findFacesAndMasks(const img::ImagePtr& photo) {
    auto& manager = MaskManager::shared();
    manager.image = photo;
    manager.processImageWithCallback([] {});
    portrait_job::buildMasks(photo);
}

namespace portrait_job {

core::Result<bool> checkOutput(const std::filesystem::path& input, const std::filesystem::path& output) {
    if (const auto name = output.filename(); name.empty() || name == "." || name == "..")
        return core::Error{"the output " + output.string() + " names a folder: a picture needs a file name"};
    std::error_code ec;
    if (std::filesystem::equivalent(input, output, ec))
        return core::Error{"the output " + output.string() + " is the photo " + input.string() +
                           " itself: it would be overwritten"};
    if (auto writable = core::checkWritable(output); !writable) return core::Error{writable.error()};
    return true;
}

// The folders a job is about to make for its outputs, found before it makes any: when the job
// fails, what it wrote in them goes and so do they, and the disk is as the job found it.
class MadeFolders {
public:
    // Notes the folder and every folder above it that does not exist yet. A symbolic link is
    // something that exists, even when it leads nowhere.
    void note(const std::filesystem::path& folder) {
        std::error_code ec;
        for (auto f = folder; !f.empty() && !std::filesystem::exists(std::filesystem::symlink_status(f, ec));
             f = f.parent_path()) {
            made_.push_back(f);
            if (f == f.parent_path()) break;
        }
        // Deepest first, as they are removed; kept so, undoing needs no memory.
        std::stable_sort(made_.begin(), made_.end(),
                         [](const auto& a, const auto& b) { return a.native().size() > b.native().size(); });
    }
    // Removes the noted folders, deepest first, each only when it is empty.
    void undo() const {
        std::error_code ec;
        for (const auto& folder : made_) std::filesystem::remove(folder, ec);
    }

private:
    std::vector<std::filesystem::path> made_;
};

// What a running job has on disk, for the last resort below.
struct OnDisk {
    core::StagedFiles& outputs;
    const MadeFolders& made;
};
std::atomic<const OnDisk*> running{nullptr};

// Work that fails where nobody can hear of it (memory refused on a worker thread, where the
// exception ends the process) ends the job as a failed job ends: its files go, the reason is said
// and the status is 1. The first thread to fail ends it; any other waits for the end.
[[noreturn]] void endRunningJob() {
    static std::atomic<bool> ending{false};
    if (ending.exchange(true))
        for (;;) ::pause();
    try {
        if (const auto failure = std::current_exception()) std::rethrow_exception(failure);
        std::fputs("pellix: the job stopped on an error it cannot recover from\n", stderr);
    } catch (const std::bad_alloc&) {
        std::fputs("pellix: out of memory\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pellix: %s\n", e.what());
    } catch (...) {
        std::fputs("pellix: the job stopped on an error it cannot recover from\n", stderr);
    }
    if (const OnDisk* job = running.load()) {
        job->outputs.discard();
        job->made.undo();
    }
    std::fflush(stdout);
    std::_Exit(1);
}

// The last resort, for the job's time.
class LastResort {
public:
    explicit LastResort(const OnDisk& job) : previous_(std::set_terminate(endRunningJob)) { running = &job; }
    ~LastResort() {
        running = nullptr;
        std::set_terminate(previous_);
    }
    LastResort(const LastResort&) = delete;
    LastResort& operator=(const LastResort&) = delete;

private:
    std::terminate_handler previous_;
};

}  // namespace portrait_job

core::Result<bool> PortraitJob::checkOutputs() const {
    for (const auto& output : {output_, editedPath(output_)})
        if (auto checked = portrait_job::checkOutput(input_, output); !checked) return checked;
    if (!maskFolder_) return true;
    // The faces are not known yet: every mask file the folder holds may be written.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(*maskFolder_, ec), end; !ec && it != end; it.increment(ec))
        if (portrait_job::isMaskFileName(it->path().filename().string()))
            if (auto checked = portrait_job::checkOutput(input_, it->path()); !checked) return checked;
    return portrait_job::checkOutput(input_, *maskFolder_ / portrait_job::maskFileName(0, portrait_job::maskParts[0]));
}

void PortraitJob::removeStalePartials() const {
    std::vector<std::filesystem::path> removed;
    const auto add = [&](std::vector<std::filesystem::path> more) { removed.insert(removed.end(), more.begin(), more.end()); };
    for (const auto& output : {output_, editedPath(output_)})
        if (const auto target = core::writeTarget(output))
            add(core::removeStalePartials(target->parent_path(), [&](const std::string& name) {
                return name == target->filename().string();
            }));
    if (maskFolder_) add(core::removeStalePartials(*maskFolder_, portrait_job::isMaskFileName));
    for (const auto& file : removed) core::log("PortraitJob:: removed the stale " + file.string());
}

core::Result<bool> PortraitJob::run() const {
    portrait_job::MadeFolders made;
    made.note(output_.parent_path());
    if (maskFolder_) made.note(*maskFolder_);
    core::StagedFiles outputs;
    const portrait_job::OnDisk onDisk{outputs, made};
    const portrait_job::LastResort lastResort(onDisk);
    auto done = [&]() -> core::Result<bool> {
        if (auto checked = checkOutputs(); !checked) return checked;
        removeStalePartials();
        // Work that needs memory or a thread of its own the system refuses cannot go on; the job
        // ends as any failed job does, with nothing left of it.
        try {
            const auto picture = writeMaskedPhoto(outputs);
            if (!picture) return core::Error{picture.error()};
            if (auto edited = writeEditedPhoto(*picture, outputs); !edited) return edited;
        } catch (const core::ThreadNotStarted& e) {
            return core::Error{e.what()};
        } catch (const std::bad_alloc&) {
            return core::Error{"out of memory"};
        } catch (const cv::Exception& e) {
            // OpenCV's own word for memory refused; any other of its exceptions is a fault.
            if (e.code != cv::Error::StsNoMem) throw;
            return core::Error{"out of memory"};
        }
        return outputs.commit();
    }();
    if (!done) {
        outputs.discard();
        made.undo();
        return done;
    }
    const auto at = [](const std::filesystem::path& path) { return std::filesystem::absolute(path).string(); };
    core::log(core::LogLevel::info, "Pellix wrote the portrait with its hair, lip and teeth masks tinted to " + at(output_));
    if (maskFolder_)
        core::log(core::LogLevel::info, "Pellix wrote the masks of " + std::to_string(MaskManager::shared().faceCount()) +
                                            " face(s) to " + at(*maskFolder_));
    core::log(core::LogLevel::info, "Pellix wrote the portrait edited through the canvas to " + at(editedPath(output_)));
    return done;
}

core::Result<img::ImagePtr> PortraitJob::writeMaskedPhoto(core::StagedFiles& outputs) const {
    // Read as the editor takes a picked photo: fitted into the picker's longest side.
    auto picture = img::loadFitting(input_, img::kPickedPictureLongestSide);
    if (!picture) return core::Error{picture.error()};
    findFacesAndMasks(*picture);
    const auto& manager = MaskManager::shared();
    if (!manager.hasFaces()) core::log(core::LogLevel::info, "No Face Detected");
    core::log(core::LogLevel::info, "Pellix found " + std::to_string(manager.faceCount()) + " face(s) in " + input_.string());

    const auto shown = RenderingResources::shared().imageFrom(portrait_job::tintedPhoto(*picture));
    if (auto written = shown->writePNG(output_, outputs); !written) return core::Error{written.error()};
    if (maskFolder_)
        if (auto written = portrait_job::writeMasks(*maskFolder_, outputs); !written) return core::Error{written.error()};
    return *picture;
}

core::Result<bool> PortraitJob::writeEditedPhoto(const img::ImagePtr& picture, core::StagedFiles& outputs) const {
    // Every tool makes and drops photo-sized pictures; the job's peak (building the masks) is past.
    core::keepFreedMemory();
    const auto canvas = MetalCanvasView::make({{0, 0}, picture->size()});
    const auto edited = portrait_job::scriptedEdit(picture, canvas);
    if (!edited) return core::Error{"the canvas could not load the picture to edit"};
    return edited->writePNG(editedPath(output_), outputs);
}

}  // namespace pellix
