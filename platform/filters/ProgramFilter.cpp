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
    std::vector<img::Bitmap> pictures;
    for (const auto& input : inputs) pictures.push_back(pixelsAtSize(input, width, height));
    core::parallelFor(0, height, std::max(1, 4096 / std::max(1, width)), [&](int y0, int y1) {
        ProgramRow row;
        row.width = width;
        row.height = height;
        row.uniforms = &uniforms_;
        for (std::size_t i = 0; i < pictures.size(); ++i) row.pictures[i] = &pictures[i];
        for (int y = y0; y < y1; ++y) {
            row.y = y;
            for (std::size_t i = 0; i < pictures.size(); ++i) row.inputs[i] = pictures[i].row(y);
            row.output = out.row(y);
            program_(row);
        }
    });
}

}  // namespace pellix::filters
