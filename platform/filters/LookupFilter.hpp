#pragma once
#include <optional>

#include "platform/filters/ColourLookup.hpp"
#include "platform/filters/Filter.hpp"

namespace pellix::filters {

// Colours input 0 (the picture) through the lookup picture at input 1 (see ColourLookup). A lookup
// picture of the wrong size leaves the picture as it is, and says so on the console.
class LookupFilter : public Filter {
public:
    LookupFilter() : Filter(2) {}

protected:
    FramebufferPtr render(const std::vector<FramebufferPtr>& inputs) override;
    void renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) override;
    bool inputScalesWithOutput(int index) const override { return index == 0; }

private:
    // The table of the lookup picture, made anew only when the picture's pixels change: a filter is
    // mostly run again with the same lookup (a slider moved, the same filter chosen again).
    const ColourLookup& tableFor(const img::Bitmap& picture, bool large);

    cv::Mat tablePixels_;  // a copy of the pixels the table was made from
    std::optional<ColourLookup> table_;
};

}  // namespace pellix::filters
