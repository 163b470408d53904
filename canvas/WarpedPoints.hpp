#pragma once
#include <array>
#include <memory>
#include <opencv2/core.hpp>

#include "platform/core/Geometry.hpp"
#include "render/RenderingResources.hpp"

namespace pellix {

// Where points of a picture go under a warp that is only ever applied to pictures: two pictures of
// the pixels' own coordinates are warped as the picture was, and a point moves to the pixel that
// now shows its old place. Each coordinate is written three times: modulo 256, modulo 256 half a
// period on (so that one of the two is away from its wrap wherever the other is at it), and coarsely
// over the whole picture, which tells the wraps apart: a point may go any distance.
class WarpedPoints {
public:
    // How far around a point's old place its pixel is looked for in the places the pixels show,
    // which is how many times the warp may squeeze the picture there.
    static constexpr int reach = 8;

    // Coordinate pictures of a picture of that size, before any warp.
    WarpedPoints(const RenderingResources& resources, int width, int height);
    // Coordinate pictures that start as copies of ones warped before (`coordinates()` of another),
    // to be warped further; those are left as they are: a project step may keep them to put that
    // warp back.
    WarpedPoints(const RenderingResources& resources, const std::array<gpu::TexturePtr, 2>& warpedBefore);
    // The warp of coordinate pictures kept from another, which nothing draws into any more, read back.
    static std::unique_ptr<WarpedPoints> read(std::array<gpu::TexturePtr, 2> warped);

    // The coordinate pictures, to be warped in place before `readWarped`.
    const std::array<gpu::TexturePtr, 2>& coordinates() const { return coordinates_; }
    // Reads the warped coordinate pictures back; the answers below come from what was read.
    void readWarped();
    // Where the point (picture pixels, top-left origin) went; its old place when no pixel shows it.
    core::Point2D moved(core::Point2D point) const;
    // Where the picture showed, before the warps, what a point of it shows now.
    core::Point2D source(core::Point2D point) const;
    // A picture of the size given at creation (BGRA), warped as the coordinates were.
    cv::Mat warped(const cv::Mat& picture) const;

private:
    explicit WarpedPoints(std::array<gpu::TexturePtr, 2> coordinates) : coordinates_(std::move(coordinates)) {}

    std::array<gpu::TexturePtr, 2> coordinates_;
    // Per pixel, the place it now shows (x, y).
    cv::Mat shows_;
    // Per place (its whole pixel), a pixel that shows it, or -1 (as y × width + x).
    cv::Mat shownBy_;
};

}  // namespace pellix
