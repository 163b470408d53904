#pragma once
#include <memory>

#include "editor/ActionToolBarCollectionView.hpp"
#include "editor/EditingToolView.hpp"

namespace pellix {

// The tool view of one tool with sub-tools: a strip of the sub-tools that keeps a selection.
// Showing it replays the strip's cells, selects the first sub-tool (the size action for the
// accessories) and reports it; every press is passed on.
class FaceEditingToolView : public EditingToolView, public ActionToolBarSelectionDelegate {
public:
    // Made hidden, resizing with its superview, with the tool's sub-tools in its strip.
    static std::shared_ptr<FaceEditingToolView> create(Tool tool, core::Rect2D frame);

    ToolItem::List arrFeatures;
    const std::shared_ptr<ActionToolBarCollectionView>& toolBar() const { return toolBar_; }

    void setupViews() override;
    // Showing a tool view without a sub-tool to start with is a programming error.
    void show() override;
    void hide() override;
    // Puts every sub-tool's slider parameter back to its default.
    void resetTunes() override;
    virtual void deselectTool(int index);

    void didSelectToolItem(const ToolItem::Ptr& item) override;

    using EditingToolView::EditingToolView;

private:
    std::shared_ptr<ActionToolBarCollectionView> toolBar_;
};

}  // namespace pellix
