// What the menu does when the user acts on it: buttons, the tool slider, the strips, tool views,
// slider bar and panels, the undo and redo display, and the analytics of each.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <type_traits>
#include <variant>

#include "editor/MenuBar.hpp"
#include "editor/NumberValue.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"
#include "services/EventTracker.hpp"

namespace pellix {
namespace {

// Whether the slider's "Feature used" event was tagged in this run, across editing screens.
bool sliderUseTagged = false;

// Goes byte by byte. The lambda takes unsigned char because std::tolower is undefined for negative
// values, which bytes above 127 become where char is signed.
std::string lowercased(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

void tagClicked(const std::string& screen, const std::string& button) {
    EventTracker::tagEvent("Clicked", {{"screen name", screen}, {"button name", button}});
}

// Prefixes the button name, so "undo" is reported as "edit-undo" on the "edit" screen.
void tagEditClicked(const std::string& button) { tagClicked("edit", "edit-" + button); }

// The item panels' screen names in favourite events.
std::optional<std::string> favouriteScreen(Tool tool) {
    // Having a name here is also the test for being a favourite-capable tool: btnFavouritePressed
    // stops when it gets nullopt, before it asks for a panel.
    switch (tool) {
    case Tool::Filters:
        return "filters";
    case Tool::LightFX:
        return "light fx";
    case Tool::Lip:
        return "lip";
    case Tool::Hair:
        return "hair";
    case Tool::Eye:
        return "eye";
    default:
        return std::nullopt;
    }
}

// The record kind a catalogue tool's panel hands over, as the variant's index, and its name.
struct RecordKind {
    // Must equal the position of the tool's record type in the variant of PanelRecord. Reordering
    // the variant's alternatives means renumbering the table below.
    std::size_t index;
    const char* name;
    // How many leading tunes an item must bring, all non-null. Lip and hair need two because their
    // second tune drives the slider bar.
    std::size_t tunes;
};

std::optional<RecordKind> recordKind(Tool tool) {
    switch (tool) {
    case Tool::Filters:
        return RecordKind{0, "Filter", 1};
    case Tool::LightFX:
        return RecordKind{1, "LightFX", 1};
    case Tool::Eye:
        return RecordKind{2, "Eye", 1};
    case Tool::Lip:
        return RecordKind{3, "Lip", 2};
    case Tool::Hair:
        return RecordKind{4, "Hair", 2};
    default:
        return std::nullopt;
    }
}

// The slider position that gives `value` through the tune's mapping, within the slider's range.
std::optional<float> sliderPositionFor(const Tune& tune, float value) {
    // Linear inverse of the tune's range. With values from -1 to 1 on a slider from -100 to 100,
    // 0.5 gives -100 + 1.5 * 200 / 2 = 50.
    const float range = tune.maxValue - tune.minValue;
    // A zero range would divide by zero, and a NaN or infinite input would spread into the slider.
    // Such input yields no position and the caller leaves the slider where it is.
    if (!std::isfinite(value) || range == 0 || !std::isfinite(range)) return std::nullopt;
    const float position =
        tune.sliderMinValue + (value - tune.minValue) * (tune.sliderMaxValue - tune.sliderMinValue) / range;
    // std::clamp is undefined when its lower bound exceeds the upper, so the bounds are sorted
    // first. That lets a tune map onto a slider that runs from high to low. In the example above,
    // a value of 3 computes to 300 and ends at 100.
    return std::clamp(position, std::min(tune.sliderMinValue, tune.sliderMaxValue),
                      std::max(tune.sliderMinValue, tune.sliderMaxValue));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Strips and tool views

void MenuBar::didSelectFeature(FeatureIndex feature) { selectFeature(feature); }

void MenuBar::selectFeature(FeatureIndex feature) {
    // Tagged before consent is asked, so a refused press is counted too.
    tagEditClicked(lowercased(feature.name()));
    bool allowed = false;
    // The answer comes back through the captured reference, so the call must run before the next
    // line reads it. Without an answer from a delegate the switch counts as refused.
    tellDelegate([&](MenuBarDelegate& d) { allowed = d.menuBarShouldSelect(feature); });
    if (allowed) {
        showFeature(feature);
        // Updated after the switch, and not on refusal, so it still names the earlier feature
        // while showFeature runs.
        prevSelectedFeature_ = feature;
    } else {
        // The pressed tab may already be highlighted, so the highlight is put back on the feature
        // that is still showing.
        featureCollection_->selectCell(prevSelectedFeature_.rawValue());
    }
}

void MenuBar::didSelectToolItem(const ToolItem::Ptr& item) {
    // The type is dereferenced below, so an entry without one stops the program here instead of
    // reading an empty optional.
    if (!item || !item->type) core::fatal("A tool strip reported an entry without a tool");
    const Tool tool = *item->type;
    tagEditClicked(lowercased(tool.analyticsName()));
    // A tool with no case here is tagged as clicked and has no further effect.
    switch (tool) {
    case Tool::Retouch:
        // Retouch opens no tool view or panel from here; the delegate is told directly and the
        // strip stays.
        tellDelegate([](MenuBarDelegate& d) { d.menuBarDidSelect(Tool::Retouch); });
        break;
    case Tool::Smooth:
    case Tool::Smoother:
    case Tool::Heal:
    case Tool::Reshape:
    case Tool::Tavro_Face:
    case Tool::Tavro_Eye:
    case Tool::Tavro_Nose:
    case Tool::Tavro_Lip:
    case Tool::LensBlur:
    case Tool::HSBC:
        openToolView(toolView(tool));
        break;
    case Tool::Whiten:
        openTeethWhiteningTool();
        break;
    case Tool::LightFX:
        openLightFXTool();
        break;
    case Tool::Eye:
        openEyeTool();
        break;
    case Tool::Lip:
        openLipTool();
        break;
    case Tool::Hair:
        openHairTool();
        break;
    default:
        break;
    }
}

void MenuBar::didSelectSubTool(const ToolItem::Ptr& item, std::optional<Tool> tool) {
    if (!tool || !item || !item->type) core::fatal("A tool view reported a sub-tool without its tool");
    // Joins the view's tool and the sub-tool, both lowercased, into one button name of the form
    // "edit-tool-subtool".
    tagEditClicked(lowercased(tool->analyticsName()) + "-" + lowercased(item->type->analyticsName()));
    const TunePtr tune = item->tunes.empty() ? nullptr : item->tunes.front();
    // An entry without a first tune has no slider.
    if (!tune) {
        // Returns before the range switch below, which reads the tune. The entry still becomes the
        // active one before the delegate hears of it.
        bottomSlider_->setHidden(true);
        labelMessage_->setAlpha(0);
        activeToolItem_ = item;
        tellDelegate([&](MenuBarDelegate& d) { d.editingToolViewDidSelect(item, *tool); });
        return;
    }
    // The accessories' slider follows whether an accessory is selected.
    if (*tool != Tool::Accessories) bottomSlider_->setHidden(false);
    // These sub-tools have no use for the slider, so it is hidden again after being shown above.
    // Its range and value are still set further down, while it is out of sight.
    switch (*item->type) {
    case Tool::Eraser:
    case Tool::Reshape:
    case Tool::Refine:
    case Tool::Restore:
    case Tool::Heal:
        bottomSlider_->setHidden(true);
        break;
    default:
        break;
    }
    labelMessage_->setAlpha(0);
    // Set before the delegate is told, so that activeTool and activeTune already answer for the
    // new sub-tool if the delegate asks during the call.
    activeToolItem_ = item;
    // The range is set before the value in every case, so the value is placed against the new
    // sub-tool's limits and not those left by the last one. The named tools keep their position in
    // sliderValue; the rest derive it from value.
    switch (*tool) {
    case Tool::HSBC:
        // The tune with ID 4 is one-sided, from 0 to 100. The other HSBC tunes go both ways, with
        // 0 in the middle of the slider.
        bottomSlider_->setMinimumValue(tune->tuneID == 4 ? 0 : -100);
        bottomSlider_->setMaximumValue(100);
        bottomSlider_->setValue(tune->sliderValue);
        break;
    case Tool::Tavro_Face:
        // The smile can only be increased from 0; the other face sub-tools can go either way.
        bottomSlider_->setMinimumValue(*item->type == Tool::FACE_Smile ? 0 : -100);
        bottomSlider_->setMaximumValue(100);
        bottomSlider_->setValue(tune->sliderValue);
        break;
    case Tool::Tavro_Lip:
    case Tool::Tavro_Nose:
    case Tool::Tavro_Eye:
        bottomSlider_->setMinimumValue(-100);
        bottomSlider_->setMaximumValue(100);
        bottomSlider_->setValue(tune->sliderValue);
        break;
    default:
        bottomSlider_->setMinimumValue(0);
        bottomSlider_->setMaximumValue(100);
        // Here the tune's value is a fraction of the slider's 100 steps, so 0.35 puts the slider
        // at 35.
        bottomSlider_->setValue(tune->value * 100);
        break;
    }
    tellDelegate([&](MenuBarDelegate& d) { d.editingToolViewDidSelect(item, *tool); });
}

// ---------------------------------------------------------------------------------------------
// Panels

bool MenuBar::catalogueRecordFits(Tool tool, const PanelRecord& item) const {
    // The tool must be one that recordKind knows, since the result is dereferenced unchecked.
    // didSelectItem rules out other tools before calling.
    const std::optional<RecordKind> kind = recordKind(tool);
    if (item.record.index() != kind->index) return false;
    const bool present = std::visit([](const auto& record) { return record != nullptr; }, item.record);
    // The size test comes first and short-circuits, which keeps the end iterator inside the list.
    // For lip, an item with one tune fails here without the list being walked.
    const bool tuned = item.tunes.size() >= kind->tunes &&
                       std::all_of(item.tunes.begin(), item.tunes.begin() + static_cast<long>(kind->tunes),
                                   [](const TunePtr& t) { return t != nullptr; });
    return present && tuned;
}

void MenuBar::didSelectItem(Tool tool, const PanelRecord& item) {
    const std::optional<RecordKind> kind = recordKind(tool);
    if (!kind) return;
    // A record that is not the tool's is refused with the message that names the kind expected;
    // the menu and the picture stay as they are.
    if (!catalogueRecordFits(tool, item)) {
        core::log(std::string("didSelectItem(for:item:) must have item as ") + kind->name);
        return;
    }
    // Must come before prepareSliderForItem, which reads the tool and tunes from the active entry.
    // The new entry is built from the item's own tune pointers.
    activeToolItem_ = std::make_shared<ToolItem>("", "", tool, TuneList(item.tunes.begin(), item.tunes.end()));
    prepareSliderForItem();
    tellDelegate([&](MenuBarDelegate& d) {
        std::visit(
            [&](const auto& record) {
                using Record = typename std::decay_t<decltype(record)>::element_type;
                // The branches are compile-time because each delegate method takes a different
                // record type; with plain ifs, the calls for the other types would have to compile
                // too. The index check in catalogueRecordFits has already matched the record to
                // the tool.
                if constexpr (std::is_same_v<Record, Filter>) d.menuBarDidSelectFilter(record);
                if constexpr (std::is_same_v<Record, LightFX>) d.menuBarDidSelectLightFX(record);
                if constexpr (std::is_same_v<Record, EyelashModel>) d.menuBarDidSelectEyelash(record);
                if constexpr (std::is_same_v<Record, LipRecolorModel>) d.menuBarDidSelectLip(record);
                if constexpr (std::is_same_v<Record, HairRecolorModel>) d.menuBarDidSelectHair(record);
            },
            item.record);
    });
    // An eyelash item is required to bring one tune only, so the second slider bar is put away.
    if (tool == Tool::Eye) hideView(extendedMenubar_.get());
    btnFavourite_->setHidden(false);
    // Fit and favourite are shown in turn: Fit is visible exactly when favourite is not. The
    // favourite button must therefore be updated first.
    btnFit_->setHidden(!btnFavourite_->isHidden());
    btnFavourite_->setSelected(item.isFavorite);
    if (extendedMenubar_ && tool == Tool::Lip) extendedMenubar_->titleLabel().setText("Brightness");
    if (extendedMenubar_ && tool == Tool::Hair) {
        // lut, and the methods after gradient (hsv, lutup, hsvup, hsvupdown), cover the hair.
        const bool covers = item.hairMethod == 0 || item.hairMethod > 2;
        // Methods 1 and 2 give "Intensity", while 0, 3 and above give "Coverage".
        extendedMenubar_->titleLabel().setText(covers ? "Coverage" : "Intensity");
    }
}

// Works from the active entry, so the caller must have set it to the chosen item.
void MenuBar::prepareSliderForItem() {
    titleTutorialForPanel();
    showToolLevelBars();
    bottomSlider_->setHidden(false);
    labelMessage_->setAlpha(0);
    bottomSlider_->setMinimumValue(0);
    bottomSlider_->setMaximumValue(100);
    const Tool tool = activeTool();
    // Lip and hair are the tools whose items carry a second tune, so the bar is brought up for
    // them alone, and only if the screen has assigned one.
    if ((tool == Tool::Lip || tool == Tool::Hair) && extendedMenubar_) {
        ui::Slider& slider = extendedMenubar_->slider();
        slider.setMinimumValue(0);
        slider.setMaximumValue(100);
        extendedMenubar_->setHidden(false);
    }
    // Comes last, once both sliders have their 0 to 100 range.
    showTuneValues();
}

void MenuBar::showTuneValues() {
    // The two sliders read different fields: the first takes the stored position, the second
    // scales the tune's value, so 0.4 shows as 40. A missing tune leaves its slider untouched.
    if (const TunePtr tune = activeTune()) bottomSlider_->setValue(tune->sliderValue);
    if (const TunePtr second = extendedTune(); second && extendedMenubar_)
        extendedMenubar_->slider().setValue(second->value * 100);
}

void MenuBar::dropPanelItem() {
    // Read before the active entry is replaced, because the tool is derived from that entry. The
    // new entry keeps the tool but takes the panel's starting tunes.
    const Tool tool = activeTool();
    activeToolItem_ = std::make_shared<ToolItem>("", "", tool, panelTunes(tool));
    bottomSlider_->setHidden(true);
    hideView(extendedMenubar_.get());
}

// ---------------------------------------------------------------------------------------------
// Buttons

void MenuBar::finishTool(bool apply) {
    // Captured up front so that the cleanup, the delegate call and the choice of strip all refer
    // to the same tool, whatever the steps below do to the active entry.
    const Tool active = activeTool();
    // The event is named after the open tool view, while the delegate gets the active entry's
    // tool. With the smile chosen in the face view, the event names Tavro_Face and the delegate
    // hears FACE_Smile.
    const Tool named = activeEditingToolView_ && activeEditingToolView_->toolType ? *activeEditingToolView_->toolType
                                                                                  : active;
    tagEditClicked(lowercased(named.analyticsName()) + (apply ? "-done" : "-cancel"));
    btnFavourite_->setHidden(true);
    btnFit_->setHidden(!btnFavourite_->isHidden());
    // Each panel drops its selection so that it does not reopen with a chosen item. Light effects
    // go back to the Adjust strip; lip, hair and eye go back to Makeup.
    switch (active) {
    case Tool::Filters:
        filterPanel_->clearSelection();
        break;
    case Tool::LightFX:
        lightFXPanel_->clearSelection();
        showAdjustTools();
        break;
    case Tool::Lip:
        lipPanel_->clearSelection();
        showMakeupTools();
        break;
    case Tool::Hair:
        hairPanel_->clearSelection();
        showMakeupTools();
        break;
    case Tool::Eye:
        eyePanel_->clearSelection();
        // Eyelash editing is closed with its own call, ahead of the general apply or cancel below.
        tellDelegate([apply](MenuBarDelegate& d) { d.menuBarFinishEyelashEditing(apply); });
        showMakeupTools();
        break;
    default:
        break;
    }
    tellDelegate([apply, active](MenuBarDelegate& d) {
        if (apply)
            d.menuBarDidApply(active);
        else
            d.menuBarDidCancel(active);
    });
    // Last, so the delegate has heard the outcome before the menu leaves the tool level.
    returnToFeatureLevel();
}

void MenuBar::btnDone(ui::Control*) { finishTool(true); }

void MenuBar::btnCancel(ui::Control*) { finishTool(false); }

void MenuBar::btnTutorial(ui::Control*) {
    // Holds its own reference, so the view stays alive and the same through the steps below.
    const std::shared_ptr<EditingToolView> open = activeEditingToolView_;
    const Tool named = open && open->toolType ? *open->toolType : activeTool();
    tagEditClicked(lowercased(named.eventName()) + "-help");
    // The help press is tagged even without an open tool view, as with a panel tool, but then
    // there is no tutorial to ask for.
    if (!open || !open->toolType) return;
    const Tool tool = *open->toolType;
    tellDelegate([tool](MenuBarDelegate& d) { d.menuBarShowTutorialFor(tool); });
}

void MenuBar::btnUndoPressed(ui::Control*) {
    tagEditClicked("undo");
    // Read before tellDelegate, which may first deliver a queued tool selection. The undo is
    // reported for the tool that was active at the press.
    const Tool tool = activeTool();
    tellDelegate([tool](MenuBarDelegate& d) { d.menuBarDidUndo(tool); });
}

void MenuBar::btnRedoPressed(ui::Control*) {
    tagEditClicked("redo");
    const Tool tool = activeTool();
    tellDelegate([tool](MenuBarDelegate& d) { d.menuBarDidRedo(tool); });
}

void MenuBar::btnCompareTouchedDown(ui::Control*) {
    tagEditClicked("preview");
    tellDelegate([](MenuBarDelegate& d) { d.menuBarDidBeginCompare(); });
}

// Ends what the touch down began; only the press is tagged, so one comparison counts once.
void MenuBar::btnCompareTouchedUp(ui::Control*) {
    tellDelegate([](MenuBarDelegate& d) { d.menuBarDidEndCompare(); });
}

void MenuBar::btnFitPressed(ui::Control*) {
    core::log("Fit Pressed");
    tellDelegate([](MenuBarDelegate& d) { d.menuBarDidTapFit(); });
}

void MenuBar::btnFavouritePressed(ui::Control* sender) {
    // The button flips before the tool is checked. The panel keeps the favourite itself and is
    // toggled separately below.
    if (auto* button = dynamic_cast<ui::Button*>(sender)) button->setSelected(!button->isSelected());
    const Tool tool = activeTool();
    const std::optional<std::string> screen = favouriteScreen(tool);
    if (!screen) return;
    // The tools with a screen name are the same five that have an item panel, so the check above
    // also covers this lookup.
    panel(tool)->toggleFavourite();
    tagClicked(*screen, *screen + "-favourite");
}

// ---------------------------------------------------------------------------------------------
// Sliders

void MenuBar::onSliderValChanged(ui::Slider& sender, const ui::TouchEvent* event) {
    const TunePtr tune = activeTune();
    // Without a tune there is nothing to drive, and the slider's use is not tagged either.
    if (!tune) return;
    // The slider's own touch: another finger resting elsewhere must not stand for the drag.
    std::shared_ptr<ui::Touch> touch;
    if (event) {
        const ui::TouchSet own = event->touchesFor(&sender);
        touch = !own.empty() ? own.front() : !event->allTouches().empty() ? event->allTouches().front() : nullptr;
    }
    // Without a touch the phase is unknown, so the tune is not changed and nobody is told.
    if (touch) {
        switch (touch->phase()) {
        // The position is stored before convertValue is called, because the conversion works from
        // the tune. The start and end of a drag are posted as notifications; the moves between go
        // to the delegate.
        case ui::TouchPhase::began: {
            tune->sliderValue = static_cast<float>(sender.value());
            core::NotificationCenter::defaultCenter().post(SlidingDidBegin, nullptr,
                                                           {{"intensity", tune->convertValue()}});
            break;
        }
        case ui::TouchPhase::moved: {
            tune->sliderValue = static_cast<float>(sender.value());
            const float value = tune->convertValue();
            tellDelegate([value](MenuBarDelegate& d) { d.sliderValueChanged(value); });
            break;
        }
        case ui::TouchPhase::ended:
            tune->sliderValue = static_cast<float>(sender.value());
            core::NotificationCenter::defaultCenter().post(SlidingDidEnd, nullptr, {{"intensity", tune->convertValue()}});
            break;
        // Other phases do not store a position, though the value label is still refreshed.
        default:
            break;
        }
        updateSliderValueLabel();
    }
    if (!sliderUseTagged) {
        sliderUseTagged = true;
        EventTracker::tagEvent("Feature used", {{"screen name", "edit"}, {"feature name", "edit-slider"}});
    }
}

// The states must be read before the loop hides the buttons. Each call needs a matching
// restoreButtons: a second call in between would record all five as hidden and they would stay so.
void MenuBar::rememberAndHideButtons() {
    isHiddenUndo_ = btnUndo_->isHidden();
    isHiddenRedo_ = btnRedo_->isHidden();
    isHiddenFavourite_ = btnFavourite_->isHidden();
    isHiddenCompare_ = btnCompare_->isHidden();
    isHiddenFit_ = btnFit_->isHidden();
    for (const auto& button : {btnUndo_, btnRedo_, btnFavourite_, btnCompare_, btnFit_}) button->setHidden(true);
}

void MenuBar::restoreButtons() {
    btnUndo_->setHidden(isHiddenUndo_);
    btnRedo_->setHidden(isHiddenRedo_);
    btnFavourite_->setHidden(isHiddenFavourite_);
    btnCompare_->setHidden(isHiddenCompare_);
    btnFit_->setHidden(isHiddenFit_);
}

void MenuBar::sliderTouchDown(ui::Control*) {
    updateSliderValueLabel();
    // Starts from transparent, so the label fades in even if an earlier fade left it partly
    // visible.
    lblSliderValue_->setAlpha(0);
    ui::View::animate(valueLabelFadeSeconds, [this] { lblSliderValue_->setAlpha(1); });
    rememberAndHideButtons();
}

void MenuBar::sliderTouchUP(ui::Control*) {
    updateSliderValueLabel();
    lblSliderValue_->setAlpha(1);
    ui::View::animate(valueLabelFadeSeconds, [this] { lblSliderValue_->setAlpha(0); });
    restoreButtons();
}

// Uses the same five saved states as the tool slider, but leaves the value label alone.
void MenuBar::extendedSliderTouchDown() { rememberAndHideButtons(); }

void MenuBar::extendedSliderTouchUp() { restoreButtons(); }

void MenuBar::extendedSliderValueChanged() {
    // Nothing is stored here, unlike in onSliderValChanged, so the second tune must already hold
    // the new position when this is called. The delegate gets the value through the same call as
    // for the first slider.
    const TunePtr tune = extendedTune();
    if (!tune) return;
    const float value = tune->convertValue();
    tellDelegate([value](MenuBarDelegate& d) { d.sliderValueChanged(value); });
}

TunePtr MenuBar::extendedSliderTune() { return extendedTune(); }

// ---------------------------------------------------------------------------------------------
// Undo and redo

void MenuBar::updateUndoRedoButtons(std::optional<std::pair<bool, bool>> canUndoRedo) {
    if (!canUndoRedo) {
        btnUndo_->setHidden(true);
        btnRedo_->setHidden(true);
        return;
    }
    // Goes through the record form so that both paths share one display rule. The codes are 0 or 1
    // here, so the buttons are shown, and without an intensity the slider does not move.
    support::ZVObject info;
    info.updateValue(canUndoRedo->first ? 1 : 0, "canUndo");
    info.updateValue(canUndoRedo->second ? 1 : 0, "canRedo");
    updateUndoRedo(info);
}

void MenuBar::updateUndoRedo(const support::ZVObject& info) {
    const TunePtr tune = activeTune();
    if (const std::optional<double> intensity = numberValue(info.valueForKey("intensity")); intensity && tune) {
        // Back to the slider position that gives the strength through the tune's own mapping.
        if (const std::optional<float> position = sliderPositionFor(*tune, static_cast<float>(*intensity))) {
            tune->sliderValue = *position;
            bottomSlider_->setValue(tune->sliderValue);
            tune->convertValue();
        }
    }
    // Both are shown first, which undoes the hiding of an earlier record; the codes then hide them
    // again where needed.
    btnUndo_->setHidden(false);
    btnRedo_->setHidden(false);
    // A record without a code reads as 0: nothing to undo or redo.
    const auto code = [&](const char* key) {
        // Fractions are cut off, so 1.9 reads as 1, and a NaN or infinite number counts as 0.
        const double n = numberValue(info.valueForKey(key)).value_or(0);
        return std::isfinite(n) ? std::trunc(n) : 0.0;
    };
    const double canUndo = code("canUndo"), canRedo = code("canRedo");
    if (canUndo > 1) btnUndo_->setHidden(true);
    if (canRedo > 1) btnRedo_->setHidden(true);
    // Only the undo code can hide the slider; a redo code of 3 hides just its button.
    if (canUndo == 3) bottomSlider_->setHidden(true);
    // Any code but 0 enables the button, including those that hide it.
    btnUndo_->setEnabled(canUndo != 0);
    btnRedo_->setEnabled(canRedo != 0);
    core::UserInfo posted = info.serializeIntoInfo();
    // The three entries are copied as they came, over whatever the serialized record holds under
    // these keys, so observers see the raw values and not the truncated codes. Absent ones are not
    // added.
    for (const char* key : {"intensity", "canUndo", "canRedo"})
        if (std::any value = info.valueForKey(key); value.has_value()) posted[key] = std::move(value);
    core::NotificationCenter::defaultCenter().post(projectUndoRedoStackChanged, nullptr, std::move(posted));
}

}  // namespace pellix
