#include "face/FaceData.hpp"

#include <algorithm>
#include <cmath>

#include "face/ColorDifference_Metal.hpp"
#include "face/MaskManager.hpp"
#include "face/ModelManager.hpp"
#include "foundation/ImageHelpers.hpp"
#include "platform/core/Console.hpp"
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
    const float sigma = static_cast<float>(std::max(texture->width(), texture->height())) * 0.003f;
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

void FaceData::build(std::function<void()> work, std::function<void()> completion) {
    if (!landmark) {
        if (completion) completion();
        return;
    }
    maskProcessingQueue().async([work = std::move(work), completion = std::move(completion)] {
        work();
        core::DispatchQueue::main().async([completion] {
            if (completion) completion();
        });
    });
}

void FaceData::processLipMask(std::shared_ptr<img::Image> image, std::function<void()> completion) {
    build([self = shared_from_this(), image] { if (image) self->buildLips(*image); }, std::move(completion));
}

void FaceData::processHairMask(std::shared_ptr<img::Image> image, std::function<void()> completion) {
    build([self = shared_from_this(), image] { if (image) self->buildHair(image); }, std::move(completion));
}

void FaceData::processTeethMask(std::shared_ptr<img::Image> image, std::function<void()> completion) {
    build([self = shared_from_this(), image] { if (image) self->buildTeeth(*image); }, std::move(completion));
}

std::optional<core::Rect2D> FaceData::cropAroundFace(const img::Image& image, const char* part) const {
    auto crop = cropImageToRectWithCropRect(image, landmark->clampedBoundingBox(image.size()));
    if (!crop) {
        core::log(std::string("FaceData:: the ") + part + " box lies outside the photo; no " + part + " mask");
        return std::nullopt;
    }
    const core::Rect2D box = pixelRect(landmark->clampedBoundingBox(image.size()), *crop);
    ModelManager::shared().setImage(crop, ModelManager::faceHint(*landmark, box.origin));
    return box;
}

void FaceData::buildLips(const img::Image& image) {
    auto& runner = ModelManager::shared();
    const core::Size2D size = image.size();
    const auto cropBox = cropAroundFace(image, "lip");
    if (!cropBox) return;
    const core::Rect2D box = *cropBox;
    const auto upper = runner.getMask(OutputType::lipUpper);
    const auto lower = runner.getMask(OutputType::lipLower);
    lipbox = box;
    auto clean = [&](const std::shared_ptr<img::Image>& mask) -> std::shared_ptr<img::Image> {
        auto texture = gpuResources().getTextureFrom(mask);
        if (!texture) return nullptr;
        auto smoothed = applyMedian(texture);
        applyGaussianBlur(smoothed);
        return gpuResources().imageFrom(MaskManager::shared().fullSizeMaskTexture(smoothed, box, size));
    };
    mask_lip_lower = clean(lower);
    mask_lip_up = clean(upper);
}

void FaceData::buildTeeth(const img::Image& image) {
    auto& runner = ModelManager::shared();
    const core::Size2D size = image.size();
    const auto cropBox = cropAroundFace(image, "teeth");
    if (!cropBox) return;
    const core::Rect2D box = *cropBox;
    const auto teeth = runner.getMask(OutputType::teeth);
    teethbox = box;
    auto maskTexture = gpuResources().getTextureFrom(teeth);
    auto cropTexture = gpuResources().getTextureFrom(runner.image());
    if (!maskTexture || !cropTexture) return;
    auto difference = ColorDifference_Metal().differenceTexture(cropTexture, maskTexture);
    auto eroded = applyMorphology(difference, "kernelWidth >> ", gpu::Morphology::erode, 0.005);
    auto dilated = applyMorphology(eroded, "dialation kernelWidth >> ", gpu::Morphology::dilate, 0.008);
    mask_teeth = gpuResources().imageFrom(MaskManager::shared().fullSizeMaskTexture(dilated, box, size));
}

void FaceData::buildHair(const std::shared_ptr<img::Image>& image) {
    auto hair = ModelManager::shared().hairMaskWithMatting(image, *landmark);
    mask_hair = hair;
    const core::Size2D size = image->size();
    hairbox = core::Rect2D{{0, 0}, size};
    if (!hair) return;
    mask_hair = gpuResources().imageFrom(MaskManager::shared().fullSizeMaskTexture(hair, *hairbox, size));
}

}  // namespace pellix
