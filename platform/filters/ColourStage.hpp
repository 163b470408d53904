#pragma once
#include <memory>
#include <vector>

namespace pellix::filters {

// One row of straight (not premultiplied) colours, a plane per channel, values 0…1.
struct ColourRow {
    float* red;
    float* green;
    float* blue;
    int count;
};

// A per-pixel colour step with the parameters it was made with. Its results stay within 0…1, as
// they would in an 8-bit frame, so a chain of steps behaves like a chain of frames.
class ColourStage {
public:
    virtual ~ColourStage() = default;
    virtual void apply(const ColourRow& row) const = 0;
    // Whether each channel's result depends on that channel alone.
    virtual bool isPerChannel() const { return false; }
    // Whether `other` is a step of the same kind with the same parameters, mapping every colour as
    // this one does; false where that is not known.
    virtual bool sameAs(const ColourStage&) const { return false; }
};

using ColourStagePtr = std::shared_ptr<const ColourStage>;
using ColourStages = std::vector<ColourStagePtr>;

}  // namespace pellix::filters
