/*
 * Runs a program over the rows of the output, many rows at once. `renderInto` first settles where
 * each input's pixels come from, then each band of rows fills its own `ProgramRow` and calls the
 * program once per row.
 */
#include "platform/filters/ProgramFilter.hpp"

#include <algorithm>

#include "platform/core/Parallel.hpp"

namespace pellix::filters {

void ProgramFilter::inputSizeChanged(core::Size2D size, int index) {
    if (inputSizeCallback_) inputSizeCallback_(*this, size, index);
}

void ProgramFilter::renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) {
    img::Bitmap& out = output.writablePixels();
    const int width = out.width(), height = out.height();
    // Per input: its pixels, or the pixels its pending steps read and the steps, run per row.
    std::vector<img::Bitmap> pictures;
    std::vector<std::optional<ChannelSteps>> steps;
    for (const auto& input : inputs) {
        const FramebufferPtr& base = input->pendingBase();
        std::optional<ChannelSteps> pending;
        // Pending steps are applied from row y to row y, so the base must already have the
        // output's size. If this fails, or the stages give no `ChannelSteps`, the input is read
        // through `pixelsAtSize`.
        if (readsOwnRowOnly_ && base && base->width() == width && base->height() == height)
            pending = ChannelSteps::of(input->pendingStages());
        pictures.push_back(pending ? base->pixels() : pixelsAtSize(input, width, height));
        steps.push_back(std::move(pending));
    }
    // Wider rows mean fewer per band: 4 at a width of 1000, 1 from 2049 on. `pictures` and `steps`
    // no longer grow here, so pointers into them stay valid.
    core::parallelFor(0, height, std::max(1, 4096 / std::max(1, width)), [&](int y0, int y1) {
        ProgramRow row;
        row.width = width;
        row.height = height;
        row.uniforms = &uniforms_;
        std::vector<std::vector<std::uint8_t>> stepped(pictures.size());
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            // A stepped input gets a row buffer private to this band, and its `row.pictures` entry
            // stays null.
            if (steps[i]) stepped[i].resize(static_cast<std::size_t>(width) * 4);
            else row.pictures[i] = &pictures[i];
        }
        for (int y = y0; y < y1; ++y) {
            row.y = y;
            for (std::size_t i = 0; i < pictures.size(); ++i) {
                if (steps[i]) {
                    steps[i]->applyRow(pictures[i].row(y), stepped[i].data(), width);
                    row.inputs[i] = stepped[i].data();
                } else {
                    row.inputs[i] = pictures[i].row(y);
                }
            }
            row.output = out.row(y);
            program_(row);
        }
    });
}

}  // namespace pellix::filters
