/*
 * Runs face detection on the current photo, keeps one record per face found, and places face-sized
 * masks into photo-sized textures. Detection fills the landmark list and the records together, and
 * the index lookups read from them. Both mask overloads end in one shared draw, which differs only
 * in its source texture and the colour left outside the rectangle.
 */
#include "face/MaskManager.hpp"

#include <chrono>

#include "face/FaceDetector.hpp"
#include "face/ModelManager.hpp"
#include "platform/core/Console.hpp"
#include "platform/ui/ImageView.hpp"
#include "render/ViewRendering.hpp"

namespace pellix {

MaskManager& MaskManager::shared() {
    // Made on first use and never deleted, so no destructor runs at program exit.
    static MaskManager* instance = new MaskManager();
    return *instance;
}

MaskManager::MaskManager()
    : resources(&RenderingResources::shared()), drawer(MetalShader::make<TextureDrawShader_Metal>()) {}

void MaskManager::processImageWithCallback(const std::function<void()>& callback) {
    if (!image) return;
    // The lambda captures by reference, which holds only because detection calls back before
    // returning.
    FaceDetector::detectFaceFrom(*image, [&](const std::vector<FaceLandMarkPtr>& faces) {
        faceDataArr.clear();
        const auto start = std::chrono::steady_clock::now();
        // The first call loads both networks here, not at the first mask request; later calls log
        // almost no time.
        ModelManager::shared();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        core::log("Model loading took " + std::to_string(took.count()) + " s");
        landmarkList = faces;
        // Records follow the order of `landmarkList`, so one index serves both.
        for (const auto& face : landmarkList) faceDataArr.push_back(std::make_shared<FaceData>(face));
        if (callback) callback();
    });
}

std::shared_ptr<FaceData> MaskManager::faceData(int index) const {
    // Before any detection the count is 0, so every index gives null.
    if (index < 0 || index >= faceCount()) return nullptr;
    return faceDataArr[index];
}

core::Rect2D MaskManager::faceBoundingBox(int index) const {
    const auto record = faceData(index);
    if (!record || !record->landmark) return {};
    return record->landmark->getModifiedBoundingBox();
}

std::vector<float> MaskManager::clipCorners(core::Rect2D rect, core::Size2D imageSize) {
    const double W = imageSize.width, H = imageSize.height;
    // Photo y runs down and clip y up, hence `H - v`. In a 200 × 100 photo, x 50…150 and y 0…50
    // become -0.5…0.5 and 1…0.
    auto x = [&](double v) { return static_cast<float>(v * 2 / W - 1); };
    auto y = [&](double v) { return static_cast<float>((H - v) * 2 / H - 1); };
    return {x(rect.minX()), y(rect.maxY()), x(rect.maxX()), y(rect.maxY()),
            x(rect.minX()), y(rect.minY()), x(rect.maxX()), y(rect.minY())};
}

gpu::TexturePtr MaskManager::stretched(const gpu::TexturePtr& mask, core::Rect2D rect, core::Size2D imageSize,
                                       std::array<double, 4> outside) const {
    auto full = resources->getTextureOf(imageSize);
    // The draw's pass clears the whole texture to `outside` before it draws the mask.
    drawer->drawWithTexture(mask, full, nullptr, clipCorners(rect, imageSize), std::nullopt, outside);
    return full;
}

gpu::TexturePtr MaskManager::fullSizeMaskTexture(const std::shared_ptr<img::Image>& mask, core::Rect2D rect,
                                                 core::Size2D imageSize) const {
    if (!mask) return nullptr;
    ui::ImageView view(mask);
    view.setFrame({{0, 0}, mask->size()});
    return stretched(resources->getTextureFrom(renderedImage(view)), rect, imageSize, {0, 0, 0, 1});
}

gpu::TexturePtr MaskManager::fullSizeMaskTexture(const gpu::TexturePtr& texture, core::Rect2D rect,
                                                 core::Size2D imageSize) const {
    if (!texture) return nullptr;
    return stretched(texture, rect, imageSize, {0, 0, 0, 0});
}

}  // namespace pellix
