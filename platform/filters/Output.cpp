/*
 * Hands frames to a list of targets and works out beforehand how large the next frame has to be.
 * `outputDemand` merges what the targets ask for, and `deliver` keeps the frame, gives it to the
 * targets and then tells them to run. A capture has to be requested before the frame is made,
 * because the request raises the demand to full resolution and is cleared by the delivery.
 */
#include "platform/filters/Output.hpp"

#include <algorithm>

#include "platform/filters/ProcessingQueue.hpp"

namespace pellix::filters {

FrameDemand FrameDemand::combined(const FrameDemand& other) const {
    if (full || other.full) return fullResolution();
    // Each direction takes its own maximum, so 400 x 100 with 200 x 300 gives 400 x 300, which
    // covers both.
    return upTo({std::max(limit.width, other.limit.width), std::max(limit.height, other.limit.height)});
}

double FrameDemand::scaleFor(core::Size2D size) const {
    if (full || limit.isEmpty() || size.isEmpty()) return 1;
    // Enough pixels to cover the limit in both directions.
    return std::min(1.0, std::max(limit.width / size.width, limit.height / size.height));
}

FrameDemand Input::demand(int) const {
    const core::Size2D most = maximumOutputSize();
    return most.isEmpty() ? FrameDemand::fullResolution() : FrameDemand::upTo(most);
}

void Output::addTarget(const std::shared_ptr<Input>& target) {
    if (target) addTarget(target, target->nextAvailableTextureIndex());
}

void Output::addTarget(const std::shared_ptr<Input>& target, int index) {
    if (!target) return;
    // Only the same target at the same index is a duplicate; one target may be fed at several
    // indexes.
    const bool present = std::any_of(targets_.begin(), targets_.end(),
                                     [&](const Target& t) { return t.input == target && t.index == index; });
    if (present) return;
    targets_.push_back({target, index});
    target->inputAttached(index);
}

void Output::removeTarget(const Input* target) {
    std::erase_if(targets_, [&](const Target& t) { return t.input.get() == target; });
}

void Output::removeAllTargets() { targets_.clear(); }

void Output::useNextFrameForImageCapture() { captureNext_ = true; }

img::ImagePtr Output::imageFromCurrentFramebuffer(img::Orientation orientation) {
    img::ImagePtr picture;
    // Waits its turn on the queue, so the frame is not read while a run there is replacing it.
    ProcessingQueue::runSynchronously([&] {
        if (current_) picture = current_->image(orientation);
    });
    return picture;
}

void Output::removeOutputFramebuffer() { current_.reset(); }

FrameDemand Output::outputDemand() const {
    if (captureNext_) return FrameDemand::fullResolution();
    FrameDemand demand;
    bool any = false;
    for (const auto& target : targets_) {
        if (target.input->shouldIgnoreUpdatesToThisTarget()) continue;
        // The first demand replaces the default one instead of being combined with it, so the
        // default cannot affect the result.
        demand = any ? demand.combined(target.input->demand(target.index)) : target.input->demand(target.index);
        any = true;
    }
    // Nobody waiting yet: the frame is made as it is.
    return any ? demand : FrameDemand::fullResolution();
}

void Output::deliver(const FramebufferPtr& frame) {
    current_ = frame;
    captureNext_ = false;
    const auto receivers = targets_;  // a target may change this output's targets while it runs
    for (const auto& target : receivers) {
        if (target.input->shouldIgnoreUpdatesToThisTarget()) continue;
        target.input->setInputSize(frame->size(), target.index);
        target.input->setInputRotation(Rotation::none, target.index);
        target.input->setInputFramebuffer(frame, target.index);
    }
    // A second pass, so that a target attached at two indexes has both frames before it is first
    // told to run.
    for (const auto& target : receivers)
        if (!target.input->shouldIgnoreUpdatesToThisTarget()) target.input->newFrameReady(target.index);
}

}  // namespace pellix::filters
