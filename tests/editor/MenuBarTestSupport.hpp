#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "editor/MenuBar.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "tests/editor/EditorTestSupport.hpp"
#include "tests/platform/cloud/AnalyticsEvents.hpp"
#include "tests/services/AnalyticsFixture.hpp"

namespace pellix::test {

// What the menu told its owner and its panels, in order, as short lines ("didSelect Smooth").
using CallLog = std::vector<std::string>;

inline std::string name(Tool tool) { return std::string(tool.rawValue()); }

// A "Clicked" event as the analytics file records it, without its time.
inline nlohmann::json clicked(const std::string& screen, const std::string& button) {
    return {{"name", "Clicked"}, {"params", {{"screen_name", screen}, {"button_name", button}}}};
}

// A stand-in for a catalogue record the menu only passes on: a distinct pointer it never reads.
template <class Record>
std::shared_ptr<Record> standInRecord() {
    auto token = std::make_shared<char>();
    return std::shared_ptr<Record>(token, reinterpret_cast<Record*>(token.get()));
}

// The editing screen as the menu sees it: every requirement noted, feature switches allowed or not.
class RecordingScreen : public MenuBarDelegate {
public:
    explicit RecordingScreen(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
    bool allowFeatures = true;
    std::vector<float> sliderValues;
    std::vector<const void*> records;

    bool menuBarShouldSelect(FeatureIndex feature) override {
        note("shouldSelect " + std::to_string(feature.rawValue()));
        return allowFeatures;
    }
    void menuBarDidSelect(Tool tool) override { note("didSelect " + name(tool)); }
    void editingToolViewDidSelect(const ToolItem::Ptr& subTool, Tool tool) override {
        note("subTool " + name(*subTool->type) + " of " + name(tool));
    }
    void menuBarDidApply(Tool tool) override { note("apply " + name(tool)); }
    void menuBarDidCancel(Tool tool) override { note("cancel " + name(tool)); }
    void menuBarDidUndo(Tool tool) override { note("undo " + name(tool)); }
    void menuBarDidRedo(Tool tool) override { note("redo " + name(tool)); }
    void menuBarDidBeginCompare() override { note("beginCompare"); }
    void menuBarDidEndCompare() override { note("endCompare"); }
    void sliderValueChanged(float value) override { sliderValues.push_back(value); }
    void menuBarDidSelectFilter(const std::shared_ptr<Filter>& r) override { item("filter", r.get()); }
    void menuBarDidSelectLightFX(const std::shared_ptr<LightFX>& r) override { item("lightFX", r.get()); }
    void menuBarDidSelectLip(const std::shared_ptr<LipRecolorModel>& r) override { item("lip", r.get()); }
    void menuBarDidSelectEyelash(const std::shared_ptr<EyelashModel>& r) override { item("eyelash", r.get()); }
    void menuBarDidSelectHair(const std::shared_ptr<HairRecolorModel>& r) override { item("hair", r.get()); }
    void menuBarNeedsTeethMask() override { note("teethMask"); }
    void menuBarHideTopBar(bool hide) override { note(hide ? "hideTopBar" : "showTopBar"); }
    void menuBarShowTutorialFor(Tool tool) override { note("tutorial " + name(tool)); }
    void menuBarDidTapFit() override { note("fit"); }
    void menuBarFinishEyelashEditing(bool keep) override { note(keep ? "eyelash kept" : "eyelash dropped"); }

private:
    void note(std::string line) { log_->push_back(std::move(line)); }
    void item(const std::string& kind, const void* record) {
        note(kind + (record ? " chosen" : " opened"));
        if (record) records.push_back(record);
    }
    std::shared_ptr<CallLog> log_;
};

// An item panel that notes what the menu asks of it, showing a row of colour swatches.
class StandInPanel : public AccessoriesPanel {
public:
    StandInPanel(core::Rect2D frame, Tool tool, std::shared_ptr<CallLog> log) : AccessoriesPanel(frame), log_(std::move(log)) {
        accessoryType = tool;
        const ui::Color swatches[] = {{0.72, 0.2, 0.3, 1}, {0.85, 0.45, 0.45, 1}, {0.6, 0.15, 0.25, 1},
                                      {0.9, 0.6, 0.55, 1}, {0.45, 0.1, 0.2, 1}};
        const double side = std::min(48.0, frame.height() * 0.6), step = frame.width() / 5;
        for (int i = 0; i < 5; ++i) {
            auto swatch = std::make_shared<ui::View>(
                core::Rect2D{{step * i + (step - side) / 2, (frame.height() - side) / 2}, {side, side}});
            swatch->setBackgroundColor(swatches[i]);
            swatch->layer().setCornerRadius(side / 2);
            addSubview(swatch);
        }
    }
    void reloadPanel() override { log_->push_back(name(*accessoryType) + " panel reloaded"); }
    void clearSelection() override { log_->push_back(name(*accessoryType) + " panel cleared"); }
    void toggleFavourite() override { log_->push_back(name(*accessoryType) + " favourite toggled"); }

private:
    std::shared_ptr<CallLog> log_;
};

// A record of the tool's kind with fresh tunes, as its panel would hand it over.
inline PanelRecord recordFor(Tool tool, bool favourite = false, std::int64_t hairMethod = -1) {
    PanelRecord r;
    r.isFavorite = favourite;
    switch (tool) {
    case Tool::Filters:
        r.record = standInRecord<Filter>();
        r.tunes = {Tune::createTuneHair(0.8f, 0, 1)};
        break;
    case Tool::LightFX:
        r.record = standInRecord<LightFX>();
        r.tunes = {Tune::createTune(0.6f, 0.2f, 1.0f)};
        break;
    case Tool::Eye:
        r.record = standInRecord<EyelashModel>();
        r.tunes = {Tune::createTuneHair(0.5f, 0, 1)};
        break;
    case Tool::Lip:
        r.record = standInRecord<LipRecolorModel>();
        r.tunes = {Tune::createTuneHair(1.0f, 0, 1), Tune::createTuneHair(0.7f, 0, 1)};
        break;
    default:
        r.record = standInRecord<HairRecolorModel>();
        r.tunes = {Tune::createTuneHair(0.7f, 0, 1), Tune::createTuneHair(0.5f, 0, 1)};
        r.hairMethod = hairMethod;
        break;
    }
    return r;
}

// A menu at the bottom of a window with a recording screen, stand-in panels and the slider bar,
// its events going to a fresh analytics file; time is a manual clock.
class MenuFixture : public AnalyticsFixture {
protected:
    core::ScopedManualClock clock;
    std::unique_ptr<ScopedProfile> profile;
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<RecordingScreen> screen = std::make_shared<RecordingScreen>(log);
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<MenuBar> menu;
    std::shared_ptr<ExtendedMenuBar> sliderBar;
    std::map<Tool, std::shared_ptr<StandInPanel>> panels;
    std::shared_ptr<ui::Button> maskButton = std::make_shared<ui::Button>();

    // The device the menu is made for.
    virtual ui::DeviceProfile device() const { return ui::DeviceProfile::phone(); }

    void SetUp() override {
        AnalyticsFixture::SetUp();
        profile = std::make_unique<ScopedProfile>(device());
        buildMenu();
    }

    void buildMenu() {
        const ui::DeviceProfile device = this->device();
        const core::Size2D size = device.screenSize;
        window = makeWindow(size.width, size.height);
        menu = MenuBar::loadFromNib({{0, 0}, {size.width, 0}}, [this](Tool tool, core::Rect2D frame) {
            auto panel = std::make_shared<StandInPanel>(frame, tool, log);
            panels[tool] = panel;
            return panel;
        });
        menu->setFrame({{0, size.height - menu->bounds().height()}, menu->bounds().size});
        menu->menuBarDelegate = screen;
        sliderBar = ExtendedMenuBar::loadFromNib({{size.width - 90, 80}, {80, 300}});
        window->addSubview(sliderBar);
        menu->setExtendedMenubar(sliderBar);
        menu->btnMaskEdit = maskButton;
        window->addSubview(menu);
        settle();
    }

    // Lets queued calls, animations and layouts finish.
    void settle() {
        core::RunLoop::runFor(1);
        window->layoutIfNeeded();
    }
    void tap(const ui::View& view) { Finger(*window).tap(centreInWindow(view)); }
    void tapTab(FeatureIndex feature) { tap(*menu->featureCollection().cellForItem({0, feature.rawValue()})); }
    // The cell of a tool in the strip or tool view shown now.
    void tapItem(ActionToolBarCollectionView& strip, Tool tool) {
        const auto& items = *strip.arrSecondaryMenuItem();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]->type == std::optional<Tool>(tool)) return tap(*strip.cellForItem({0, static_cast<int>(i)}));
        FAIL() << "no " << name(tool) << " in the strip";
    }
    // The strip that holds a tool of the given feature.
    ActionToolBarCollectionView& stripOf(FeatureIndex feature) {
        switch (feature) {
        case FeatureIndex::Glimora:
            return *menu->glimoraToolCollection();
        case FeatureIndex::Adjust:
            return *menu->adjustToolCollection();
        case FeatureIndex::Makeup:
            return *menu->makeupToolCollection();
        default:
            return *menu->faceToolCollection();
        }
    }
    // Selects the feature as the screen does at start, then opens one of its tools by a tap.
    void openTool(FeatureIndex feature, Tool tool) {
        menu->selectFeature(feature);
        settle();
        tapItem(stripOf(feature), tool);
        settle();
    }
    // The thumb's centre in window points.
    core::Point2D thumbCentre() const {
        const ui::Slider& s = menu->bottomSlider();
        const core::Rect2D t = s.thumbRect(s.bounds(), s.trackRect(s.bounds()), s.value());
        return s.convertPointTo({t.midX(), t.midY()}, nullptr);
    }
    // The window point of a slider value along the track.
    core::Point2D sliderPoint(double value) const {
        const ui::Slider& s = menu->bottomSlider();
        const core::Rect2D t = s.thumbRect(s.bounds(), s.trackRect(s.bounds()), value);
        return s.convertPointTo({t.midX(), t.midY()}, nullptr);
    }
    bool barShown(const ui::View& bar) const {
        return bar.frame().minY() == menu->viewBottomBar().bounds().height() - bar.bounds().height();
    }
    // The lines of the analytics file so far, as {name, params}.
    std::vector<nlohmann::json> events() const {
        std::vector<nlohmann::json> found;
        for (auto e : recordedEvents()) {
            e.erase("ts");
            found.push_back(e);
        }
        return found;
    }
};

}  // namespace pellix::test
