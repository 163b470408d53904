#include "face/FaceData.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "face/ColorDifference_Metal.hpp"
#include "face/MaskManager.hpp"
#include "face/ModelManager.hpp"
#include "foundation/ImageHelpers.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Parallel.hpp"
#include "render/RenderingResources.hpp"

namespace pellix {
namespace {

// The crop covers whole pixels: the box it was cut from, widened to the pixel grid. Masks are
// placed back exactly where their crop came from.
core::Rect2D pixelRect(const core::Rect2D& box, const img::Image& crop) {
    return {{std::floor(box.minX()), std::floor(box.minY())}, crop.size()};
}

RenderingResources& gpuResources() { return RenderingResources::shared(); }

gpu::TexturePtr sameSizeTexture(const gpu::TexturePtr& like) {
    return gpuResources().getTextureOf({double(like->width()), double(like->height())});
}

// A mask made over the crop of `box` (whole pixels), as a mask of the photo of `size`: taken from
// the crop's pixels when the mask has exactly the crop's pixels, else drawn over the box at the
// photo's size first.
FaceMaskPtr photoMask(const gpu::TexturePtr& cropSized, const core::Rect2D& box, core::Size2D size) {
    if (!cropSized) return nullptr;
    const cv::Rect pixels(int(box.minX()), int(box.minY()), int(box.width()), int(box.height()));
    if (cv::Rect2d(pixels) == cv::Rect2d(box.minX(), box.minY(), box.width(), box.height()) &&
        pixels.size() == cv::Size(cropSized->width(), cropSized->height()))
        if (auto mask = FaceMask::fromTexturePart(cropSized, pixels.tl(), {int(size.width), int(size.height)})) return mask;
    return FaceMask::fromTexture(MaskManager::shared().fullSizeMaskTexture(cropSized, box, size));
}

// Runs `encode` on a new command buffer of the shared queue and commits it without waiting.
template <class Encode>
void commitKernel(Encode encode) {
    auto buffer = gpuResources().commandQueue->commandBuffer();
    encode(*buffer);
    buffer->commit();
}

}  // namespace

FaceData::FaceData(FaceLandMarkPtr landmark) : landmark(std::move(landmark)) {}

core::DispatchQueue& FaceData::maskProcessingQueue() {
    return core::DispatchQueue::named("com.veltoglimora.maskProcessingQueue");
}

std::optional<core::Rect2D> FaceData::boundingBox(OutputType type) const {
    switch (type) {
        case OutputType::teeth: return teethbox;
        case OutputType::lipUpper:
        case OutputType::lipLower: return lipbox;
        case OutputType::hair:
        case OutputType::beardWithMatting:
        case OutputType::hairWithMatting: return hairbox;
        default: return std::nullopt;
    }
}

int FaceData::kernelSize(int width, int height, double factor) {
    int side = static_cast<int>(std::max(width, height) * factor);
    if (side < 3) side = 3;
    if (side % 2 == 0) ++side;
    return side;
}

gpu::TexturePtr FaceData::applyMedian(const gpu::TexturePtr& texture) {
    auto result = sameSizeTexture(texture);
    const int diameter = kernelSize(texture->width(), texture->height(), 0.005);
    commitKernel([&](gpu::CommandBuffer& b) { gpu::MedianKernel(diameter).encode(b, texture, result); });
    return result;
}

void FaceData::applyGaussianBlur(const gpu::TexturePtr& texture) {
    // At least 0.6 of a photo pixel (the texture's pixels are the crop's, the photo's own): a
    // narrower edge keeps the pixel steps of the mask's outline sharp, and the lips of a small face
    // show them under a colour when the picture is zoomed.
    const float sigma = std::max(static_cast<float>(std::max(texture->width(), texture->height())) * 0.003f, 0.6f);
    core::log("sigma >> " + std::to_string(sigma));
    commitKernel([&](gpu::CommandBuffer& b) { gpu::GaussianBlurKernel(sigma).encodeInPlace(b, texture); });
}

gpu::TexturePtr FaceData::applyMorphology(const gpu::TexturePtr& texture, const std::string& label,
                                          gpu::Morphology filter, double factor) {
    auto result = sameSizeTexture(texture);
    const int side = kernelSize(texture->width(), texture->height(), factor);
    core::log(label + std::to_string(side));
    commitKernel([&](gpu::CommandBuffer& b) { gpu::MorphologyKernel(filter, side, side).encode(b, texture, result); });
    return result;
}

void FaceData::build(Work work, std::function<void()> completion, bool withOthers) {
    if (!landmark) {
        if (completion) completion();
        return;
    }
    Faces faces{*landmark, withOthers ? otherFacesOfThePhoto() : std::vector<FaceLandMark>{}};
    maskProcessingQueue().async([self = shared_from_this(), faces = std::move(faces), work = std::move(work),
                                 completion = std::move(completion)] {
        Publish publish = work(faces);
        core::DispatchQueue::main().async([self, publish = std::move(publish), completion] {
            if (publish) publish(*self);
            if (completion) completion();
        });
    });
}

std::vector<FaceLandMark> FaceData::otherFacesOfThePhoto() const {
    // The mask manager's faces were found in the photo this record's face comes from only when
    // the record's face is among them.
    const auto& all = MaskManager::shared().landmarkList;
    std::vector<FaceLandMark> others;
    if (std::find(all.begin(), all.end(), landmark) == all.end()) return others;
    for (const FaceLandMarkPtr& face : all)
        if (face && face != landmark) others.push_back(*face);
    return others;
}

void FaceData::processLipMask(std::shared_ptr<img::Image> image, std::function<void()> completion) {
    build([image](const Faces& faces) { return image ? buildLips(*image, faces.face, ModelManager::shared()) : Publish(); },
          std::move(completion));
}

void FaceData::processHairMask(std::shared_ptr<img::Image> image, std::function<void()> completion) {
    build([image](const Faces& faces) { return image ? buildHair(image, faces, ModelManager::shared()) : Publish(); },
          std::move(completion), true);
}

void FaceData::processTeethMask(std::shared_ptr<img::Image> image, std::function<void()> completion) {
    build([image](const Faces& faces) { return image ? buildTeeth(*image, faces.face, ModelManager::shared()) : Publish(); },
          std::move(completion));
}

void FaceData::processAllMasks(const std::vector<std::shared_ptr<FaceData>>& records, std::shared_ptr<img::Image> image,
                               std::function<void()> completion) {
    struct FaceBuild {
        std::shared_ptr<FaceData> record;
        Faces faces;
        std::vector<Publish> made;
    };
    std::vector<FaceBuild> builds;
    for (const auto& record : records)
        if (record && record->landmark) builds.push_back({record, {*record->landmark, record->otherFacesOfThePhoto()}, {}});
    maskProcessingQueue().async([builds = std::move(builds), image = std::move(image),
                                 completion = std::move(completion)]() mutable {
        if (image) {
            // Every face's hair first, the longest builds, then every face's lips and teeth, the
            // short ones, which fill in while the last hair builds finish. Each worker takes the
            // next build not yet taken, with a runner of its own; the work inside a build then
            // stays on its worker.
            for (FaceBuild& b : builds) b.made.resize(3);
            const std::size_t tasks = 2 * builds.size();
            const auto build = [&](std::size_t task, ModelManager& runner) {
                FaceBuild& b = builds[task % builds.size()];
                if (task < builds.size()) {
                    b.made[2] = buildHair(image, b.faces, runner);
                } else {
                    b.made[0] = buildLips(*image, b.faces.face, runner);
                    b.made[1] = buildTeeth(*image, b.faces.face, runner);
                }
            };
            std::atomic<std::size_t> next = 0;
            const int workers = static_cast<int>(std::min<std::size_t>(core::workerCount(), tasks));
            core::parallelFor(0, workers, 1, [&](int, int) {
                const auto runner = ModelManager::shared().anotherRunner();
                for (std::size_t i = next++; i < tasks; i = next++) build(i, *runner);
            });
        }
        core::DispatchQueue::main().async([builds = std::move(builds), completion = std::move(completion)] {
            for (const FaceBuild& b : builds)
                for (const Publish& publish : b.made)
                    if (publish) publish(*b.record);
            if (completion) completion();
        });
    });
}

namespace {

// Gives the runner the photo cut to the face's box (with the face's points in the crop) and
// answers the whole-pixel rectangle the crop covers; none when the box lies outside the photo.
std::optional<core::Rect2D> cropAroundFace(const img::Image& image, const FaceLandMark& face, const char* part,
                                           ModelManager& runner) {
    const core::Rect2D clamped = face.clampedBoundingBox(image.size());
    auto crop = cropImageToRectWithCropRect(image, clamped);
    if (!crop) {
        core::log(std::string("FaceData:: the ") + part + " box lies outside the photo; no " + part + " mask");
        return std::nullopt;
    }
    const core::Rect2D box = pixelRect(clamped, *crop);
    runner.setImage(crop, ModelManager::faceHints(face, box.origin));
    return box;
}

}  // namespace

FaceData::Publish FaceData::buildLips(const img::Image& image, const FaceLandMark& face, ModelManager& runner) {
    const core::Size2D size = image.size();
    const auto cropBox = cropAroundFace(image, face, "lip", runner);
    if (!cropBox) return nullptr;
    const core::Rect2D box = *cropBox;
    const auto upper = runner.getMask(OutputType::lipUpper);
    const auto lower = runner.getMask(OutputType::lipLower);
    auto clean = [&](const std::shared_ptr<img::Image>& mask) -> FaceMaskPtr {
        auto texture = gpuResources().getTextureFrom(mask);
        if (!texture) return nullptr;
        auto smoothed = applyMedian(texture);
        applyGaussianBlur(smoothed);
        return photoMask(smoothed, box, size);
    };
    auto lowerMask = clean(lower);
    auto upperMask = clean(upper);
    return [box, upperMask, lowerMask](FaceData& record) {
        record.lipbox = box;
        record.mask_lip_lower = lowerMask;
        record.mask_lip_up = upperMask;
    };
}

FaceData::Publish FaceData::buildTeeth(const img::Image& image, const FaceLandMark& face, ModelManager& runner) {
    const core::Size2D size = image.size();
    const auto cropBox = cropAroundFace(image, face, "teeth", runner);
    if (!cropBox) return nullptr;
    const core::Rect2D box = *cropBox;
    const auto teeth = runner.getMask(OutputType::teeth);
    auto maskTexture = gpuResources().getTextureFrom(teeth);
    auto cropTexture = gpuResources().getTextureFrom(runner.image());
    if (!maskTexture || !cropTexture) return [box](FaceData& record) { record.teethbox = box; };
    auto difference = ColorDifference_Metal().differenceTexture(cropTexture, maskTexture);
    auto eroded = applyMorphology(difference, "kernelWidth >> ", gpu::Morphology::erode, 0.005);
    auto dilated = applyMorphology(eroded, "dialation kernelWidth >> ", gpu::Morphology::dilate, 0.008);
    auto mask = photoMask(dilated, box, size);
    return [box, mask](FaceData& record) {
        record.teethbox = box;
        record.mask_teeth = mask;
    };
}

FaceData::Publish FaceData::buildHair(const std::shared_ptr<img::Image>& image, const Faces& faces, ModelManager& runner) {
    const core::Size2D size = image->size();
    const core::Rect2D whole{{0, 0}, size};
    auto [hair, beard] = runner.hairMaskWithMatting(image, faces.face, faces.others);
    if (hair && !beard) {
        // The middle crop's pass found no beard: it is asked for once more.
        const core::Rect2D mid = faces.face.getMidLargeBoundingBoxWithImageSize(size);
        if (auto found = runner.getMask(OutputType::beardWithMatting))
            beard = FaceMask::fromTexture(MaskManager::shared().fullSizeMaskTexture(found, mid, size));
    }
    return [whole, hair, beard](FaceData& record) {
        record.hairbox = whole;
        record.mask_hair = hair;
        record.beardbox = whole;
        record.mask_beard = beard;
    };
}

}  // namespace pellix
