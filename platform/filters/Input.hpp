#pragma once
#include "platform/core/Geometry.hpp"
#include "platform/filters/Framebuffer.hpp"
#include "platform/filters/Rotation.hpp"

namespace pellix::filters {

// How large the frames reaching a target need to be: the whole resolution (a capture, a later
// filter, anything that keeps the result), or at most enough to cover a limit (a display).
struct FrameDemand {
    bool full = false;
    core::Size2D limit;

    static FrameDemand fullResolution() { return {true, {}}; }
    static FrameDemand upTo(core::Size2D limit) { return {false, limit}; }
    // What serves both.
    FrameDemand combined(const FrameDemand& other) const;
    // The scale (at most 1) at which a frame of the size serves this demand.
    double scaleFor(core::Size2D size) const;
};

// What receives frames: filters, groups and displays. Frames arrive in two steps: first every
// target is given its frame, then each is told that the frame is ready.
class Input {
public:
    virtual ~Input() = default;

    virtual void setInputFramebuffer(FramebufferPtr framebuffer, int index) = 0;
    virtual void newFrameReady(int index) = 0;
    virtual void setInputSize(core::Size2D size, int index) {}
    virtual void setInputRotation(Rotation rotation, int index) {}
    // The input index the next output that adds this target without an index feeds.
    virtual int nextAvailableTextureIndex() const { return 0; }
    // Told when an output adds this target at the index.
    virtual void inputAttached(int index) {}
    // The largest frame this target makes use of; an empty size takes any.
    virtual core::Size2D maximumOutputSize() const { return {}; }
    // What the frames at the input must be; by default the maximum output size, if any.
    virtual FrameDemand demand(int index) const;
    virtual bool shouldIgnoreUpdatesToThisTarget() const { return false; }
    virtual void endProcessing() {}
};

}  // namespace pellix::filters
