#pragma once
#include <memory>
#include <vector>

#include "platform/filters/Input.hpp"

namespace pellix::filters {

// What sends frames to targets: sources, filters and groups. Targets are held by the output.
class Output {
public:
    struct Target {
        std::shared_ptr<Input> input;
        int index = 0;
    };

    virtual ~Output() = default;

    // At the target's next available input index.
    virtual void addTarget(const std::shared_ptr<Input>& target);
    virtual void addTarget(const std::shared_ptr<Input>& target, int index);
    virtual void removeTarget(const Input* target);
    virtual void removeAllTargets();
    virtual std::vector<Target> targets() const { return targets_; }

    // The next frame is kept at full resolution for `imageFromCurrentFramebuffer`.
    virtual void useNextFrameForImageCapture();
    // The last frame as a picture sharing its pixels (upright pixels with the orientation given);
    // none before the first frame.
    virtual img::ImagePtr imageFromCurrentFramebuffer(img::Orientation orientation = img::Orientation::up);
    virtual FramebufferPtr framebufferForOutput() const { return current_; }
    // Lets the last frame go (a picture taken from it keeps it). Called, as the calls that set a
    // chain up are, while the chain is not running.
    void removeOutputFramebuffer();
    // What the next frame must be to serve the targets and a waiting capture.
    virtual FrameDemand outputDemand() const;

protected:
    // Keeps the frame as the current one and hands it to every target.
    void deliver(const FramebufferPtr& frame);
    bool captureRequested() const { return captureNext_; }

    FramebufferPtr current_;

private:
    std::vector<Target> targets_;
    bool captureNext_ = false;
};

}  // namespace pellix::filters
