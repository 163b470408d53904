#pragma once
#include <array>
#include <opencv2/core.hpp>

#include "platform/core/Geometry.hpp"
#include "render/RenderingResources.hpp"

namespace pellix {

// Where points of a picture go under a warp that is only ever applied to pictures: two pictures of
// the pixels' own coordinates (each coordinate modulo 256, and again half a period on, so that one
// of each pair is away from its wrap wherever the other is at it) are warped as the picture was,
// and a point moves to the pixel that now shows its old place.
class WarpedPoints {
public:
    // How far from its old place a point is looked for.
    static constexpr int reach = 100;

    WarpedPoints(const RenderingResources& resources, int width, int height);

    // The coordinate pictures, to be warped in place before `moved` is asked.
    const std::array<gpu::TexturePtr, 2>& coordinates() const { return coordinates_; }
    // Reads the warped coordinate pictures back; `moved` answers from what was read.
    void readWarped();
    // Where the point (picture pixels, top-left origin) went; its old place when no pixel within
    // `reach` shows it.
    core::Point2D moved(core::Point2D point) const;

private:
    std::array<gpu::TexturePtr, 2> coordinates_;
    // Per pixel, the place it now shows (x, y), or NaN where a coordinate was read at its wrap.
    cv::Mat shows_;
};

}  // namespace pellix
