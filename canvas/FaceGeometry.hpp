#pragma once
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "face/FaceData.hpp"
#include "platform/gpu/Texture.hpp"

namespace pellix {

// Where the faces are on one picture of the canvas: each face's part masks, the boxes they were
// cut from and its points, and the warps applied since the faces were found (the coordinate
// pictures of WarpedPoints, none when there were none). A project step that warped the faces keeps
// the geometry it left, so that undoing or redoing it puts the faces back where the picture it
// shows has them. The masks and the coordinate pictures are shared, not copied: neither is ever
// changed in place, only replaced.
class FaceGeometry {
public:
    FaceGeometry(const std::vector<std::shared_ptr<FaceData>>& faces, std::array<gpu::TexturePtr, 2> warpSinceFound);

    const std::array<gpu::TexturePtr, 2>& warpSinceFound() const { return warpSinceFound_; }
    // Puts each face kept back as it was; faces found again since then are other records, left alone.
    void restoreFaces() const;

private:
    struct Face {
        std::weak_ptr<FaceData> record;
        std::array<FaceMaskPtr, 5> masks;
        std::array<std::optional<core::Rect2D>, 4> boxes;
        std::optional<FaceLandMark> points;
    };
    std::vector<Face> faces_;
    std::array<gpu::TexturePtr, 2> warpSinceFound_;
};

}  // namespace pellix
