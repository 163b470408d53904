/*
 * Blends two frames by a weight, in one of two ways. When the second frame is just the first one
 * with per-channel colour steps still to run, the blend becomes a pending step itself and no
 * pixels are touched. Otherwise both frames are read, the second stretched to the first one's size
 * if needed, and their bytes, alpha included, are mixed in bands of rows.
 */
#include "platform/filters/DissolveBlendFilter.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Parallel.hpp"
#include "platform/filters/ByteMix.hpp"
#include "platform/filters/ColourFilter.hpp"

namespace pellix::filters {

void DissolveBlendFilter::setMix(float value) { mix_ = acceptedParameter(value, mix_, 0, 1); }

namespace {

// x + (steps(x) − x) × mix, per channel.
class MixWithSteps final : public ColourStage {
public:
    MixWithSteps(ColourStages steps, float mix) : steps_(std::move(steps)), mix_(mix) {}
    void apply(const ColourRow& row) const override {
        // The steps run on a copy, as the mix below still needs the colours as they came. With 0.2
        // in, 0.6 from the steps and a mix of 0.25, the result is 0.2 + 0.4 × 0.25 = 0.3.
        std::vector<float> planes(static_cast<std::size_t>(row.count) * 3);
        float* red = planes.data();
        float* green = red + row.count;
        float* blue = green + row.count;
        std::copy_n(row.red, row.count, red);
        std::copy_n(row.green, row.count, green);
        std::copy_n(row.blue, row.count, blue);
        const ColourRow stepped{red, green, blue, row.count};
        for (const auto& step : steps_) step->apply(stepped);
        for (int i = 0; i < row.count; ++i) {
            row.red[i] += (red[i] - row.red[i]) * mix_;
            row.green[i] += (green[i] - row.green[i]) * mix_;
            row.blue[i] += (blue[i] - row.blue[i]) * mix_;
        }
    }
    // Holds because `render` builds this step only from stages that passed `actsPerChannel`.
    bool isPerChannel() const override { return true; }

private:
    ColourStages steps_;
    float mix_;
};

}  // namespace

FramebufferPtr DissolveBlendFilter::render(const std::vector<FramebufferPtr>& inputs) {
    const FramebufferPtr& over = inputs[1];
    if (over->pendingBase() == inputs[0] && !inputs[0]->pendingBase() && actsPerChannel(over->pendingStages()))
        return Framebuffer::deferred(inputs[0], {std::make_shared<MixWithSteps>(over->pendingStages(), mix_)});
    return Filter::render(inputs);
}

void DissolveBlendFilter::renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) {
    const img::Bitmap& a = inputs[0]->pixels();
    const img::Bitmap b = pixelsAtSize(inputs[1], a.width(), a.height());
    img::Bitmap& out = output.writablePixels();
    // `mixBytes` takes its weight in whole 1/256 parts: 0.5 gives 128 and 1 gives 256.
    const int w = static_cast<int>(std::lround(mix_ * 256));
    const std::size_t bytes = static_cast<std::size_t>(a.width()) * 4;
    core::parallelFor(0, a.height(), std::max(1, int(32768 / std::max<std::size_t>(1, bytes))), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) mixBytes(out.row(y), a.row(y), b.row(y), bytes, w);
    });
}

}  // namespace pellix::filters
