#include "platform/filters/LookupFilter.hpp"

#include "platform/core/Console.hpp"
#include "platform/filters/ColourLookup.hpp"

namespace pellix::filters {

FramebufferPtr LookupFilter::render(const std::vector<FramebufferPtr>& inputs) {
    const int width = inputs[1]->width(), height = inputs[1]->height();
    if (width != ColourLookup::side || height != ColourLookup::side) {
        core::log("LookupFilter: a lookup picture is 512 x 512 pixels, not " + std::to_string(width) + " x " +
                  std::to_string(height) + "; the picture passes unchanged");
        return inputs[0];
    }
    return Filter::render(inputs);
}

void LookupFilter::renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) {
    const auto lookup = ColourLookup::fromPicture(inputs[1]->pixels());
    lookup->apply(inputs[0]->pixels(), output.writablePixels());
}

}  // namespace pellix::filters
