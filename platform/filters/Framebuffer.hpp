#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/core/Geometry.hpp"
#include "platform/filters/ColourStage.hpp"
#include "platform/image/Image.hpp"

namespace pellix::filters {

class Framebuffer;
using FramebufferPtr = std::shared_ptr<Framebuffer>;

// One frame of the framework: BGRA 8-bit premultiplied pixels, rows top first, upright. A frame
// either owns its pixels, shows pixels it does not own (a source's picture or texture, never
// written), is drawn into memory lent to it (a texture's), or is the pixels of another frame seen
// through colour steps, computed when first read: consecutive colour filters then cost one pass
// over the pixels instead of one each.
class Framebuffer : public std::enable_shared_from_this<Framebuffer> {
public:
    // New pixels, not initialised.
    static FramebufferPtr make(int width, int height, double scale = 1);
    // Pixels kept alive by `owner` and never written.
    static FramebufferPtr wrap(img::Bitmap pixels, std::shared_ptr<const void> owner, double scale = 1);
    // Pixels kept alive by `owner` that a filter renders into.
    static FramebufferPtr over(img::Bitmap pixels, std::shared_ptr<const void> owner, double scale = 1);
    // `base` through the steps, in order; `base` itself when there are none.
    static FramebufferPtr deferred(const FramebufferPtr& base, ColourStages stages);

    int width() const { return width_; }
    int height() const { return height_; }
    core::Size2D size() const { return {double(width_), double(height_)}; }
    // Pixels of this frame per pixel of the picture it comes from (below 1 for a preview).
    double scale() const { return scale_; }

    // The pixels, computing pending colour steps first.
    const img::Bitmap& pixels();
    // The pixels of a frame made with `make` or `over`, for the filter that renders into it.
    img::Bitmap& writablePixels();
    // Counts the renders into this frame: a frame seen again with the same count holds the same
    // pixels (sources send theirs unchanged time after time).
    std::uint64_t version() const { return version_; }

    // A picture sharing these pixels (no copy); it keeps the frame alive.
    img::ImagePtr image(img::Orientation orientation = img::Orientation::up);

    // While the colour steps are pending: the frame they read and the steps; none once computed
    // (or for a frame that never had any).
    const FramebufferPtr& pendingBase() const { return base_; }
    const ColourStages& pendingStages() const { return stages_; }

private:
    Framebuffer() = default;

    int width_ = 0, height_ = 0;
    double scale_ = 1;
    bool writable_ = false;
    std::uint64_t version_ = 0;
    img::Bitmap pixels_;
    std::shared_ptr<const void> owner_;
    FramebufferPtr base_;        // pending: the frame the steps read
    ColourStages stages_;
};

// The straight colours of `count` premultiplied BGRA pixels, and back (alpha kept).
void unpackRow(const std::uint8_t* bgra, const ColourRow& row);
void packRow(const ColourRow& row, const std::uint8_t* alphaFrom, std::uint8_t* bgra);

// The frame's pixels stretched to the size when it differs (multi-input filters read every input
// at the same place of the picture).
img::Bitmap pixelsAtSize(const FramebufferPtr& frame, int width, int height);

// Runs colour steps over a whole bitmap, on all cores; `source` and `destination` may be one. The
// table sampled from steps that mix channels is kept for as long as the same steps come again.
void applyColourStages(const img::Bitmap& source, img::Bitmap& destination, const ColourStages& stages);

// Whether every step acts on each channel alone.
bool actsPerChannel(const ColourStages& stages);

// Steps that each act on one channel alone, made ready to run over single rows, as a reader that
// takes a pending frame row by row does: one table per channel for opaque pixels, the steps
// themselves for translucent ones.
class ChannelSteps {
public:
    // None when some step mixes channels.
    static std::optional<ChannelSteps> of(const ColourStages& stages);
    // `count` premultiplied BGRA pixels through the steps; `in` and `out` may be one.
    void applyRow(const std::uint8_t* in, std::uint8_t* out, int count) const;

private:
    explicit ChannelSteps(ColourStages stages);
    void applyPixel(const std::uint8_t* in, std::uint8_t* out) const;
    ColourStages stages_;
    // Each channel's table placed at its byte of a BGRA word, alpha set: a pixel is three lookups ORed.
    std::uint32_t blue_[256], green_[256], red_[256];
};

}  // namespace pellix::filters
