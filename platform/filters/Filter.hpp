#pragma once
#include <vector>

#include "platform/filters/Output.hpp"

namespace pellix::filters {

// A step of a chain with one to three inputs. It renders once every input has received a frame
// since its last render, then sends the result on. The output frame is reused for the next render
// unless somebody still holds it (a picture taken from it, a display, a later pending step).
class Filter : public Output, public Input {
public:
    explicit Filter(int inputCount = 1);

    int inputCount() const { return static_cast<int>(inputs_.size()); }
    core::Size2D inputSize(int index) const { return sizes_.at(index); }

    void setInputFramebuffer(FramebufferPtr framebuffer, int index) override;
    void newFrameReady(int index) override;
    void setInputSize(core::Size2D size, int index) override;
    int nextAvailableTextureIndex() const override;
    void inputAttached(int index) override;
    FrameDemand demand(int index) const override;

    // The next frame this filter renders at the frame's size and scale is drawn into `frame` (made
    // with `Framebuffer::over`, say over a texture's memory) instead of the filter's own; the
    // frame is let go after that render either way. Set from the thread that drives the chain, before
    // its sources run, as a capture is asked for.
    void renderNextFrameInto(FramebufferPtr frame);

protected:
    // The frame made of the inputs (all present, input 0 deciding the size). By default a frame of
    // `outputSize` filled by `renderInto`.
    virtual FramebufferPtr render(const std::vector<FramebufferPtr>& inputs);
    virtual void renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) = 0;
    virtual core::Size2D outputSize(core::Size2D inputSize) const { return inputSize; }
    // Inputs that hold data rather than the picture (a lookup table) always come at full size.
    virtual bool inputScalesWithOutput(int index) const { return true; }
    // Told of every input size as it arrives, before the frame.
    virtual void inputSizeChanged(core::Size2D size, int index) {}

    FramebufferPtr outputFramebuffer(int width, int height, double scale);

private:
    std::vector<FramebufferPtr> inputs_;
    std::vector<bool> received_;
    std::vector<core::Size2D> sizes_;
    int attached_ = 0;
    FramebufferPtr reusable_;
    FramebufferPtr nextTarget_;
};

using FilterPtr = std::shared_ptr<Filter>;

}  // namespace pellix::filters
