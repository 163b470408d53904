#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "canvas/SliderNotifications.hpp"
#include "editor/AccessoriesPanel.hpp"
#include "editor/ActionToolBarCollectionView.hpp"
#include "editor/EditingToolView.hpp"
#include "editor/ExtendedMenuBar.hpp"
#include "editor/FaceEditingToolView.hpp"
#include "editor/FeatureToolBarCollectionView.hpp"
#include "editor/MenuBarDelegate.hpp"
#include "editor/MenuTopBarView.hpp"
#include "foundation/FeatureIndex.hpp"
#include "foundation/ToolItem.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/support/ZVObject.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/Slider.hpp"

namespace pellix {

// The bottom menu of the editing screen: the six feature tabs, the tool strips of the Face,
// face-tune, Adjust and Makeup features, the item panels of the catalogue tools, one tool view per
// tool with sub-tools, the tool slider with its value label, the second slider bar, a message
// label and the undo, redo, compare, fit, favourite, tutorial, done and cancel buttons.
//
// It walks between three levels: a feature (its strip shown under the feature tabs), a tool view
// or an item panel (the action bar with done and cancel in place of the tabs), and back. It keeps
// the parameters the sliders drive and reports every choice to its delegate, the editing screen,
// after switching its own views; it never touches the canvas. Main thread only.
class MenuBar : public ui::View,
                public FeatureSelectionDelegate,
                public ActionToolBarSelectionDelegate,
                public EditingToolDelegate,
                public ExtendedMenubarDelegate,
                public AccesoriesPanelDelegate {
public:
    // Makes the item panel of a catalogue tool over the frame. Without a maker, or when it makes
    // nothing, the tool gets an empty panel.
    using PanelMaker = std::function<std::shared_ptr<AccessoriesPanel>(Tool tool, core::Rect2D frame)>;

    // Posted with "intensity" (the converted value of the slider's tune, a float) when a drag of
    // the tool slider starts and ends.
    static constexpr const char* SlidingDidBegin = kMenuBarSliderDidBeginSliding;
    static constexpr const char* SlidingDidEnd = kMenuBarSliderDidEndSliding;
    // Posted with the undo/redo record's entries whenever the undo and redo buttons are updated.
    static constexpr const char* projectUndoRedoStackChanged = "projectUndoRedoStackChanged";

    static constexpr double barSlideSeconds = 0.2;
    static constexpr double valueLabelFadeSeconds = 0.2;
    static constexpr double messageFadeInSeconds = 0.24;
    static constexpr double messageHoldSeconds = 0.5;
    static constexpr double messageFadeOutSeconds = 0.22;

    // The menu as its interface description builds it, set up, for a screen of the frame's width.
    static std::shared_ptr<MenuBar> loadFromNib(core::Rect2D frame, PanelMaker makePanel = {});
    ~MenuBar() override;

    // The tunes the menu gives a catalogue tool's entry when its panel opens (none for other tools).
    static TuneList panelTunes(Tool tool);

    // --- Outlets of the interface description.
    ui::Label& lblSliderValue() const { return *lblSliderValue_; }
    MenuTopBarView& viewMenuTopBar() const { return *viewMenuTopBar_; }
    ui::View& viewMenuConatiner() const { return *viewMenuConatiner_; }
    ui::Button& btnUndo() const { return *btnUndo_; }
    ui::Button& btnRedo() const { return *btnRedo_; }
    ui::Button& btnCompare() const { return *btnCompare_; }
    ui::Slider& bottomSlider() const { return *bottomSlider_; }
    ui::Label& labelMessage() const { return *labelMessage_; }
    ui::View& viewActionBar() const { return *viewActionBar_; }
    ui::Button& btnTutorial() const { return *btnTutorial_; }
    ui::Button& btnFavourite() const { return *btnFavourite_; }
    ui::Button& btnFit() const { return *btnFit_; }
    ui::Button& btnDone() const { return *btnDone_; }
    ui::Button& btnCancel() const { return *btnCancel_; }
    ui::View& viewBottomBar() const { return *viewBottomBar_; }
    ui::View& topBarComponentContainerView() const { return *topBarComponentContainerView_; }
    FeatureToolBarCollectionView& featureCollection() const { return *featureCollection_; }
    ui::View& featureToolCollectionContainer() const { return *featureToolCollectionContainer_; }

    // --- Assigned by the editing screen.
    std::weak_ptr<MenuBarDelegate> menuBarDelegate;
    // The screen's own mask button: shown for the lip, hair and eyelash tools, hidden otherwise.
    std::weak_ptr<ui::Button> btnMaskEdit;
    const std::shared_ptr<ExtendedMenuBar>& extendedMenubar() const { return extendedMenubar_; }
    // Makes the menu the slider bar's delegate and hides the bar.
    void setExtendedMenubar(std::shared_ptr<ExtendedMenuBar> bar);

    // --- Where the menu is.
    ui::View* selectedFeatureView() const { return selectedFeatureView_.get(); }
    std::optional<FeatureIndex> selectedFeature() const { return selectedFeature_; }
    // The feature last switched to by a tab press; the highlight returns to it when a switch is refused.
    FeatureIndex prevSelectedFeature() const { return prevSelectedFeature_; }
    const std::shared_ptr<EditingToolView>& activeEditingToolView() const { return activeEditingToolView_; }
    // The entry whose tunes the sliders drive: the open panel tool, the chosen item or sub-tool.
    const ToolItem::Ptr& activeToolItem() const { return activeToolItem_; }
    // The tool of the active entry; `None` without one.
    Tool activeTool() const;
    // The first tune of the active entry, and the second (the slider bar's).
    TunePtr activeTune() const;
    TunePtr extendedTune() const;
    // The height the menu takes from the screen: the strip area and the bottom bar.
    static double contentHeight();

    // --- Strips, panels and tool views, made at set-up.
    const std::shared_ptr<ActionToolBarCollectionView>& faceToolCollection() const { return faceToolCollection_; }
    const std::shared_ptr<ActionToolBarCollectionView>& glimoraToolCollection() const { return glimoraToolCollection_; }
    const std::shared_ptr<ActionToolBarCollectionView>& adjustToolCollection() const { return adjustToolCollection_; }
    const std::shared_ptr<ActionToolBarCollectionView>& makeupToolCollection() const { return makeupToolCollection_; }
    // The item panel of `Filters`, `LightFX`, `Lip`, `Eye` or `Hair`; none for another tool.
    std::shared_ptr<AccessoriesPanel> panel(Tool tool) const;
    // The tool view of a tool with sub-tools; none for another tool.
    std::shared_ptr<FaceEditingToolView> toolView(Tool tool) const;

    // --- Set-up and levels (overridable in the order the menu declares them).
    virtual void setUp();
    virtual void SelectionChangeWithNotification(const core::Notification& notification);
    virtual void setUndoRedoButtonFrame();
    virtual void applyShadow(ui::View& view);
    virtual void setUpSlider();
    virtual void setUpFaceToolBar();
    virtual void setUpGlimoraToolBar();
    virtual void setUpAdjustToolBar();
    virtual void setUpMakeupToolBar();
    virtual void setUpLightFXPanel();
    virtual void setUpLipPanel();
    virtual void setUpHairPanel();
    virtual void setUpEyePanel();
    virtual void setUpFilterPanel();
    virtual void setUpAccessoriesToolView();
    // The editor's tunes for the active entry; an empty list, or no active entry, changes nothing.
    virtual void setTunes(const TuneList& tunes);
    // The sliders moved to where the active entry's tunes stand, once the delegate has given an
    // item the values of the face it is chosen for.
    void showTuneValues();
    // The panel tool's entry as when the tool opened: no item, no sliders (another face is edited,
    // and no item acts on it yet).
    void dropPanelItem();
    // Switches to the feature's strip (or, for Filters and Accessories, straight to their tool).
    virtual void showFeature(FeatureIndex feature);
    virtual void showFaceTools();
    virtual void showGlimoraTools();
    virtual void showAdjustTools();
    virtual void showFilterPanel();
    virtual void openLipTool();
    virtual void openEyeTool();
    virtual void hideView(ui::View* view);
    virtual void showView(ui::View* view);
    virtual void openHairTool();
    virtual void openLightFXTool();
    virtual void openAccessories();
    virtual void showMakeupTools();
    virtual void openSmootherTool();
    virtual void openTeethWhiteningTool();
    virtual void openReshapeTool();
    // A status line in place of the top bar's buttons, faded in, held and faded out (about a
    // second unless told). A text longer than the line takes the lines it needs, as wide as the
    // bar, its box growing from the line's place over the canvas.
    virtual void showMessage(const std::string& text, double holdSeconds = messageHoldSeconds);
    virtual void showActionBar(bool show, bool animated);
    virtual void showFeatureBar(bool show, bool animated);

    void hideSlider();
    void openToolView(const std::shared_ptr<FaceEditingToolView>& view);
    void returnToFeatureLevel();
    void updateSliderValueLabel();
    // Shows the first Face tool (Retouch) as selected, or stops doing so.
    void markRetouchApplied(bool applied);
    // Deselects a sub-tool of a face-tune tool view: part 0 face, 1 eyes, 2 nose, 3 lips.
    void deselectFaceTuningTool(int index, int part);

    // --- Actions.
    // A tab press as the user makes it: the event, the delegate's consent, then the switch.
    void selectFeature(FeatureIndex feature);
    void btnUndoPressed(ui::Control* sender);
    void btnRedoPressed(ui::Control* sender);
    void btnCompareTouchedDown(ui::Control* sender);
    void btnCompareTouchedUp(ui::Control* sender);
    void btnFitPressed(ui::Control* sender);
    void btnFavouritePressed(ui::Control* sender);
    void btnDone(ui::Control* sender);
    void btnCancel(ui::Control* sender);
    void btnTutorial(ui::Control* sender);
    void sliderTouchDown(ui::Control* sender);
    void sliderTouchUP(ui::Control* sender);
    // The tool slider moved; the touch's phase tells the start, the moves and the end of a drag.
    void onSliderValChanged(ui::Slider& sender, const ui::TouchEvent* event);

    // Hides both buttons (no undo manager), or shows what an undo manager can do.
    void updateUndoRedoButtons(std::optional<std::pair<bool, bool>> canUndoRedo);
    template <class UndoManager>
    void updateUndoRedoButtons(const UndoManager* manager) {
        if (!manager) return updateUndoRedoButtons(std::nullopt);
        updateUndoRedoButtons(std::pair<bool, bool>{manager->canUndo(), manager->canRedo()});
    }
    // Shows an undo/redo record: "canUndo" and "canRedo" 0 disabled, 1 enabled, 2 hidden, 3 also
    // the slider hidden; an optional "intensity" (the active effect's strength) moves the slider.
    void updateUndoRedo(const support::ZVObject& info);

    // --- What the strips, tool views, slider bar and panels report.
    void didSelectFeature(FeatureIndex feature) override;
    void didSelectToolItem(const ToolItem::Ptr& item) override;
    void didSelectSubTool(const ToolItem::Ptr& item, std::optional<Tool> tool) override;
    void extendedSliderTouchUp() override;
    void extendedSliderTouchDown() override;
    void extendedSliderValueChanged() override;
    TunePtr extendedSliderTune() override;
    void didSelectItem(Tool tool, const PanelRecord& item) override;

    // Sets the menu up once its interface is built.
    void awakeFromNib() override;
    void layoutSubviews() override;

    struct Private {};
    MenuBar(Private, core::Rect2D frame, PanelMaker makePanel);

private:
    // The interface description: the view tree and its outlets.
    void buildInterface();
    void wireActions();
    std::shared_ptr<ActionToolBarCollectionView> makeToolStrip(ToolItem::List items);
    std::shared_ptr<AccessoriesPanel> makePanel(Tool tool);
    std::shared_ptr<FaceEditingToolView> makeToolView(Tool tool);
    std::shared_ptr<MenuBar> self();
    // The message's box for its text: the line in the top bar's middle when the text fits on it.
    void placeMessage();

    // Shows a feature's strip in place of the current feature view.
    void showStrip(const std::shared_ptr<ActionToolBarCollectionView>& strip);
    void hideSelectedFeatureView();
    void presentFeatureView(const std::shared_ptr<ui::View>& view);
    // Opens the panel of a catalogue tool at the tool level.
    void openPanelTool(Tool tool);
    void showToolLevelBars();
    // The tutorial button of a panel tool: disabled, titled with the tool's name.
    void titleTutorialForPanel();
    void prepareSliderForItem();
    // Slides a bar in or out at the bottom of the bottom bar; `moves` counts the bar's slides.
    void moveBar(ui::View& bar, std::uint64_t MenuBar::*moves, bool show, bool animated);
    void finishTool(bool apply);
    bool catalogueRecordFits(Tool tool, const PanelRecord& item) const;

    // Every delegate call goes through here: a tool call still queued is delivered first, so the
    // delegate always hears of a tool before anything done with it.
    void tellDelegate(const std::function<void(MenuBarDelegate&)>& call);
    // The tool call that waits for the current event handling to end.
    void queueToolSelection(Tool tool);
    void deliverQueuedToolSelection();

    void rememberAndHideButtons();
    void restoreButtons();

    PanelMaker makePanel_;

    std::shared_ptr<ui::Label> lblSliderValue_;
    std::shared_ptr<MenuTopBarView> viewMenuTopBar_;
    std::shared_ptr<ui::View> viewMenuConatiner_;
    std::shared_ptr<ui::Button> btnUndo_, btnRedo_, btnCompare_;
    std::shared_ptr<ui::Slider> bottomSlider_;
    std::shared_ptr<ui::Label> labelMessage_;
    std::shared_ptr<ui::View> viewActionBar_;
    std::shared_ptr<ui::Button> btnTutorial_, btnFavourite_, btnFit_, btnDone_, btnCancel_;
    std::shared_ptr<ui::View> viewBottomBar_;
    std::shared_ptr<ui::View> topBarComponentContainerView_;
    std::shared_ptr<FeatureToolBarCollectionView> featureCollection_;
    std::shared_ptr<ui::View> featureToolCollectionContainer_;

    std::shared_ptr<ExtendedMenuBar> extendedMenubar_;
    std::shared_ptr<ui::View> selectedFeatureView_;
    std::optional<FeatureIndex> selectedFeature_;
    FeatureIndex prevSelectedFeature_ = FeatureIndex::Face;

    std::shared_ptr<ActionToolBarCollectionView> faceToolCollection_, glimoraToolCollection_, adjustToolCollection_,
        makeupToolCollection_;
    std::shared_ptr<AccessoriesPanel> filterPanel_, lightFXPanel_, lipPanel_, eyePanel_, hairPanel_;
    std::shared_ptr<FaceEditingToolView> smoothEditingToolView_, smootherEditingToolView_,
        teethWhiteningEditingToolView_, healEditingToolView_, reshapeEditingToolView_, accessoriesEditingToolView_,
        tavroFaceEditingToolView_, tavroEyeEditingToolView_, tavroNoseEditingToolView_, tavroLipEditingToolView_,
        lensBlurEditingToolView_, hsbcEditingToolView_;
    std::shared_ptr<EditingToolView> activeEditingToolView_;
    ToolItem::Ptr activeToolItem_;

    // The buttons' hidden states while a slider is held.
    bool isHiddenUndo_ = false, isHiddenRedo_ = false, isHiddenFavourite_ = false, isHiddenCompare_ = false,
         isHiddenFit_ = false;

    std::uint64_t featureBarMoves_ = 0, actionBarMoves_ = 0;
    std::optional<Tool> queuedToolSelection_;
    // Which message is showing; an older message's fade leaves the newer one alone.
    std::uint64_t messageNumber_ = 0;
    std::shared_ptr<core::ObserverToken> sliderHideObserver_;
};

}  // namespace pellix
