#pragma once
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/image/Bitmap.hpp"
#include "platform/ui/Raster.hpp"

namespace pellix::ui {

// One frame's drawing, in device pixels, recorded by walking the layer tree and then played back
// in horizontal bands, one per worker, with no shared state between bands. Groups draw into an
// offscreen buffer that is composited with an opacity and an optional shape mask. What a later
// opaque fill hides entirely is not drawn at all.
class DisplayList {
public:
    void fill(const raster::Coverage& shape, raster::Premul color, const raster::IRect& clip);
    void blit(std::shared_ptr<const img::Bitmap> bitmap, int x, int y, int opacity, bool opaque, const raster::IRect& clip);
    void drawTransformed(std::shared_ptr<const img::Bitmap> bitmap, const core::Affine& sourceToDevice, int opacity,
                         const raster::IRect& clip);
    void gradient(const raster::Coverage& shape, const raster::GradientRamp& ramp, const raster::IRect& clip);
    void mask(std::shared_ptr<const cv::Mat> mask, int x, int y, raster::Premul color, const raster::IRect& clip);
    // Blurs what is drawn beneath the shape (sigma in pixels), then tints it.
    void backdrop(const raster::Coverage& shape, double sigma, raster::Premul tint, const raster::IRect& clip);

    // Returns a handle for endGroup; groups nest. An adding group is added to what lies beneath it
    // (plus-lighter) instead of laid over it.
    std::size_t beginGroup(int opacity, std::optional<raster::Coverage> mask, bool adding = false);
    // Closes the group; a group that drew nothing is dropped.
    void endGroup(std::size_t handle);
    // The ops recorded until endScroll are the content of the scrolling layer `owner`: they draw
    // only within `area`, and the content's origin lies at device pixel (x, y). Returns a handle
    // for endScroll.
    std::size_t beginScroll(const void* owner, const raster::IRect& area, double x, double y);
    void endScroll(std::size_t handle);

    // The pixels of `area` moved by (dx, dy) whole pixels, within the area.
    struct Shift {
        raster::IRect area;
        int dx = 0, dy = 0;
    };
    // How a frame drawn by one list becomes another's: pixels moved first, then regions drawn.
    struct Update {
        std::optional<Shift> shift;
        std::vector<raster::IRect> regions;
    };
    // As changesFrom, except that when a scrolling layer's content moved by whole pixels since
    // `previous`, its pixels are moved and only what then still differs is drawn: what scrolls
    // in, what changed, and what lies under or over the scrolled part without being a plain fill.
    Update updateFrom(const DisplayList& previous, const raster::IRect& frame) const;
    // Moves the frame's pixels as the shift says.
    static void shiftPixels(img::Bitmap& frame, const Shift& shift);

    bool empty() const { return ops_.empty(); }
    // Whether another list draws exactly what this one does: the same ops with the same pictures
    // (a picture is never changed once made, so the same picture holds the same pixels).
    bool drawsTheSameAs(const DisplayList& other) const;
    // Plays the list into a bitmap whose pixel (0, 0) is device pixel (originX, originY).
    void execute(img::Bitmap& target, int originX = 0, int originY = 0) const;
    // Plays the list into a new bitmap of device pixels (0, 0)…(width, height), each of them
    // `background` before anything is drawn.
    img::Bitmap render(int width, int height, raster::Premul background) const;
    // The same into a bitmap of device pixels (0, 0)…(its width, its height).
    void render(img::Bitmap& target, raster::Premul background) const;

    // Where, within `frame`, this list draws differently from `previous`: a few rectangles apart
    // from one another; the whole frame when the two do not draw the same kinds of things in the
    // same order. A backdrop blurs what lies beneath it and around it: when that changed, a
    // rectangle holds all it reads; when not, this list takes over its blur from `previous`.
    std::vector<raster::IRect> changesFrom(const DisplayList& previous, const raster::IRect& frame) const;
    // Plays the list only inside the regions of a frame of device pixels (0, 0)…(width, height),
    // each region `background` before anything is drawn there; the other pixels are kept. Regions
    // are as `changesFrom` gives them.
    void redraw(img::Bitmap& frame, const std::vector<raster::IRect>& regions, raster::Premul background) const;

private:
    enum class Kind { fill, blit, transformed, gradient, mask, backdrop, beginGroup, endGroup };
    struct Op {
        Kind kind;
        raster::IRect bounds;  // device pixels it may touch
        raster::IRect clip;
        raster::Coverage shape{};
        raster::Premul color{};
        std::shared_ptr<const img::Bitmap> bitmap{};
        std::shared_ptr<const cv::Mat> maskPixels{};
        std::shared_ptr<const raster::GradientRamp> ramp{};
        core::Affine transform{};
        int x = 0, y = 0, opacity = 255;
        bool opaque = false, hasMask = false, adding = false;
        double sigma = 0;
        std::size_t end = 0;  // for beginGroup: the index of its endGroup
        // For a backdrop: what it read, blurred; kept for the next frame's list while what it
        // reads stays the same.
        mutable std::shared_ptr<img::Bitmap> blurred{};
    };
    // A few rectangles apart from one another.
    struct Pieces {
        std::array<raster::IRect, 8> at;
        std::size_t count = 0;
        raster::IRect bounds() const;
    };
    // Where each op still shows once what later opaque fills hide is taken away (for a group, all
    // its buffer needs), and what the opaque fills below every backdrop cover.
    // For a group, also where what it draws is opaque and its mask covers whole: there, not faded,
    // it can draw straight into what lies beneath.
    struct Visibility {
        std::vector<Pieces> shown;
        std::vector<raster::IRect> hiders;
        std::vector<raster::IRect> opaqueWithin;
    };
    Visibility visibility() const;
    // Plays the ops into the part `only` of the target's device pixels.
    void play(img::Bitmap& target, int originX, int originY, const raster::Premul* background, const raster::IRect& only,
              const Visibility& visible) const;
    // The device pixels a backdrop reads: its own and a margin around them, within the target's.
    static raster::IRect backdropReads(const Op& op, const raster::IRect& whole);

    struct Scroll {
        const void* owner = nullptr;
        raster::IRect area;
        double x = 0, y = 0;
        std::size_t first = 0, last = 0;  // its ops
    };
    // One op as the scrolled comparison sees it: moved with its scroll, and cut to what stays in sight.
    struct Seen {
        std::size_t index;
        bool moved;
        raster::IRect bounds;
    };

    static bool sameOp(const Op& a, const Op& b);
    // The same but for where the ops lie.
    static bool sameDrawing(const Op& a, const Op& b);
    // Whether `p` covers each device pixel as `q` covered the pixel (dx, dy) away from it.
    static bool sameCoverage(const raster::Coverage& p, const raster::Coverage& q, int dx, int dy);
    // Whether `a` draws at each pixel p of `kept` what `b` drew at p - (dx, dy).
    static bool sameMoved(const Op& a, const Op& b, int dx, int dy, const raster::IRect& kept);
    // The scroll of this list whose content moved by whole pixels since `previous`, with its
    // counterpart there; the largest when several did.
    std::optional<std::pair<const Scroll*, const Scroll*>> movedScroll(const DisplayList& previous) const;
    bool hasBackdropOutsideGroups() const;
    // This list's ops, those of `scroll` moved by (dx, dy) and cut to `kept`; ops left with no pixels are left out.
    std::vector<Seen> seen(const Scroll& scroll, int dx, int dy, const raster::IRect& kept) const;
    // For lists that do not draw the same kinds of things in the same order: the part of the frame
    // that the ops between their alike beginnings and ends touch, in either list.
    raster::IRect changedBetweenSameEnds(const DisplayList& previous, const raster::IRect& frame) const;
    void add(Op op);
    // Plays the ops [from, to) into the part `band` of the target; a group's ops (up to its end)
    // as one, through the two below.
    void run(std::size_t from, std::size_t to, const raster::Surface& target, const raster::IRect& band,
             const Visibility& visible) const;
    // The group that begins at `begin`, within the region.
    void runGroup(std::size_t begin, const raster::Surface& target, const raster::IRect& region,
                  const Visibility& visible) const;
    // The group drawn into a buffer of its own and composited with its opacity and mask.
    void runBuffered(std::size_t begin, const raster::Surface& target, const raster::IRect& region,
                     const Visibility& visible) const;
    void runBackdrop(const Op& op, img::Bitmap& target, int originX, int originY, const raster::IRect& only) const;

    std::vector<Op> ops_;
    std::vector<std::size_t> open_;
    std::vector<Scroll> scrolls_;
};

}  // namespace pellix::ui
