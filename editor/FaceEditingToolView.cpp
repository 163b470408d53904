/*
 * Keeps one tool's sub-tools in a strip and passes the chosen one to the owner. create fills
 * arrFeatures and gives the strip the same list, so an index means the same sub-tool in both. show
 * picks the starting one and reports it; later presses come in through didSelectToolItem and leave
 * by the same owner call.
 */
#include "editor/FaceEditingToolView.hpp"

#include "editor/ToolBarCollectionFlowLayout.hpp"
#include "foundation/DeviceWrapper.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {

std::shared_ptr<FaceEditingToolView> FaceEditingToolView::create(Tool tool, core::Rect2D frame) {
    // setupViews uses shared_from_this, which needs a shared_ptr to own the view first, so it
    // can't run in the constructor. It also has to have built toolBar_ before the items are handed
    // over below.
    auto view = finishCreation(std::make_shared<FaceEditingToolView>(Private{}, frame));
    view->toolType = tool;
    view->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    view->arrFeatures = ToolItem::subTools(tool);
    view->toolBar_->setArrSecondaryMenuItem(view->arrFeatures);
    view->hide();
    return view;
}

void FaceEditingToolView::setupViews() {
    auto layout = std::make_shared<ToolBarCollectionFlowLayout>();
    layout->setScrollDirection(ui::ScrollDirection::horizontal);
    if (DeviceWrapper::isIpad()) {
        layout->cellItemWidth = 96;
        layout->cellItemSpace = 24;
    } else {
        // The accessories' six sub-tools fit a 375-point phone, evenly spread, none cut at the edge.
        layout->cellItemWidth = 55;
        layout->cellItemSpace = 5;
    }
    toolBar_ = ActionToolBarCollectionView::create(toolContainer().bounds(), layout);
    toolBar_->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    toolBar_->setBackgroundColor(toolContainer().backgroundColor());
    toolBar_->selectionDelegate = std::static_pointer_cast<FaceEditingToolView>(shared_from_this());
    toolBar_->selectionAllowed = true;
    toolContainer().addSubview(toolBar_);
}

void FaceEditingToolView::show() {
    setHidden(false);
    toolBar_->reloadItems();
    // The accessories start on sizing, the action after add.
    const int first = toolType == std::optional<Tool>(Tool::Accessories) ? 1 : 0;
    // The accessories start at index 1 and so need two entries, other tools one. Without this
    // check arrFeatures[first] would read past the end of a shorter list.
    if (static_cast<int>(arrFeatures.size()) < first + 1) core::fatal("A tool view was shown without its sub-tools");
    toolBar_->selectCell(first);
    if (auto owner = delegate.lock()) owner->didSelectSubTool(arrFeatures[first], toolType);
}

void FaceEditingToolView::hide() { setHidden(true); }

void FaceEditingToolView::resetTunes() {
    for (const auto& item : arrFeatures) item->resetTune();
}

void FaceEditingToolView::deselectTool(int index) { toolBar_->deselectCell(index); }

void FaceEditingToolView::didSelectToolItem(const ToolItem::Ptr& item) {
    if (auto owner = delegate.lock()) owner->didSelectSubTool(item, toolType);
}

}  // namespace pellix
