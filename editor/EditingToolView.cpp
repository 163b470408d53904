/*
 * Builds a tool's panel from two nested white views and shows or hides it as a whole. Creation
 * makes the object first and then runs the loading and setup steps, so that overrides in
 * subclasses are reached.
 */
#include "editor/EditingToolView.hpp"

namespace pellix {
namespace {
constexpr unsigned fills = ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight;
}  // namespace

EditingToolView::EditingToolView(Private, core::Rect2D frame) : ui::View(frame) {}

std::shared_ptr<EditingToolView> EditingToolView::create(core::Rect2D frame) {
    return finishCreation(std::make_shared<EditingToolView>(Private{}, frame));
}

void EditingToolView::loadFromNib() {
    // The interface description: a white root over the whole view, the strip's area filling it.
    container_ = std::make_shared<ui::View>(bounds());
    // Both views start at their parent's full bounds and stretch with it, so no layout code is
    // needed here.
    container_->setAutoresizingMask(fills);
    container_->setBackgroundColor(ui::Color::white());
    toolContainer_ = std::make_shared<ui::View>(container_->bounds());
    toolContainer_->setAutoresizingMask(fills);
    toolContainer_->setBackgroundColor(ui::Color::white());
    container_->addSubview(toolContainer_);
    addSubview(container_);
}

void EditingToolView::show() { setHidden(false); }

void EditingToolView::hide() { setHidden(true); }

}  // namespace pellix
