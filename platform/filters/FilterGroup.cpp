/*
 * Passes calls through at both ends of a set of wired filters and renders nothing itself. Input
 * calls go to each initial filter in list order, with the same index and the same shared frame;
 * output calls go to the terminal filter. Frames travel between the two through targets attached
 * on the members themselves, which adding a filter here does not do. Without a terminal filter,
 * new targets are ignored and requests for a picture or frame give null.
 */
#include "platform/filters/FilterGroup.hpp"

namespace pellix::filters {

void FilterGroup::addFilter(const std::shared_ptr<Filter>& filter) {
    if (filter) filters_.push_back(filter);
}

void FilterGroup::addFilter(const std::shared_ptr<FilterGroup>& group) {
    if (group) groups_.push_back(group);
}

void FilterGroup::setInputFramebuffer(FramebufferPtr framebuffer, int index) {
    for (const auto& filter : initialFilters_) filter->setInputFramebuffer(framebuffer, index);
}

// The frame has to be set through `setInputFramebuffer` first: a `Filter` ignores this call while
// that input is empty.
void FilterGroup::newFrameReady(int index) {
    for (const auto& filter : initialFilters_) filter->newFrameReady(index);
}

void FilterGroup::setInputSize(core::Size2D size, int index) {
    for (const auto& filter : initialFilters_) filter->setInputSize(size, index);
}

void FilterGroup::setInputRotation(Rotation rotation, int index) {
    for (const auto& filter : initialFilters_) filter->setInputRotation(rotation, index);
}

// The first initial filter answers for the others, though an index passed to the group goes to
// them all.
int FilterGroup::nextAvailableTextureIndex() const {
    return initialFilters_.empty() ? 0 : initialFilters_.front()->nextAvailableTextureIndex();
}

void FilterGroup::inputAttached(int index) {
    for (const auto& filter : initialFilters_) filter->inputAttached(index);
}

FrameDemand FilterGroup::demand(int index) const {
    FrameDemand demand;
    bool any = false;
    for (const auto& filter : initialFilters_) {
        // The first answer replaces the default `FrameDemand`, so that default never enters the
        // combination.
        demand = any ? demand.combined(filter->demand(index)) : filter->demand(index);
        any = true;
    }
    return any ? demand : FrameDemand::fullResolution();
}

void FilterGroup::endProcessing() {
    for (const auto& filter : initialFilters_) filter->endProcessing();
}

// The target is attached to the terminal filter of the moment and does not move when that filter
// is replaced, so set the terminal filter before adding targets.
void FilterGroup::addTarget(const std::shared_ptr<Input>& target) {
    if (terminalFilter_) terminalFilter_->addTarget(target);
}

void FilterGroup::addTarget(const std::shared_ptr<Input>& target, int index) {
    if (terminalFilter_) terminalFilter_->addTarget(target, index);
}

void FilterGroup::removeTarget(const Input* target) {
    if (terminalFilter_) terminalFilter_->removeTarget(target);
}

void FilterGroup::removeAllTargets() {
    if (terminalFilter_) terminalFilter_->removeAllTargets();
}

std::vector<Output::Target> FilterGroup::targets() const {
    return terminalFilter_ ? terminalFilter_->targets() : std::vector<Target>{};
}

void FilterGroup::useNextFrameForImageCapture() {
    if (terminalFilter_) terminalFilter_->useNextFrameForImageCapture();
}

img::ImagePtr FilterGroup::imageFromCurrentFramebuffer(img::Orientation orientation) {
    return terminalFilter_ ? terminalFilter_->imageFromCurrentFramebuffer(orientation) : nullptr;
}

FramebufferPtr FilterGroup::framebufferForOutput() const {
    return terminalFilter_ ? terminalFilter_->framebufferForOutput() : nullptr;
}

FrameDemand FilterGroup::outputDemand() const {
    return terminalFilter_ ? terminalFilter_->outputDemand() : FrameDemand::fullResolution();
}

}  // namespace pellix::filters
