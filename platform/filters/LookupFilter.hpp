#pragma once
#include <memory>

#include "platform/filters/ColourLookup.hpp"
#include "platform/filters/Filter.hpp"

namespace pellix::filters {

// Colours input 0 (the picture) through the lookup picture at input 1 (see ColourLookup). A lookup
// picture of the wrong size leaves the picture as it is, and says so on the console.
class LookupFilter : public Filter {
public:
    LookupFilter() : Filter(2) {}

    // The table a run with this lookup picture colours through, kept for the next run, prepared for
    // pictures the size of `picture`; none for a lookup picture of the wrong size (a run lets the
    // picture pass unchanged). For callers that colour rows themselves, as part of other work.
    std::shared_ptr<const ColourLookup> tableFor(const img::Bitmap& lookupPicture, const img::Bitmap& picture);

protected:
    FramebufferPtr render(const std::vector<FramebufferPtr>& inputs) override;
    void renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) override;
    bool inputScalesWithOutput(int index) const override { return index == 0; }

private:
    // The table of the lookup picture, made anew only when the picture's pixels change: a filter is
    // mostly run again with the same lookup (a slider moved, the same filter chosen again).
    // Callers may keep the table past the next change: it is replaced, never changed, apart from
    // being prepared for large pictures.
    const std::shared_ptr<ColourLookup>& keptTableFor(const img::Bitmap& lookupPicture, bool large);

    cv::Mat tablePixels_;  // a copy of the pixels the table was made from
    std::shared_ptr<ColourLookup> table_;
};

}  // namespace pellix::filters
