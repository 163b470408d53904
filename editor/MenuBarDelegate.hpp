#pragma once
#include <memory>

#include "foundation/FeatureIndex.hpp"
#include "foundation/Tool.hpp"
#include "foundation/ToolItem.hpp"

namespace pellix {

class Filter;
class LightFX;
class LipRecolorModel;
class HairRecolorModel;
class EyelashModel;
namespace ui {
class Button;
}

// How the bottom menu hands every action that concerns the picture to its owner, the editing
// screen. The menu switches its own tabs, strips, panels and slider first and then tells the
// delegate; it holds the delegate weakly and calls nothing once it is gone.
//
// Orders a delegate can rely on: done closes the open item panel, then (for the eyelash tool)
// finishes the eyelash editing with true, then applies; cancel the same with false and cancel.
// Opening the lip, eyelash or hair panel first sends the item call with no model, then selects the
// tool. Opening a tool view reports its first sub-tool, then selects the tool (the teeth tool view
// asks for the teeth mask before both). A feature switch that the delegate refuses keeps the old tab.
class MenuBarDelegate {
public:
    virtual ~MenuBarDelegate() = default;

    // May the menu switch to the feature? The delegate may prepare the canvas, or say why not.
    virtual bool menuBarShouldSelect(FeatureIndex feature) = 0;
    // A tool was opened: make it current on the canvas.
    virtual void menuBarDidSelect(Tool tool) = 0;
    // A sub-tool was chosen in the open tool view of `tool`.
    virtual void editingToolViewDidSelect(const ToolItem::Ptr& subTool, Tool tool) = 0;
    // Done: commit the active tool's result as a new picture state.
    virtual void menuBarDidApply(Tool activeTool) = 0;
    // Cancel: drop the active tool's pending changes.
    virtual void menuBarDidCancel(Tool activeTool) = 0;
    virtual void menuBarDidUndo(Tool activeTool) = 0;
    virtual void menuBarDidRedo(Tool activeTool) = 0;
    // The compare button went down: show the unedited picture; up: hide it again.
    virtual void menuBarDidBeginCompare() = 0;
    virtual void menuBarDidEndCompare() = 0;
    // The converted value of the tune a slider drives.
    virtual void sliderValueChanged(float value) = 0;
    // Re-apply the current colour of the lip pass (else the hair pass); the value is not read.
    // The menu never sends it.
    virtual void recolorValueChanged(float) {}
    // Re-apply the current colour of the hair pass; the value is not read. The menu never sends it.
    virtual void hairRecolorValueChanged(float) {}
    virtual void menuBarDidSelectFilter(const std::shared_ptr<Filter>& filter) = 0;
    virtual void menuBarDidSelectLightFX(const std::shared_ptr<LightFX>& lightFX) = 0;
    // With a model: apply the colour; with none: the tool opened, prepare its mask and empty pass.
    virtual void menuBarDidSelectLip(const std::shared_ptr<LipRecolorModel>& lip) = 0;
    virtual void menuBarDidSelectEyelash(const std::shared_ptr<EyelashModel>& eyelash) = 0;
    virtual void menuBarDidSelectHair(const std::shared_ptr<HairRecolorModel>& hair) = 0;
    // The teeth tool view is about to show: build the teeth mask, then open the whitening pass.
    virtual void menuBarNeedsTeethMask() = 0;
    // Slide the screen's top bar out of sight (true) or back.
    virtual void menuBarHideTopBar(bool hide) = 0;
    virtual void menuBarShowTutorialFor(Tool tool) = 0;
    // Zoom the canvas back to fit the picture.
    virtual void menuBarDidTapFit() = 0;
    // The editing screen's own mask button; the menu never sends it.
    virtual void btnMaskButtonPressed(ui::Button*) {}
    // Done (true) or cancel (false) while the eyelash tool is active, before apply or cancel.
    virtual void menuBarFinishEyelashEditing(bool keep) = 0;
};

}  // namespace pellix
