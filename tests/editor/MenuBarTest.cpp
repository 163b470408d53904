/*
 * Drives the editor's menu bar with taps and direct calls, then checks its views, its tagged
 * events and a shared log of the calls made to the screen and the panels. In the table tests a row
 * gets a new menu, brings it to a starting state, clears the log and acts. The log is compared
 * straight after a tap to see what happened within it, and in some tests again after the run loop
 * has turned, which adds the queued calls. MenuOnDevice repeats its tests for phone and pad, while
 * Menu uses the fixture's own device.
 */
#include <gtest/gtest.h>

#include "editor/AccessoriesNotifications.hpp"
#include "editor/ToolBarCollectionFlowLayout.hpp"
#include "platform/core/Console.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Screen.hpp"
#include "tests/editor/MenuBarTestSupport.hpp"

using namespace pellix;
using test::CallLog;
using test::clicked;

namespace {

class MenuOnDevice : public test::MenuFixture, public ::testing::WithParamInterface<bool> {
protected:
    ui::DeviceProfile device() const override {
        return GetParam() ? ui::DeviceProfile::pad() : ui::DeviceProfile::phone();
    }
};

class Menu : public test::MenuFixture {
protected:
    // A new menu in place of the old one, with a fresh log.
    void rebuild() {
        menu->removeFromSuperview();
        panels.clear();
        // The log is emptied before the new menu is built, so whatever building or selecting a
        // feature logs is still in it afterwards. Tests that compare the whole log clear it again
        // just before the action they examine.
        log->clear();
        buildMenu();
    }
    // The last subview is the one drawn on top. The comparison is by address, and the view must
    // have a superview.
    bool frontmost(const ui::View& view) const { return view.superview()->subviews().back().get() == &view; }
    // Asks for one bar shown and the other not. If both or neither were shown, this and
    // atFeatureLevel would both be false, so checking the two together also catches a change of
    // level that stopped halfway.
    bool atToolLevel() const {
        return test::MenuFixture::barShown(menu->viewActionBar()) && !barShown(menu->featureCollection());
    }
    bool atFeatureLevel() const {
        return barShown(menu->featureCollection()) && !barShown(menu->viewActionBar());
    }
    // Lines logged from `from` on.
    CallLog since(std::size_t from) const { return CallLog(log->begin() + static_cast<long>(from), log->end()); }
};

// The cast is unchecked: the strip's layout must really be a ToolBarCollectionFlowLayout, which
// holds for the strips passed in here only as long as the menu gives them one.
const ToolBarCollectionFlowLayout& layoutOf(const ui::CollectionView& strip) {
    return static_cast<const ToolBarCollectionFlowLayout&>(*strip.collectionViewLayout());
}

}  // namespace

TEST_P(MenuOnDevice, SetUpBuildsEveryStripPanelAndToolView) {
    const bool pad = GetParam();
    EXPECT_EQ(layoutOf(menu->featureCollection()).cellItemSpace, pad ? 50.0 : 10.0);
    EXPECT_EQ(layoutOf(menu->featureCollection()).cellItemWidth, pad ? 66.0 : 46.0);
    EXPECT_EQ(menu->featureCollection().arrMenuItems()->size(), 6u);

    // One rectangle serves for the strips, the tool views and the panels. The last two sit in a
    // different container, viewMenuConatiner, yet must have exactly the same frame, so that
    // opening a tool covers the place of the strip.
    const core::Rect2D area = menu->featureToolCollectionContainer().bounds();
    const std::shared_ptr<ActionToolBarCollectionView> strips[] = {
        menu->faceToolCollection(), menu->glimoraToolCollection(), menu->adjustToolCollection(),
        menu->makeupToolCollection()};
    for (const auto& strip : strips) {
        EXPECT_EQ(strip->superview(), &menu->featureToolCollectionContainer());
        EXPECT_EQ(strip->frame(), area);
        EXPECT_FALSE(strip->isHidden());
        EXPECT_EQ(layoutOf(*strip).cellItemWidth, pad ? 96.0 : 60.0);
        EXPECT_EQ(layoutOf(*strip).scrollDirection(), ui::ScrollDirection::horizontal);
    }
    EXPECT_EQ(menu->featureToolCollectionContainer().subviews().back(), menu->makeupToolCollection())
        << "the strips stacked, makeup on top";
    for (const Tool tool : {Tool::Smooth, Tool::Smoother, Tool::Whiten, Tool::Heal, Tool::Reshape, Tool::Tavro_Face,
                            Tool::Tavro_Eye, Tool::Tavro_Nose, Tool::Tavro_Lip, Tool::LensBlur, Tool::HSBC,
                            Tool::Accessories}) {
        SCOPED_TRACE(test::name(tool));
        const auto view = menu->toolView(tool);
        ASSERT_TRUE(view);
        // The type is wrapped in an optional for the comparison, so a view whose toolType was left
        // unset fails here instead of passing as some default tool.
        EXPECT_EQ(view->toolType, std::optional<Tool>(tool));
        EXPECT_TRUE(view->isHidden());
        EXPECT_EQ(view->superview(), &menu->viewMenuConatiner());
        EXPECT_EQ(view->frame(), area);
    }
    for (const Tool tool : {Tool::Filters, Tool::LightFX, Tool::Lip, Tool::Eye, Tool::Hair}) {
        SCOPED_TRACE(test::name(tool));
        const auto panel = menu->panel(tool);
        ASSERT_EQ(panel, panels.at(tool)) << "made by the maker for its tool";
        EXPECT_TRUE(panel->isHidden());
        EXPECT_EQ(panel->superview(), &menu->viewMenuConatiner());
        EXPECT_EQ(panel->frame(), area);
        // The panel's delegate has to be locked before it can be compared, and must turn out to be
        // this very menu, because choices made in a panel are reported to it.
        EXPECT_EQ(panel->accessoriesPanelDelegate.lock(), menu);
    }
    // Asking for a view or panel that a tool does not have gives null. Later tests depend on this
    // when they use the lookup itself to tell panel tools from the others.
    EXPECT_FALSE(menu->toolView(Tool::Retouch));
    EXPECT_FALSE(menu->panel(Tool::Smooth));

    EXPECT_TRUE(menu->bottomSlider().isHidden());
    EXPECT_EQ(menu->bottomSlider().minimumValue(), 0);
    EXPECT_EQ(menu->bottomSlider().maximumValue(), 100);
    EXPECT_EQ(menu->bottomSlider().value(), 100);
    EXPECT_EQ(menu->labelMessage().alpha(), 0);
    EXPECT_TRUE(sliderBar->isHidden());
    EXPECT_EQ(sliderBar->delegate.lock(), menu);
    EXPECT_FALSE(menu->selectedFeature());
    EXPECT_EQ(menu->activeTool(), Tool::None);

    for (const ui::View* bar : {&menu->viewActionBar(), static_cast<ui::View*>(&menu->featureCollection())}) {
        // The shadow is offset by -1, so it falls above the bar and outside its bounds; masking to
        // the bounds would cut it off.
        EXPECT_FALSE(bar->layer().masksToBounds());
        EXPECT_EQ(bar->layer().shadowOffset(), (core::Size2D{0, -1}));
        EXPECT_EQ(bar->layer().shadowColor(), ui::Color::black().withAlpha(0.1));
        EXPECT_EQ(bar->layer().shadowOpacity(), 0.5);
        EXPECT_EQ(bar->layer().shadowRadius(), 1);
    }
    EXPECT_TRUE(barShown(menu->featureCollection()));
    EXPECT_FALSE(barShown(menu->viewActionBar()));

    // The area where touches stay with the undo and redo buttons instead of the canvas.
    const core::Rect2D undoRedo = *menu->viewMenuTopBar().undoRedoButtonFrame;
    EXPECT_EQ(undoRedo.origin, menu->viewMenuTopBar().frame().origin);
    EXPECT_EQ(undoRedo.height(), menu->viewMenuTopBar().frame().height());
    // The width adds the undo button's left margin again after the redo button's right edge, which
    // makes the margins equal. With undo starting at 10 and redo ending at 90 the area is 100
    // wide.
    EXPECT_EQ(undoRedo.width(), menu->btnRedo().frame().maxX() + menu->btnUndo().frame().minX());

    EXPECT_EQ(menu->contentHeight(),
              menu->viewMenuConatiner().bounds().height() + menu->viewBottomBar().frame().height());
    // The value label: a circle whose side follows the screen's width.
    const double side = pad ? 36.0 * 820 / 768 : 26.0 * 390 / 320;
    // The side comes to 26 * 390 / 320 = 31.6875 on the phone and 36 * 820 / 768 = 38.4375 on the
    // pad. A corner radius of exactly half the side, together with clipping, turns the square into
    // a circle.
    EXPECT_DOUBLE_EQ(menu->lblSliderValue().bounds().width(), side);
    EXPECT_DOUBLE_EQ(menu->lblSliderValue().bounds().height(), side);
    EXPECT_DOUBLE_EQ(menu->lblSliderValue().layer().cornerRadius(), side / 2);
    EXPECT_TRUE(menu->lblSliderValue().clipsToBounds());
}

// Bool() yields false and true, which the name generator turns into the suffixes phone and pad, so
// a failure tells which device it happened on.
INSTANTIATE_TEST_SUITE_P(PhoneAndPad, MenuOnDevice, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "pad" : "phone"; });

TEST_F(Menu, EachTabShowsItsStripOrOpensItsTool) {
    struct Case {
        FeatureIndex tab;
        // A function of the menu rather than a view, because the menu is rebuilt for each row
        // after the table is made; a view stored here would belong to a menu already replaced.
        std::function<std::shared_ptr<ui::View>(MenuBar&)> shown;
        std::optional<FeatureIndex> selected;
        int highlighted;
        bool toolLevel;
        CallLog calls;        // during the tap
        CallLog queuedCalls;  // once the main queue turns
        std::vector<nlohmann::json> events;
    };
    // The Face row expects no calls and no events, as that tab is already selected when it is
    // tapped. Filters and Accessories lead straight to a tool, so those rows alone have hideTopBar
    // and a queued didSelect. Accessories also tags a second event, for the sub-tool it opens
    // with.
    const Case cases[] = {
        {FeatureIndex::Face, [](MenuBar& m) { return m.faceToolCollection(); }, FeatureIndex::Face, 0, false, {}, {}, {}},
        {FeatureIndex::Glimora, [](MenuBar& m) { return m.glimoraToolCollection(); }, FeatureIndex::Glimora, 1, false,
         {"shouldSelect 1"}, {}, {clicked("edit", "edit-glimora")}},
        {FeatureIndex::Makeup, [](MenuBar& m) { return m.makeupToolCollection(); }, FeatureIndex::Makeup, 2, false,
         {"shouldSelect 2"}, {}, {clicked("edit", "edit-makeup")}},
        {FeatureIndex::Filters, [](MenuBar& m) { return m.panel(Tool::Filters); }, FeatureIndex::Filters, 3, true,
         {"shouldSelect 3", "Filters panel reloaded", "hideTopBar"}, {"didSelect Filters"},
         {clicked("edit", "edit-filters")}},
        {FeatureIndex::Adjust, [](MenuBar& m) { return m.adjustToolCollection(); }, FeatureIndex::Adjust, 4, false,
         {"shouldSelect 4"}, {}, {clicked("edit", "edit-adjust")}},
        // The accessories open over the feature already chosen, whose tab stays highlighted.
        {FeatureIndex::Accessories, [](MenuBar& m) { return m.toolView(Tool::Accessories); }, FeatureIndex::Face, 0,
         true, {"shouldSelect 5", "subTool Accessories_size of Accessories", "hideTopBar"}, {"didSelect Accessories"},
         {clicked("edit", "edit-accessories"), clicked("edit", "edit-accessories-accessories_size")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab.name());
        rebuild();
        // The screen opens on the Face feature as if its tab were pressed.
        menu->selectFeature(FeatureIndex::Face);
        settle();
        // Selecting Face has itself asked the delegate, which would leave "shouldSelect 0" at the
        // head of the log.
        log->clear();
        // The tagged events are not cleared between rows, so their number is noted here and only
        // those added later are compared.
        const std::size_t eventsBefore = events().size();

        tapTab(c.tab);
        // Compared before the run loop turns: a didSelect sent too early, within the tap, would
        // show up here as an extra entry. The second comparison below then demands the queued
        // entry, and demands it last.
        EXPECT_EQ(*log, c.calls);
        window->layoutIfNeeded();
        core::RunLoop::runUntilIdle();
        CallLog all = c.calls;
        all.insert(all.end(), c.queuedCalls.begin(), c.queuedCalls.end());
        EXPECT_EQ(*log, all) << "the tool is told once the event handling ended";
        settle();

        const std::shared_ptr<ui::View> shown = c.shown(*menu);
        EXPECT_FALSE(shown->isHidden());
        // The accessories are a tool view laid over the feature already chosen, not a feature's
        // own view, so selectedFeatureView is not expected to point to them.
        if (c.tab != FeatureIndex::Accessories) {
            EXPECT_EQ(menu->selectedFeatureView(), shown.get());
            EXPECT_TRUE(frontmost(*shown));
        }
        EXPECT_EQ(menu->selectedFeature(), c.selected);
        EXPECT_EQ(menu->featureCollection().selectedCellNo, c.highlighted);
        EXPECT_EQ(atToolLevel(), c.toolLevel);
        EXPECT_EQ(atFeatureLevel(), !c.toolLevel);
        const auto tagged = events();
        EXPECT_EQ(std::vector<nlohmann::json>(tagged.begin() + static_cast<long>(eventsBefore), tagged.end()), c.events);
    }
}

TEST_F(Menu, EachToolOpensItsViewOrPanelWithItsSlider) {
    struct Case {
        FeatureIndex feature;
        Tool tool;
        bool panel;
        // An optional keeps "no slider" apart from a real range. The two-sided tunings use -100 to
        // 100 and start at 0 in the middle, while the smoothing and whitening tools use 0 to 100
        // and start at 50.
        std::optional<std::pair<double, double>> sliderRange;  // none: the slider stays hidden
        double sliderValue;
        std::string tutorialTitle;
        CallLog calls;
        CallLog queuedCalls;
    };
    using R = std::pair<double, double>;
    // The moment of didSelect differs by tool: Light FX, Hair and Eye report it within the tap,
    // whereas Lip and the tool views report it once the queue turns. The logged names need not
    // match the enumerators either; Tavro_Eye, for instance, is logged as "Tavro_Eyes" and titled
    // "Eyes".
    const Case cases[] = {
        {FeatureIndex::Face, Tool::Smooth, false, R{0, 100}, 50, "Smooth", {"subTool Smooth of Smooth", "hideTopBar"},
         {"didSelect Smooth"}},
        {FeatureIndex::Face, Tool::Smoother, false, R{0, 100}, 50, "Smoother",
         {"subTool Smoother of Smoother", "hideTopBar"}, {"didSelect Smoother"}},
        {FeatureIndex::Face, Tool::Heal, false, std::nullopt, 0, "Heal", {"subTool Heal of Heal", "hideTopBar"},
         {"didSelect Heal"}},
        {FeatureIndex::Face, Tool::Reshape, false, std::nullopt, 0, "Reshape",
         {"subTool Reshape of Reshape", "hideTopBar"}, {"didSelect Reshape"}},
        {FeatureIndex::Glimora, Tool::Whiten, false, R{0, 100}, 50, "Whiten",
         {"teethMask", "subTool Whiten of Whiten", "hideTopBar"}, {"didSelect Whiten"}},
        {FeatureIndex::Glimora, Tool::Tavro_Face, false, R{0, 100}, 0, "Face",
         {"subTool Smile of Tavro_Face", "hideTopBar"}, {"didSelect Tavro_Face"}},
        {FeatureIndex::Glimora, Tool::Tavro_Eye, false, R{-100, 100}, 0, "Eyes",
         {"subTool EYES_Size of Tavro_Eyes", "hideTopBar"}, {"didSelect Tavro_Eyes"}},
        {FeatureIndex::Glimora, Tool::Tavro_Nose, false, R{-100, 100}, 0, "Nose",
         {"subTool NOSE_Size of Nose", "hideTopBar"}, {"didSelect Nose"}},
        {FeatureIndex::Glimora, Tool::Tavro_Lip, false, R{-100, 100}, 0, "Lips",
         {"subTool LIPS_Size of Lips", "hideTopBar"}, {"didSelect Lips"}},
        {FeatureIndex::Adjust, Tool::LensBlur, false, R{0, 100}, 0, "Lens Blur",
         {"subTool Blur of Lens Blur", "hideTopBar"}, {"didSelect Lens Blur"}},
        {FeatureIndex::Adjust, Tool::HSBC, false, R{-100, 100}, 0, "Adjust",
         {"subTool Brightness of Adjust", "hideTopBar"}, {"didSelect Adjust"}},
        {FeatureIndex::Adjust, Tool::LightFX, true, std::nullopt, 0, "Light FX",
         {"Light FX panel reloaded", "hideTopBar", "didSelect Light FX"}, {}},
        {FeatureIndex::Makeup, Tool::Lip, true, std::nullopt, 0, "Lip",
         {"lip opened", "Lip panel reloaded", "hideTopBar"}, {"didSelect Lip"}},
        {FeatureIndex::Makeup, Tool::Hair, true, std::nullopt, 0, "Hair",
         {"hair opened", "Hair panel reloaded", "hideTopBar", "didSelect Hair"}, {}},
        {FeatureIndex::Makeup, Tool::Eye, true, std::nullopt, 0, "Eye",
         {"eyelash opened", "Eye panel reloaded", "hideTopBar", "didSelect Eye"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::name(c.tool));
        rebuild();
        menu->selectFeature(c.feature);
        settle();
        log->clear();
        // Hidden by hand first, so that finding the button visible at the end of the row shows
        // that opening this tool brought it up.
        maskButton->setHidden(true);

        tapItem(stripOf(c.feature), c.tool);
        EXPECT_EQ(*log, c.calls);
        core::RunLoop::runUntilIdle();
        CallLog all = c.calls;
        all.insert(all.end(), c.queuedCalls.begin(), c.queuedCalls.end());
        EXPECT_EQ(*log, all);
        settle();

        EXPECT_TRUE(atToolLevel());
        // Panels and tool views come back as different pointer types; both are brought to a plain
        // view so that one check serves either kind.
        const std::shared_ptr<ui::View> opened =
            c.panel ? std::static_pointer_cast<ui::View>(menu->panel(c.tool)) : menu->toolView(c.tool);
        EXPECT_FALSE(opened->isHidden());
        // A tool opens either as an editing view or as a panel. With a panel there is no active
        // editing view, and the panel itself becomes the selected feature view.
        EXPECT_EQ(menu->activeEditingToolView() != nullptr, !c.panel);
        if (c.panel) {
            EXPECT_EQ(menu->selectedFeatureView(), opened.get());
            EXPECT_EQ(menu->activeTool(), c.tool);
            EXPECT_EQ(menu->activeToolItem()->tunes.size(), MenuBar::panelTunes(c.tool).size());
        }
        // The slider's absence follows from the empty optional. Panel tools have none at this
        // point because nothing has been chosen in the panel yet.
        EXPECT_EQ(menu->bottomSlider().isHidden(), !c.sliderRange);
        if (c.sliderRange) {
            EXPECT_EQ(menu->bottomSlider().minimumValue(), c.sliderRange->first);
            EXPECT_EQ(menu->bottomSlider().maximumValue(), c.sliderRange->second);
            EXPECT_DOUBLE_EQ(menu->bottomSlider().value(), c.sliderValue);
        }
        EXPECT_EQ(menu->btnTutorial().currentTitle(), c.tutorialTitle);
        EXPECT_EQ(menu->btnTutorial().isEnabled(), !c.panel) << "a tutorial only for tool views";
        EXPECT_EQ(menu->btnTutorial().image(ui::controlStateNormal) != nullptr, !c.panel);
        const bool fitHidden = c.panel || c.tool == Tool::LensBlur;
        EXPECT_EQ(menu->btnFit().isHidden(), fitHidden);
        // The mask button cannot be derived from c.panel: Light FX is a panel too, but opens
        // without it.
        const bool maskShown = c.tool == Tool::Lip || c.tool == Tool::Hair || c.tool == Tool::Eye;
        EXPECT_EQ(!maskButton->isHidden(), maskShown);
    }
}

TEST_F(Menu, RetouchTellsTheScreenAtOnceAndStaysAtTheFeatureLevel) {
    menu->selectFeature(FeatureIndex::Face);
    settle();
    log->clear();
    tapItem(*menu->faceToolCollection(), Tool::Retouch);
    // Retouch has no view to open, so the delegate hears of it within the tap, the top bar is not
    // hidden and no tool becomes active.
    EXPECT_EQ(*log, (CallLog{"didSelect Retouch"}));
    settle();
    EXPECT_TRUE(atFeatureLevel());
    EXPECT_EQ(menu->activeTool(), Tool::None);
    EXPECT_EQ(events().back(), clicked("edit", "edit-retouch"));

    menu->markRetouchApplied(true);
    // The applied mark is a forced selection of index 0 in the face strip. Taking the mark away
    // must leave no forced index at all, which is different from index 0.
    EXPECT_EQ(menu->faceToolCollection()->forceSelectedIndex(), std::optional<int>(0));
    menu->markRetouchApplied(false);
    EXPECT_EQ(menu->faceToolCollection()->forceSelectedIndex(), std::nullopt);
}

TEST_F(Menu, DoneAndCancelCloseTheToolInOrderAndReturnToItsFeature) {
    struct Case {
        FeatureIndex feature;
        Tool tool;
        bool done;
        CallLog calls;
        std::function<std::shared_ptr<ui::View>(MenuBar&)> featureView;
        std::string button;
    };
    const auto face = [](MenuBar& m) { return m.faceToolCollection(); };
    const auto makeup = [](MenuBar& m) { return m.makeupToolCollection(); };
    const auto adjust = [](MenuBar& m) { return m.adjustToolCollection(); };
    // The order is fixed: a panel is cleared first, then the edit is applied or cancelled, and
    // showTopBar comes last. Eye has one more step in between, keeping or dropping the eyelash,
    // and tool views have nothing to clear. In the event names, Glimora and Adjust tools carry
    // their feature, as in "edit-glimora-eyes-cancel", while Face and Makeup tools do not.
    const Case cases[] = {
        {FeatureIndex::Face, Tool::Smooth, true, {"apply Smooth", "showTopBar"}, face, "edit-smooth-done"},
        {FeatureIndex::Face, Tool::Smooth, false, {"cancel Smooth", "showTopBar"}, face, "edit-smooth-cancel"},
        {FeatureIndex::Glimora, Tool::Tavro_Eye, false, {"cancel EYES_Size", "showTopBar"},
         [](MenuBar& m) { return m.glimoraToolCollection(); }, "edit-glimora-eyes-cancel"},
        {FeatureIndex::Adjust, Tool::LightFX, true, {"Light FX panel cleared", "apply Light FX", "showTopBar"}, adjust,
         "edit-adjust-light_fx-done"},
        {FeatureIndex::Makeup, Tool::Lip, true, {"Lip panel cleared", "apply Lip", "showTopBar"}, makeup,
         "edit-lip-done"},
        {FeatureIndex::Makeup, Tool::Hair, false, {"Hair panel cleared", "cancel Hair", "showTopBar"}, makeup,
         "edit-hair-cancel"},
        {FeatureIndex::Makeup, Tool::Eye, true, {"Eye panel cleared", "eyelash kept", "apply Eye", "showTopBar"},
         makeup, "edit-eye-done"},
        {FeatureIndex::Makeup, Tool::Eye, false, {"Eye panel cleared", "eyelash dropped", "cancel Eye", "showTopBar"},
         makeup, "edit-eye-cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::name(c.tool) + (c.done ? " done" : " cancel"));
        rebuild();
        openTool(c.feature, c.tool);
        // Panel tools are closed with an item chosen, so the checks on the slider bar and the
        // favourite button below apply to a panel that has been used and not merely opened.
        if (menu->panel(c.tool)) {
            menu->didSelectItem(c.tool, test::recordFor(c.tool, true));
            settle();
        }
        log->clear();
        tap(c.done ? menu->btnDone() : menu->btnCancel());
        // Compared before settle, because the whole closing sequence has to take place within the
        // tap, in this order.
        EXPECT_EQ(*log, c.calls);
        settle();
        EXPECT_TRUE(atFeatureLevel());
        EXPECT_EQ(menu->activeTool(), Tool::None);
        EXPECT_FALSE(menu->activeEditingToolView());
        if (auto view = menu->toolView(c.tool)) { EXPECT_TRUE(view->isHidden()); }
        // Filters is left out of the table because this would not hold for it: its panel remains
        // on show after done.
        if (auto panel = menu->panel(c.tool)) { EXPECT_TRUE(panel->isHidden()); }
        EXPECT_EQ(menu->selectedFeatureView(), c.featureView(*menu).get());
        EXPECT_FALSE(c.featureView(*menu)->isHidden());
        EXPECT_EQ(menu->selectedFeature(), std::optional<FeatureIndex>(c.feature));
        EXPECT_TRUE(menu->bottomSlider().isHidden());
        EXPECT_TRUE(sliderBar->isHidden());
        EXPECT_TRUE(menu->btnFavourite().isHidden());
        EXPECT_FALSE(menu->btnFit().isHidden()) << "done and cancel always bring the fit button back";
        EXPECT_EQ(events().back(), clicked("edit", c.button));
    }
}

TEST_F(Menu, AfterDoneInFiltersThePanelStaysAndAFilterOpensTheToolAgain) {
    menu->selectFeature(FeatureIndex::Filters);
    settle();
    menu->didSelectItem(Tool::Filters, test::recordFor(Tool::Filters));
    settle();
    log->clear();
    tap(menu->btnDone());
    settle();
    EXPECT_EQ(*log, (CallLog{"Filters panel cleared", "apply Filters", "showTopBar"}));
    EXPECT_TRUE(atFeatureLevel());
    // The Filters panel is both the feature's own view and the tool's panel. Done therefore
    // returns to the feature level with the panel still visible, and a choice made in it leads to
    // the tool level again without another press of the tab.
    EXPECT_EQ(menu->selectedFeatureView(), menu->panel(Tool::Filters).get());
    EXPECT_FALSE(menu->panel(Tool::Filters)->isHidden());

    menu->didSelectItem(Tool::Filters, test::recordFor(Tool::Filters));
    settle();
    EXPECT_TRUE(atToolLevel());
    EXPECT_EQ(menu->activeTool(), Tool::Filters);

    // The accessories hide the filter panel while they are open and bring it back on return.
    tap(menu->btnCancel());
    settle();
    // showFeature takes the menu to the accessories without a tap on their tab. The chosen feature
    // must remain Filters, since that is what done has to return to.
    menu->showFeature(FeatureIndex::Accessories);
    settle();
    EXPECT_TRUE(menu->panel(Tool::Filters)->isHidden());
    EXPECT_EQ(menu->selectedFeature(), std::optional<FeatureIndex>(FeatureIndex::Filters));
    EXPECT_EQ(menu->featureCollection().selectedCellNo, 3) << "the Filters tab stays highlighted";
    tap(menu->btnDone());
    settle();
    EXPECT_FALSE(menu->panel(Tool::Filters)->isHidden());
    EXPECT_TRUE(menu->toolView(Tool::Accessories)->isHidden());
}

TEST_F(Menu, ScreenRoutesOpenToolsBeforeAnyFeatureAndReturnToFace) {
    menu->openSmootherTool();
    settle();
    EXPECT_TRUE(atToolLevel());
    // There is no shouldSelect entry: this route opens the tool without choosing a feature. Face
    // is settled on only when the tool closes, as the checks after cancel show.
    EXPECT_EQ(*log, (CallLog{"subTool Smoother of Smoother", "hideTopBar", "didSelect Smoother"}));
    tap(menu->btnCancel());
    settle();
    EXPECT_EQ(menu->selectedFeature(), std::optional<FeatureIndex>(FeatureIndex::Face));
    EXPECT_EQ(menu->selectedFeatureView(), menu->faceToolCollection().get());
    EXPECT_EQ(menu->featureCollection().selectedCellNo, 0);

    menu->openReshapeTool();
    settle();
    EXPECT_EQ(menu->activeEditingToolView(), menu->toolView(Tool::Reshape));
    EXPECT_TRUE(menu->bottomSlider().isHidden()) << "reshaping takes no slider";
}

TEST_F(Menu, ARefusedTabKeepsThePreviousOne) {
    menu->selectFeature(FeatureIndex::Makeup);
    settle();
    // The refusal is switched on only once Makeup is in place, because selectFeature puts the same
    // question to the delegate.
    screen->allowFeatures = false;
    log->clear();
    tapTab(FeatureIndex::Glimora);
    settle();
    EXPECT_EQ(*log, (CallLog{"shouldSelect 1"}));
    EXPECT_EQ(menu->featureCollection().selectedCellNo, 2);
    EXPECT_EQ(menu->selectedFeature(), std::optional<FeatureIndex>(FeatureIndex::Makeup));
    // The previous feature must not move either. If a refused press were recorded there, it would
    // no longer agree with the strip still on show.
    EXPECT_EQ(menu->prevSelectedFeature(), FeatureIndex::Makeup);
    EXPECT_EQ(menu->selectedFeatureView(), menu->makeupToolCollection().get());
    EXPECT_EQ(events().back(), clicked("edit", "edit-glimora")) << "the press is tagged all the same";
}

TEST_F(Menu, AGoneDelegateHearsNothingAndTheMenuStaysUsable) {
    menu->selectFeature(FeatureIndex::Face);
    settle();
    tapItem(*menu->faceToolCollection(), Tool::Smooth);
    // Gone before the queued tool call runs.
    screen.reset();
    settle();
    // The log stops short of "didSelect Smooth", which was still waiting in the queue when the
    // screen went away. The first three entries were made while it existed.
    EXPECT_EQ(*log, (CallLog{"shouldSelect 0", "subTool Smooth of Smooth", "hideTopBar"}));
    tap(menu->btnDone());
    settle();
    EXPECT_TRUE(atFeatureLevel());
    tapTab(FeatureIndex::Glimora);
    settle();
    EXPECT_EQ(menu->featureCollection().selectedCellNo, 0) << "without a delegate a tab press is refused";
    EXPECT_EQ(menu->selectedFeatureView(), menu->faceToolCollection().get());
    tapItem(*menu->faceToolCollection(), Tool::Heal);
    settle();
    EXPECT_TRUE(atToolLevel());
    // Still the same three entries: closing Smooth, pressing a tab and opening Heal have added
    // nothing since the delegate went.
    EXPECT_EQ(log->size(), 3u);
}

TEST_F(Menu, SliderHideFollowsTheAccessorySelectionOutsideMakeup) {
    struct Case {
        const char* what;
        std::optional<FeatureIndex> feature;
        core::UserInfo info;
        bool sliderShownBefore;
        bool sliderHiddenAfter;
    };
    // The entry may be a bool, an int or a double; zero or false hides the slider and 1 shows it.
    // In the last three rows the slider keeps its state: Makeup ignores the notification, and a
    // missing entry or a string cannot be read as a number.
    const Case cases[] = {
        {"none selected hides it", FeatureIndex::Face, {{"isSelected", false}}, true, true},
        {"selected shows it", FeatureIndex::Adjust, {{"isSelected", 1}}, false, false},
        {"before any feature", std::nullopt, {{"isSelected", 0.0}}, true, true},
        {"ignored in Makeup", FeatureIndex::Makeup, {{"isSelected", false}}, true, false},
        {"no entry", FeatureIndex::Face, {}, true, false},
        {"not a number", FeatureIndex::Face, {{"isSelected", std::string("no")}}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rebuild();
        if (c.feature) menu->selectFeature(*c.feature);
        // The slider is set by hand to a state that makes a wrong outcome visible: shown where it
        // must be hidden or left alone, and hidden where it must appear.
        menu->bottomSlider().setHidden(!c.sliderShownBefore);
        // The result is checked with no turn of the run loop in between, so the menu has to react
        // during the post itself.
        core::NotificationCenter::defaultCenter().post(kSliderHideNotification, nullptr, c.info);
        EXPECT_EQ(menu->bottomSlider().isHidden(), c.sliderHiddenAfter);
    }
}

TEST_F(Menu, TunesFromTheScreenReplaceTheActiveEntrysTunes) {
    menu->setTunes({Tune::createTune(0.3f, 0, 1)});
    EXPECT_FALSE(menu->activeToolItem()) << "no active entry: nothing changes";

    openTool(FeatureIndex::Makeup, Tool::Hair);
    // The list is copied before the call; comparing against the menu's own list afterwards would
    // prove nothing.
    const TuneList before = menu->activeToolItem()->tunes;
    menu->setTunes({});
    EXPECT_EQ(menu->activeToolItem()->tunes, before) << "an empty list changes nothing";

    const TuneList screenTunes{Tune::createTuneHair(0.7f, 0, 1), Tune::createTuneHair(0.1f, 0, 1)};
    menu->setTunes(screenTunes);
    EXPECT_EQ(menu->activeToolItem()->tunes, screenTunes);
    // The first tune drives the bottom slider and the second the slider bar. Both were made with 0
    // and 1 as their last two arguments, so 0.7 shows as 70 and 0.1 as 10.
    EXPECT_EQ(menu->activeTune(), screenTunes[0]);
    EXPECT_EQ(menu->extendedTune(), screenTunes[1]);
    EXPECT_FLOAT_EQ(menu->bottomSlider().value(), 70);
    EXPECT_FLOAT_EQ(sliderBar->slider().value(), 10);

    // The menu's own hair entry starts its second tune at 0.2.
    EXPECT_FLOAT_EQ(MenuBar::panelTunes(Tool::Hair)[1]->value, 0.2f);
    EXPECT_TRUE(MenuBar::panelTunes(Tool::Smooth).empty());
}

TEST_F(Menu, TheValueLabelShowsTheTuneRoundedAboveTheThumb) {
    openTool(FeatureIndex::Face, Tool::Smooth);
    struct Case {
        float sliderValue;
        const char* text;
    };
    // Halves are rounded away from zero: 37.5 gives 38 and -2.5 gives -3, where rounding to the
    // even neighbour would give -2. The -0.4 row makes sure that the text is "0" and not "-0".
    for (const Case c : {Case{37.5f, "38"}, {0.4f, "0"}, {99.5f, "100"}, {-0.4f, "0"}, {-2.5f, "-3"}}) {
        SCOPED_TRACE(c.text);
        // Tune and slider are both set directly, because no touch passes through the slider here
        // to keep them in step. The label is refreshed by hand for the same reason.
        menu->activeTune()->sliderValue = c.sliderValue;
        menu->bottomSlider().setValue(c.sliderValue);
        menu->updateSliderValueLabel();
        EXPECT_EQ(menu->lblSliderValue().text(), c.text);
        // The expected x is the middle of the thumb at the current value, converted from the
        // slider's coordinates to the top bar's. The y passed in does not matter, as only x is
        // read, and the tolerance covers rounding in the conversion.
        EXPECT_NEAR(menu->lblSliderValue().center().x,
                    menu->bottomSlider().convertPointTo(
                        {menu->bottomSlider().thumbRect(menu->bottomSlider().bounds(),
                                                        menu->bottomSlider().trackRect(menu->bottomSlider().bounds()),
                                                        menu->bottomSlider().value())
                             .midX(),
                         0},
                        &menu->viewMenuTopBar())
                        .x,
                    1e-9);
    }
    // A layout keeps the label where it rides.
    const double x = menu->lblSliderValue().center().x;
    menu->setNeedsLayout();
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(menu->lblSliderValue().center().x, x);
}

TEST_F(Menu, AMessageReplacesTheTopBarButtonsForAboutASecondWithoutBlockingTouches) {
    menu->selectFeature(FeatureIndex::Face);
    settle();
    menu->showMessage("Retouch Applied");
    EXPECT_TRUE(menu->topBarComponentContainerView().isHidden());
    EXPECT_EQ(menu->labelMessage().text(), "Retouch Applied");
    // The extra 0.01 seconds puts the check just after the fade-in. The presentation layer is read
    // because it holds the opacity on screen at that moment, which an animation's target value
    // would not tell.
    core::RunLoop::runFor(MenuBar::messageFadeInSeconds + 0.01);
    EXPECT_DOUBLE_EQ(menu->labelMessage().layer().presentation().opacity, 1);

    // The rest of the application keeps taking touches while the message shows.
    log->clear();
    tapTab(FeatureIndex::Glimora);
    EXPECT_EQ(*log, (CallLog{"shouldSelect 1"}));
    EXPECT_FALSE(ui::Application::shared().isIgnoringInteractionEvents());

    // A second message takes over: the first one's fade leaves it alone.
    core::RunLoop::runFor(0.3);
    menu->showMessage("Retouch Discarded");
    // The second message is now 0.3 seconds short of the end of its hold. The first was shown at
    // least 0.31 seconds plus a fade-in earlier, so its own hold is over by now, and a fade-out
    // left running from it would already have dimmed the label or brought the buttons back.
    core::RunLoop::runFor(MenuBar::messageFadeInSeconds + MenuBar::messageHoldSeconds - 0.3);
    EXPECT_TRUE(menu->topBarComponentContainerView().isHidden());
    EXPECT_DOUBLE_EQ(menu->labelMessage().layer().presentation().opacity, 1);
    core::RunLoop::runFor(1);
    EXPECT_FALSE(menu->topBarComponentContainerView().isHidden());
    EXPECT_EQ(menu->labelMessage().alpha(), 0);
    EXPECT_EQ(menu->labelMessage().text(), "Retouch Discarded");
}

// A message longer than its line takes the lines it needs, as wide as the bar within its margins,
// its box growing over the canvas from the line's place; a short one after it is on the line again.
TEST_P(MenuOnDevice, AMessageLongerThanItsLineTakesTheLinesItNeeds) {
    // A reference, so it follows the label, while line and box below are copies that keep its
    // frame at each step. The frames are read without turning the run loop, which requires
    // showMessage to size the label at once.
    const ui::Label& message = menu->labelMessage();
    const core::Rect2D bar = menu->viewMenuTopBar().bounds();
    menu->showMessage("Retouch Applied");
    const core::Rect2D line = message.frame();
    EXPECT_NEAR(line.midX(), bar.midX(), 0.5);
    EXPECT_NEAR(line.midY(), bar.midY(), 0.5);

    menu->showMessage("The last step could not be saved: cannot write /home/someone/.local/share/pellix/"
                      "0746A217-3550-4C40-905C-6A46C8182996_edited.png: No space left on device. The next step "
                      "or closing the window tries again.",
                      6);
    const core::Rect2D box = message.frame();
    EXPECT_GT(box.width(), line.width());
    EXPECT_LT(box.width(), bar.width());
    EXPECT_NEAR(box.midX(), bar.midX(), 0.5);
    // The bottom edge stays where the single line had it, so the added height goes upwards.
    EXPECT_DOUBLE_EQ(box.maxY(), line.maxY()) << "grown from the line's place";
    EXPECT_GT(box.height(), 2 * line.height()) << "several lines";
    // Asking for the size at the box's own width with no height limit gives the height the wrapped
    // text needs; a lower box would cut lines off.
    EXPECT_GE(box.height(), message.sizeThatFits({box.width(), ui::TextLayout::unlimited}).height)
        << "every line in the box";

    menu->showMessage("Retouch Discarded");
    EXPECT_EQ(message.frame(), line);
}

TEST_F(Menu, FaceTuningSubToolsAreDeselectedByPart) {
    for (const auto& [part, tool] : {std::pair{0, Tool::Tavro_Face}, std::pair{1, Tool::Tavro_Eye},
                                     std::pair{2, Tool::Tavro_Nose}, std::pair{3, Tool::Tavro_Lip}}) {
        SCOPED_TRACE(part);
        const auto view = menu->toolView(tool);
        view->show();
        window->layoutIfNeeded();
        settle();
        // The cell is looked up anew at each call, so the checks before and after a deselection do
        // not depend on an old cell pointer.
        const auto selected = [&] { return view->toolBar()->cellForItem({0, 0})->isSelected(); };
        ASSERT_TRUE(selected());
        // Part 7 belongs to none of the four views, whose parts are 0 to 3, so this view must
        // ignore it. The selection was asserted beforehand, as deselecting would otherwise prove
        // nothing.
        menu->deselectFaceTuningTool(0, 7);
        EXPECT_TRUE(selected()) << "another part number changes nothing";
        menu->deselectFaceTuningTool(0, part);
        EXPECT_FALSE(selected());
        // The four views occupy the same area, so this one is put away before the next is shown.
        view->hide();
    }
}
