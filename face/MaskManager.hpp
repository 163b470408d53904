#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "face/FaceData.hpp"
#include "face/FaceLandMark.hpp"
#include "render/RenderingResources.hpp"
#include "render/TextureDrawShader_Metal.hpp"

namespace pellix {

// The one holder of the photo under analysis, its faces and one FaceData per face; where face
// analysis starts. Written on the main thread only.
class MaskManager {
public:
    static MaskManager& shared();

    std::shared_ptr<img::Image> image;
    std::vector<std::shared_ptr<FaceData>> faceDataArr;
    std::vector<FaceLandMarkPtr> landmarkList;
    RenderingResources* const resources;
    const std::shared_ptr<TextureDrawShader_Metal> drawer;

    bool hasFaces() const { return !faceDataArr.empty(); }
    int faceCount() const { return static_cast<int>(faceDataArr.size()); }
    // Finds the faces of `image` and rebuilds the records, then calls back, all before returning;
    // without an image nothing happens and the callback is not called.
    void processImageWithCallback(const std::function<void()>& callback);
    std::shared_ptr<FaceData> faceData(int index) const;
    // The face's box, or the zero rectangle for an index out of range.
    core::Rect2D faceBoundingBox(int index) const;

    // A photo-sized mask texture with the mask stretched into `rect`: opaque black outside for a
    // mask picture, transparent black outside for a mask texture (none for no texture).
    gpu::TexturePtr fullSizeMaskTexture(const std::shared_ptr<img::Image>& mask, core::Rect2D rect,
                                        core::Size2D imageSize) const;
    gpu::TexturePtr fullSizeMaskTexture(const gpu::TexturePtr& texture, core::Rect2D rect,
                                        core::Size2D imageSize) const;

    // The rectangle's corners in clip space, in the order the drawer's quad takes them.
    static std::vector<float> clipCorners(core::Rect2D rect, core::Size2D imageSize);

private:
    MaskManager();
    gpu::TexturePtr stretched(const gpu::TexturePtr& mask, core::Rect2D rect, core::Size2D imageSize,
                              std::array<double, 4> outside) const;
};

}  // namespace pellix
