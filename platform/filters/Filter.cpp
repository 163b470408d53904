/*
 * Collects one frame per input, renders when the last of them is announced, and hands the result
 * on. A source first gives the frame and then calls `newFrameReady`; an input counts as received
 * only from that second call. By default the output is drawn into a frame lent for one render,
 * else into the filter's own reusable frame, else into a new one.
 */
#include "platform/filters/Filter.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/Fatal.hpp"

namespace pellix::filters {

Filter::Filter(int inputCount) {
    if (inputCount < 1 || inputCount > 3) core::fatal("a filter has one to three inputs");
    inputs_.resize(inputCount);
    received_.assign(inputCount, false);
    sizes_.resize(inputCount);
}

void Filter::setInputFramebuffer(FramebufferPtr framebuffer, int index) {
    if (index < 0 || index >= inputCount()) return;
    inputs_[index] = std::move(framebuffer);
}

void Filter::setInputSize(core::Size2D size, int index) {
    if (index < 0 || index >= inputCount()) return;
    sizes_[index] = size;
    inputSizeChanged(size, index);
}

int Filter::nextAvailableTextureIndex() const { return std::min(attached_, inputCount() - 1); }

void Filter::inputAttached(int index) { attached_ = std::max(attached_, index + 1); }

void Filter::renderNextFrameInto(FramebufferPtr frame) {
    nextTarget_ = std::move(frame);
}

FrameDemand Filter::demand(int index) const {
    return inputScalesWithOutput(index) ? outputDemand() : FrameDemand::fullResolution();
}

void Filter::newFrameReady(int index) {
    if (index < 0 || index >= inputCount() || !inputs_[index]) return;
    received_[index] = true;
    if (!std::all_of(received_.begin(), received_.end(), [](bool r) { return r; })) return;
    std::vector<FramebufferPtr> frames;
    // Taken out before rendering, so the filter keeps no hold on its inputs. The swap empties
    // `inputs_`, whose size is `inputCount()`, hence the resize.
    frames.swap(inputs_);
    inputs_.resize(frames.size());
    received_.assign(received_.size(), false);
    auto result = render(frames);
    // A lent frame is let go even when this render did not use it, because its size differed or
    // the result was left pending.
    nextTarget_.reset();
    frames.clear();  // upstream frames may be reused from here on
    deliver(result);
}

FramebufferPtr Filter::render(const std::vector<FramebufferPtr>& inputs) {
    const core::Size2D size = outputSize(inputs[0]->size());
    auto output = outputFramebuffer(static_cast<int>(std::lround(size.width)),
                                    static_cast<int>(std::lround(size.height)), inputs[0]->scale());
    // The frame may still hold an earlier picture or uninitialised memory, so `renderInto` has to
    // write every pixel.
    renderInto(inputs, *output);
    return output;
}

FramebufferPtr Filter::outputFramebuffer(int width, int height, double scale) {
    // The previous output is reused only when nothing but this filter holds it.
    if (current_ == reusable_) current_.reset();
    if (nextTarget_ && nextTarget_->width() == width && nextTarget_->height() == height && nextTarget_->scale() == scale)
        return std::move(nextTarget_);
    // A count of 1 means `reusable_` is the only holder, which is why `current_` had to let go of
    // it first.
    if (!(reusable_ && reusable_.use_count() == 1 && reusable_->width() == width && reusable_->height() == height &&
          reusable_->scale() == scale))
        reusable_ = Framebuffer::make(width, height, scale);
    return reusable_;
}

}  // namespace pellix::filters
