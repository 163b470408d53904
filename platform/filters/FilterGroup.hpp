/*
 * Holds the members of a composite filter, together with the places where calls enter and leave
 * it. Membership only keeps filters alive: being added brings a filter no frames, and the initial
 * and terminal filters are set separately, with no check that they are members. Set both before
 * the group is attached to a chain, since calls reach just the filters set at that moment.
 */
#pragma once
#include <memory>
#include <vector>

#include "platform/filters/Filter.hpp"

namespace pellix::filters {

// Filters wired together that act as one: frames given to the group go to its initial filters,
// and the group's output is its terminal filter's.
class FilterGroup : public Output, public Input {
public:
    void addFilter(const std::shared_ptr<Filter>& filter);
    // A group can be a member too.
    void addFilter(const std::shared_ptr<FilterGroup>& group);
    // Nested groups are not listed here.
    const std::vector<std::shared_ptr<Filter>>& filters() const { return filters_; }
    // Takes any `Input`, so a nested group can receive frames too. The whole list is replaced, and
    // the new filters are not told of sizes or rotations passed on earlier.
    void setInitialFilters(std::vector<std::shared_ptr<Input>> initial) { initialFilters_ = std::move(initial); }
    const std::vector<std::shared_ptr<Input>>& initialFilters() const { return initialFilters_; }
    void setTerminalFilter(std::shared_ptr<Output> terminal) { terminalFilter_ = std::move(terminal); }
    const std::shared_ptr<Output>& terminalFilter() const { return terminalFilter_; }

    void setInputFramebuffer(FramebufferPtr framebuffer, int index) override;
    void newFrameReady(int index) override;
    void setInputSize(core::Size2D size, int index) override;
    void setInputRotation(Rotation rotation, int index) override;
    int nextAvailableTextureIndex() const override;
    void inputAttached(int index) override;
    FrameDemand demand(int index) const override;
    void endProcessing() override;

    void addTarget(const std::shared_ptr<Input>& target) override;
    void addTarget(const std::shared_ptr<Input>& target, int index) override;
    void removeTarget(const Input* target) override;
    void removeAllTargets() override;
    std::vector<Target> targets() const override;
    void useNextFrameForImageCapture() override;
    img::ImagePtr imageFromCurrentFramebuffer(img::Orientation orientation = img::Orientation::up) override;
    FramebufferPtr framebufferForOutput() const override;
    FrameDemand outputDemand() const override;

private:
    std::vector<std::shared_ptr<Filter>> filters_;
    // Kept apart because a group is not a `Filter`; held only to keep the nested groups alive.
    std::vector<std::shared_ptr<FilterGroup>> groups_;
    std::vector<std::shared_ptr<Input>> initialFilters_;
    std::shared_ptr<Output> terminalFilter_;
};

}  // namespace pellix::filters
