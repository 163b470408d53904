/*
 * Works the editor's menu bar with simulated fingers and direct calls, and checks what reaches the
 * outside: calls logged by the screen, slider strengths, posted notifications and tagged events.
 * The log and the event list also fill up while a tool is being opened, so tests clear the log or
 * note the event count just before the step they check. Opening and closing tools starts slides
 * and queues calls to the screen; settle() lets these finish, and tests that leave it out do so to
 * look at the state in between. Table tests close the tool at the end of each row so that the next
 * starts from the tabs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/core/Console.hpp"
#include "tests/editor/MenuBarTestSupport.hpp"

using namespace pellix;
using test::CallLog;
using test::clicked;

namespace {

// The menu's notifications as they were posted: name and "intensity" (when there is one).
class Notifications {
public:
    // The observers capture this and append to posted as notifications arrive. The object must
    // therefore stay where it was built, as a copy's list would not be the one they fill.
    Notifications() {
        auto& center = core::NotificationCenter::defaultCenter();
        for (const char* name : {MenuBar::SlidingDidBegin, MenuBar::SlidingDidEnd, MenuBar::projectUndoRedoStackChanged})
            tokens_.push_back(center.addObserver(name, [this](const core::Notification& n) { posted.push_back(n); }));
    }
    std::vector<core::Notification> posted;

private:
    // Declared after posted and so destroyed before it: the tokens go while the list the observers
    // write to still exists.
    std::vector<std::shared_ptr<core::ObserverToken>> tokens_;
};

// The recorder is a member, so it is built with the fixture before SetUp runs and listens from the
// start of the menu's life.
class MenuActions : public test::MenuFixture {
protected:
    Notifications notifications;

    // Drags the tool slider's thumb from where it is to the positions of the given values.
    void drag(std::initializer_list<double> values) {
        // The last value is used twice, as the final move and as the point where the finger lifts,
        // so lifting adds no further change. The list must not be empty, because its last element
        // is read unchecked.
        test::Finger finger(*window);
        finger.down(thumbCentre());
        for (const double v : values) finger.move(sliderPoint(v));
        finger.up(sliderPoint(*(values.end() - 1)));
    }
    // Expects the entry to be present and to hold a float; a notification without one must not be
    // passed in.
    static float intensity(const core::Notification& n) { return *n.value<float>("intensity"); }
    bool buttonsHidden() const {
        return menu->btnUndo().isHidden() && menu->btnRedo().isHidden() && menu->btnFavourite().isHidden() &&
               menu->btnCompare().isHidden() && menu->btnFit().isHidden();
    }
};

// Has no base class: updateUndoRedoButtons accepts it for its canUndo and canRedo alone.
struct CountingUndoManager {
    bool undo = false, redo = false;
    bool canUndo() const { return undo; }
    bool canRedo() const { return redo; }
};

// An empty std::any stands for a missing entry, which is why intensity may be left out. The codes
// are std::any so that tests can pass bools, doubles or text where an int is usual.
support::ZVObject undoRecord(std::any canUndo, std::any canRedo, std::any intensity = {}) {
    support::ZVObject record;
    record.updateValue(std::move(canUndo), "canUndo");
    record.updateValue(std::move(canRedo), "canRedo");
    record.updateValue(std::move(intensity), "intensity");
    return record;
}

}  // namespace

TEST_F(MenuActions, ADragPostsItsStartAndEndAndPassesItsMovesOn) {
    openTool(FeatureIndex::Face, Tool::Smooth);
    const TunePtr tune = menu->activeTune();
    ASSERT_EQ(menu->bottomSlider().value(), 50);
    // Drops the calls made by opening the tool, so that the empty log at the end speaks for the
    // drag alone.
    log->clear();

    test::Finger finger(*window);
    finger.down(thumbCentre());
    ASSERT_EQ(notifications.posted.size(), 1u);
    EXPECT_EQ(notifications.posted[0].name, "kMenuBarSliderDidBeginSliding");
    EXPECT_FLOAT_EQ(intensity(notifications.posted[0]), 0.5f);
    EXPECT_TRUE(buttonsHidden()) << "the buttons make way while the slider is held";
    core::RunLoop::runFor(MenuBar::valueLabelFadeSeconds);
    EXPECT_EQ(menu->lblSliderValue().alpha(), 1);
    EXPECT_EQ(menu->lblSliderValue().text(), "50");

    // The screen receives strengths, not slider positions: on this tool's 0 to 100 slider, 80
    // arrives as 0.8 and 20 as 0.2.
    finger.move(sliderPoint(80));
    finger.move(sliderPoint(20));
    ASSERT_EQ(screen->sliderValues.size(), 2u);
    EXPECT_NEAR(screen->sliderValues[0], 0.8f, 1e-3);
    EXPECT_NEAR(screen->sliderValues[1], 0.2f, 1e-3);
    EXPECT_EQ(menu->lblSliderValue().text(), "20");
    EXPECT_EQ(notifications.posted.size(), 1u) << "moves are not posted";

    finger.up(sliderPoint(20));
    ASSERT_EQ(notifications.posted.size(), 2u);
    EXPECT_EQ(notifications.posted[1].name, "kMenuBarSliderDidEndSliding");
    EXPECT_NEAR(intensity(notifications.posted[1]), 0.2f, 1e-3);
    EXPECT_EQ(screen->sliderValues.size(), 2u) << "the end goes out as the notification only";
    // The tune holds both scales, the strength 0.2 and the slider position 20, and the two must
    // agree after the drag.
    EXPECT_NEAR(tune->value, 0.2f, 1e-3);
    EXPECT_NEAR(tune->sliderValue, 20, 0.1);
    core::RunLoop::runFor(MenuBar::valueLabelFadeSeconds);
    EXPECT_EQ(menu->lblSliderValue().alpha(), 0);
    // Favourite was already hidden when the drag began. Showing all the buttons at the end would
    // be wrong, so the earlier state has to be remembered at touch down.
    EXPECT_FALSE(menu->btnUndo().isHidden());
    EXPECT_FALSE(menu->btnCompare().isHidden());
    EXPECT_FALSE(menu->btnFit().isHidden());
    EXPECT_TRUE(menu->btnFavourite().isHidden()) << "each button gets back the state it had";
    EXPECT_TRUE(log->empty());
}

TEST_F(MenuActions, CentredSlidersGiveNegativeStrengths) {
    openTool(FeatureIndex::Glimora, Tool::Tavro_Nose);
    // This slider has zero in the middle, so -60 becomes a strength of -0.6 and the far left end,
    // -100, becomes -1. The label keeps the sign.
    drag({-60, -100});
    EXPECT_NEAR(screen->sliderValues.front(), -0.6f, 1e-3);
    EXPECT_NEAR(screen->sliderValues.back(), -1.0f, 1e-3);
    EXPECT_NEAR(intensity(notifications.posted.back()), -1.0f, 1e-3);
    EXPECT_EQ(menu->lblSliderValue().text(), "-100");
}

TEST_F(MenuActions, OtherPhasesOnlyMoveTheLabelAndACancelledDragEndsNothing) {
    openTool(FeatureIndex::Face, Tool::Smooth);
    const TunePtr tune = menu->activeTune();
    const int finger = 3;
    // Touches are sent by hand here because the test needs a stationary phase that carries a new
    // position.
    window->sendTouches({{finger, ui::TouchPhase::began, thumbCentre()}}, clock.clock().now());
    ASSERT_EQ(notifications.posted.size(), 1u);
    // The finger rests while the thumb is put elsewhere: a stationary touch reaches the slider.
    window->sendTouches({{finger, ui::TouchPhase::stationary, sliderPoint(70)}}, clock.clock().now());
    // The slider and the tune part ways at this point: the thumb stands at 70 while the tune stays
    // at 50, because a stationary touch counts as no change of value.
    EXPECT_NEAR(menu->bottomSlider().value(), 70, 0.5);
    EXPECT_FLOAT_EQ(tune->sliderValue, 50) << "the tune keeps its value";
    EXPECT_TRUE(screen->sliderValues.empty());
    EXPECT_EQ(notifications.posted.size(), 1u);
    // The label's centre is measured inside the top bar, and the thumb's in the window. Taking off
    // the left edges of the bar and of the menu brings both to the same origin.
    EXPECT_NEAR(menu->lblSliderValue().center().x, sliderPoint(70).x - menu->viewMenuTopBar().frame().minX() -
                                                       menu->frame().minX(), 0.5)
        << "the label follows the thumb";
    window->sendTouches({{finger, ui::TouchPhase::cancelled, sliderPoint(70)}}, clock.clock().now());
    EXPECT_EQ(notifications.posted.size(), 1u) << "a cancelled drag posts no end";
    EXPECT_FALSE(menu->btnUndo().isHidden()) << "the buttons come back all the same";
}

TEST_F(MenuActions, AFingerRestingElsewhereDoesNotStandForTheDrag) {
    openTool(FeatureIndex::Face, Tool::Smooth);
    // This finger goes down first and lifts last. A menu that looked at just any touch, instead of
    // the one on the slider, would take its start, pauses or end for those of the drag.
    test::Finger resting(*window, 1);
    resting.down({200, 100});
    test::Finger dragging(*window, 2);
    dragging.down(thumbCentre());
    dragging.move(sliderPoint(30));
    dragging.move(sliderPoint(10));
    dragging.up(sliderPoint(10));
    resting.up({200, 100});
    ASSERT_EQ(notifications.posted.size(), 2u);
    EXPECT_EQ(notifications.posted[0].name, MenuBar::SlidingDidBegin);
    EXPECT_EQ(notifications.posted[1].name, MenuBar::SlidingDidEnd);
    ASSERT_EQ(screen->sliderValues.size(), 2u);
    EXPECT_NEAR(screen->sliderValues[1], 0.1f, 1e-3);
}

TEST_F(MenuActions, WithoutAnActiveTuneTheSliderChangesNothing) {
    // Selecting a feature without opening one of its tools leaves the menu with no active tune.
    menu->selectFeature(FeatureIndex::Face);
    settle();
    // The slider shows at the feature level when an accessory is selected.
    core::NotificationCenter::defaultCenter().post("SliderHide", nullptr, {{"isSelected", true}});
    ASSERT_FALSE(menu->bottomSlider().isHidden());
    const std::string label = menu->lblSliderValue().text();
    const std::size_t tagged = events().size();
    drag({60, 30});
    EXPECT_TRUE(notifications.posted.empty());
    EXPECT_TRUE(screen->sliderValues.empty());
    EXPECT_EQ(menu->lblSliderValue().text(), label);
    EXPECT_EQ(events().size(), tagged) << "not even the slider's first use";
}

// Moves sliders in two menus of one run and says whether "Feature used" was tagged once.
class FeatureUseRun : public test::MenuFixture {
public:
    // The base test class is abstract without a body. The object is built by hand and asked
    // through taggedOnce(), so the body has nothing to do.
    void TestBody() override {}
    bool taggedOnce() {
        // The test runner calls SetUp and TearDown just for tests it creates itself, so this
        // function has to call both.
        SetUp();
        // No tune: nothing is tagged.
        menu->bottomSlider().setHidden(false);
        test::Finger(*window).drag(thumbCentre(), sliderPoint(20));
        // Counted after a drag without a tune. It must be 0, or the run's one tag would already
        // have been spent on a drag that changed nothing.
        const int before = featureUses();
        openTool(FeatureIndex::Face, Tool::Smooth);
        test::Finger(*window).drag(thumbCentre(), sliderPoint(20));
        test::Finger(*window).drag(thumbCentre(), sliderPoint(60));
        const nlohmann::json expected{{"name", "Feature_used"},
                                      {"params", {{"screen_name", "edit"}, {"feature_name", "edit-slider"}}}};
        const auto tagged = events();
        const bool named = std::find(tagged.begin(), tagged.end(), expected) != tagged.end();
        // The menu of another editing screen in the same run.
        menu->removeFromSuperview();
        buildMenu();
        openTool(FeatureIndex::Face, Tool::Smoother);
        test::Finger(*window).drag(thumbCentre(), sliderPoint(40));
        // By now three drags with a tune have taken place, two in the first menu and one in the
        // second. A count of 1 shows that the flag belongs to the process and not to the menu.
        const int after = featureUses();
        TearDown();
        return before == 0 && named && after == 1;
    }

private:
    int featureUses() const {
        int n = 0;
        for (const auto& e : events()) n += e["name"] == "Feature_used";
        return n;
    }
};

TEST(MenuBarFeatureUse, TheSlidersFirstUseIsTaggedOncePerRun) {
    // The flag lives as long as the process: the check runs in a fresh one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test program anew for the child instead of just forking, so
    // a flag set by an earlier test is not inherited. The outcome travels back as the exit code, 0
    // for success.
    EXPECT_EXIT(std::exit(FeatureUseRun().taggedOnce() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(MenuActions, UndoAndRedoFollowTheRecordsCodes) {
    struct Case {
        const char* what;
        std::any canUndo, canRedo;
        bool undoShown, redoShown, undoEnabled, redoEnabled, sliderShown;
    };
    // The codes read as: 0 shown but disabled, 1 shown and enabled, 2 hidden yet enabled, 3 like 2
    // and hiding the slider too. A single 3 is enough to hide the slider, as the row with 3 and 0
    // shows. Other number types count by value, so 2.0 acts as 2 and true as 1.
    const Case cases[] = {
        {"nothing to undo or redo", 0, 0, true, true, false, false, true},
        {"undo only", 1, 0, true, true, true, false, true},
        {"both", 1, 1, true, true, true, true, true},
        {"the canvas's Booleans", true, false, true, true, true, false, true},
        {"2 hides, still enabled", 2, 2, false, false, true, true, true},
        {"3 also hides the slider", 3, 3, false, false, true, true, false},
        {"3 for undo alone", 3, 0, false, true, true, false, false},
        {"numbers of other kinds", 2.0, std::int64_t{1}, false, true, true, true, true},
        {"missing codes disable", {}, {}, true, true, false, false, true},
        {"text is no code", std::string("1"), std::string("1"), true, true, false, false, true},
    };
    openTool(FeatureIndex::Face, Tool::Smooth);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back what the previous row may have changed. Undo starts hidden so that the rows
        // expecting it to be shown prove that the update shows it.
        menu->bottomSlider().setHidden(false);
        menu->btnUndo().setHidden(true);
        notifications.posted.clear();
        const support::ZVObject record = undoRecord(c.canUndo, c.canRedo);
        menu->updateUndoRedo(record);
        EXPECT_EQ(!menu->btnUndo().isHidden(), c.undoShown);
        EXPECT_EQ(!menu->btnRedo().isHidden(), c.redoShown);
        EXPECT_EQ(menu->btnUndo().isEnabled(), c.undoEnabled);
        EXPECT_EQ(menu->btnRedo().isEnabled(), c.redoEnabled);
        EXPECT_EQ(!menu->bottomSlider().isHidden(), c.sliderShown);
        // The record's entries go out as they came in.
        ASSERT_EQ(notifications.posted.size(), 1u);
        const core::Notification& posted = notifications.posted[0];
        EXPECT_EQ(posted.name, "projectUndoRedoStackChanged");
        EXPECT_EQ(posted.userInfo.count("canUndo"), c.canUndo.has_value() ? 1u : 0u);
        // Comparing the types shows that reading a code as a number does not convert the posted
        // entry: a bool leaves as a bool and a double as a double.
        if (c.canUndo.has_value()) { EXPECT_EQ(posted.userInfo.at("canUndo").type(), c.canUndo.type()); }
        EXPECT_EQ(posted.userInfo.count("intensity"), 0u);
    }
}

TEST_F(MenuActions, AnUndoneStrengthMovesTheSliderThroughTheTunesOwnMapping) {
    struct Case {
        const char* what;
        Tool tool;
        TunePtr tune;
        std::any intensity;
        std::optional<double> slider;  // none: the slider stays where it was
    };
    // The strength's share of the tune's range is carried over to the slider's range: 0.5 of 0.7
    // gives 71.43 on 0 to 100, and -0.3 on -1 to 1 gives -30 on -100 to 100. A strength of 2 stops
    // at the end, 100. Not a number, or a range of no width, gives no usable position and must
    // leave the slider alone.
    const Case cases[] = {
        {"0 to 1 on 0 to 100", Tool::Smooth, Tune::createTuneHair(0.5f, 0, 1), 0.3f, 30},
        {"a maximum of 0.7 at its maximum", Tool::Smooth, Tune::createTuneHair(0.5f, 0, 0.7f), 0.7f, 100},
        {"a maximum of 0.7 part way", Tool::Smooth, Tune::createTuneHair(0.5f, 0, 0.7f), 0.5f, 100 * 0.5 / 0.7},
        {"centred", Tool::Tavro_Eye, Tune::createTuneForFace1(0, -1, 1, 0, -100, 100), -0.3f, -30},
        {"a double", Tool::Smooth, Tune::createTuneHair(0.5f, 0, 1), 0.25, 25},
        {"out of range", Tool::Smooth, Tune::createTuneHair(0.5f, 0, 1), 2.0f, 100},
        {"not a number", Tool::Smooth, Tune::createTuneHair(0.5f, 0, 1), std::nanf(""), std::nullopt},
        {"a range of nothing", Tool::Smooth, Tune::createTuneHair(0.5f, 0.5f, 0.5f), 0.5f, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openTool(c.tool == Tool::Smooth ? FeatureIndex::Face : FeatureIndex::Glimora, c.tool);
        menu->setTunes({c.tune});
        // No row expects the slider at 10, so a slider that stayed put cannot be mistaken for one
        // that moved.
        menu->bottomSlider().setValue(10);
        const float sliderBefore = c.tune->sliderValue;
        menu->updateUndoRedo(undoRecord(1, 0, c.intensity));
        if (c.slider) {
            EXPECT_NEAR(menu->bottomSlider().value(), *c.slider, 1e-3);
            EXPECT_NEAR(c.tune->sliderValue, *c.slider, 1e-3);
            // The strength is compared with the tune just for floats within range. The cast yields
            // null for the row that passes a double, and the row with 2 is left out because its
            // strength is limited to the maximum.
            if (c.tune->maxValue >= 0.7f && std::any_cast<float>(&c.intensity) && *std::any_cast<float>(&c.intensity) <= 1) {
                EXPECT_NEAR(c.tune->value, *std::any_cast<float>(&c.intensity), 1e-5) << "the tune keeps the strength";
            }
        } else {
            EXPECT_EQ(menu->bottomSlider().value(), 10);
            EXPECT_EQ(c.tune->sliderValue, sliderBefore);
        }
        tap(menu->btnCancel());
        settle();
    }
    // No active tune: the strength is ignored, the buttons still follow.
    menu->updateUndoRedo(undoRecord(0, 1, 0.5f));
    EXPECT_FALSE(menu->btnUndo().isEnabled());
    EXPECT_TRUE(menu->btnRedo().isEnabled());
}

TEST_F(MenuActions, UndoManagersAnswersBecomeTheButtons) {
    // The cast gives the null pointer a type, from which the manager's type can be deduced. A null
    // manager leaves the buttons hidden and posts nothing.
    menu->updateUndoRedoButtons(static_cast<const CountingUndoManager*>(nullptr));
    EXPECT_TRUE(menu->btnUndo().isHidden());
    EXPECT_TRUE(menu->btnRedo().isHidden());
    EXPECT_TRUE(notifications.posted.empty());

    const CountingUndoManager manager{true, false};
    menu->updateUndoRedoButtons(&manager);
    EXPECT_FALSE(menu->btnUndo().isHidden());
    EXPECT_FALSE(menu->btnRedo().isHidden());
    EXPECT_TRUE(menu->btnUndo().isEnabled());
    EXPECT_FALSE(menu->btnRedo().isEnabled());
    ASSERT_EQ(notifications.posted.size(), 1u);
    // The manager's bools are posted as int codes, unlike a record's entries, which keep the type
    // they came with.
    EXPECT_EQ(*notifications.posted[0].value<int>("canUndo"), 1);
    EXPECT_EQ(*notifications.posted[0].value<int>("canRedo"), 0);
}

TEST_F(MenuActions, ButtonsReachTheScreenWithTheActiveTool) {
    openTool(FeatureIndex::Face, Tool::Smooth);
    tapItem(*menu->toolView(Tool::Smooth)->toolBar(), Tool::Eraser);
    EXPECT_TRUE(menu->bottomSlider().isHidden()) << "the eraser takes no slider";
    // Code 1 enables both buttons; they have to be enabled for the taps below to count.
    menu->updateUndoRedo(undoRecord(1, 1));
    log->clear();
    tap(menu->btnUndo());
    tap(menu->btnRedo());
    // Comparing lasts as long as the press. It must end when the touch is cancelled as well as
    // when the finger lifts, or the screen would be stuck showing the comparison.
    test::Finger compare(*window);
    compare.down(test::centreInWindow(menu->btnCompare()));
    EXPECT_EQ(log->back(), "beginCompare");
    compare.up(test::centreInWindow(menu->btnCompare()));
    compare.down(test::centreInWindow(menu->btnCompare()));
    compare.cancel(test::centreInWindow(menu->btnCompare()));
    // Has to exist before the tap, since it collects what is printed during its lifetime.
    core::ConsoleCapture console;
    tap(menu->btnFit());
    EXPECT_TRUE(console.contains("Fit Pressed"));
    EXPECT_EQ(*log, (CallLog{"undo Eraser", "redo Eraser", "beginCompare", "endCompare", "beginCompare", "endCompare",
                             "fit"}));
    const auto tagged = events();
    // Two undo and redo events and one preview for each of the two presses fill the last four
    // places, so the fit button, tapped last, tagged nothing.
    const std::vector<nlohmann::json> last(tagged.end() - 4, tagged.end());
    EXPECT_EQ(last, (std::vector<nlohmann::json>{clicked("edit", "edit-undo"), clicked("edit", "edit-redo"),
                                                 clicked("edit", "edit-preview"), clicked("edit", "edit-preview")}));
}

TEST_F(MenuActions, TheTutorialButtonOpensTheToolViewsTutorial) {
    openTool(FeatureIndex::Adjust, Tool::LensBlur);
    log->clear();
    tap(menu->btnTutorial());
    EXPECT_EQ(*log, (CallLog{"tutorial Lens Blur"}));
    EXPECT_EQ(events().back(), clicked("edit", "edit-adjust-lens_blur-help"));

    tap(menu->btnCancel());
    settle();
    openTool(FeatureIndex::Makeup, Tool::Lip);
    log->clear();
    tap(menu->btnTutorial());
    EXPECT_TRUE(log->empty()) << "a panel's tool name is no button";
    // Calling the handler directly goes round the button. The help event is tagged this time, but
    // the screen is still not asked for a tutorial.
    menu->btnTutorial(nullptr);
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(events().back(), clicked("edit", "edit-lip-help"));
}

TEST_F(MenuActions, AChosenItemBringsItsSlidersTitleAndFavourite) {
    struct Case {
        FeatureIndex feature;
        Tool tool;
        std::int64_t hairMethod;
        bool favourite;
        std::string call;
        std::optional<std::string> barTitle;  // none: the slider bar stays hidden
    };
    // A record's first tune belongs to the menu's own slider and its second, where the tool has
    // one, to the separate slider bar. For hair the bar's title depends on the method: 0, 3 and 6
    // give "Coverage", while 1, 2 and -1 give "Intensity". For the other tools -1 is a filler.
    const Case cases[] = {
        {FeatureIndex::Filters, Tool::Filters, -1, true, "filter chosen", std::nullopt},
        {FeatureIndex::Adjust, Tool::LightFX, -1, false, "lightFX chosen", std::nullopt},
        {FeatureIndex::Makeup, Tool::Eye, -1, true, "eyelash chosen", std::nullopt},
        {FeatureIndex::Makeup, Tool::Lip, -1, false, "lip chosen", "Brightness"},
        {FeatureIndex::Makeup, Tool::Hair, 0, false, "hair chosen", "Coverage"},     // lut
        {FeatureIndex::Makeup, Tool::Hair, 1, false, "hair chosen", "Intensity"},    // ombre
        {FeatureIndex::Makeup, Tool::Hair, 2, false, "hair chosen", "Intensity"},    // gradient
        {FeatureIndex::Makeup, Tool::Hair, 3, false, "hair chosen", "Coverage"},     // hsv
        {FeatureIndex::Makeup, Tool::Hair, 6, false, "hair chosen", "Coverage"},     // hsvupdown
        {FeatureIndex::Makeup, Tool::Hair, -1, false, "hair chosen", "Intensity"},   // none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::name(c.tool) + " " + std::to_string(c.hairMethod));
        // Filters has no row of tools to pick from: selecting the feature opens its panel at once.
        if (c.feature == FeatureIndex::Filters) {
            menu->selectFeature(c.feature);
            settle();
        } else {
            openTool(c.feature, c.tool);
        }
        // Several hair rows in a row expect the same title. Clearing it makes sure that the text
        // found later was set by this choice.
        sliderBar->titleLabel().setText("");
        log->clear();
        const PanelRecord record = test::recordFor(c.tool, c.favourite, c.hairMethod);
        menu->didSelectItem(c.tool, record);
        settle();
        EXPECT_EQ(*log, (CallLog{"hideTopBar", c.call}));
        // Compares addresses, whatever kind of record the variant holds, so an equal copy would
        // not pass.
        EXPECT_EQ(screen->records.back(), std::visit([](const auto& r) -> const void* { return r.get(); }, record.record))
            << "the panel's own record";
        EXPECT_EQ(menu->activeTool(), c.tool);
        EXPECT_EQ(menu->activeToolItem()->tunes, record.tunes) << "the record's tunes, shared";
        EXPECT_FALSE(menu->bottomSlider().isHidden());
        EXPECT_EQ(menu->bottomSlider().minimumValue(), 0);
        EXPECT_EQ(menu->bottomSlider().maximumValue(), 100);
        // A strength of 0.5 would stand at 50. Light effects are the exception, with 100 expected
        // whatever the record's strength.
        EXPECT_FLOAT_EQ(menu->bottomSlider().value(),
                        c.tool == Tool::LightFX ? 100 : record.tunes[0]->value * 100)
            << "the first tune's slider position";
        EXPECT_EQ(!sliderBar->isHidden(), c.barTitle.has_value());
        if (c.barTitle) {
            EXPECT_EQ(sliderBar->titleLabel().text(), *c.barTitle);
            EXPECT_FLOAT_EQ(sliderBar->slider().value(), record.tunes[1]->value * 100);
        }
        EXPECT_FALSE(menu->btnFavourite().isHidden());
        EXPECT_EQ(menu->btnFavourite().isSelected(), c.favourite);
        EXPECT_TRUE(menu->btnFit().isHidden());
        EXPECT_FALSE(menu->btnTutorial().isEnabled());
        EXPECT_EQ(menu->btnTutorial().currentTitle(), test::name(c.tool));
        tap(menu->btnCancel());
        settle();
    }
}

TEST_F(MenuActions, ARecordOfAnotherKindIsRefusedAndChangesNothing) {
    struct Case {
        const char* what;
        Tool tool;
        PanelRecord record;
        std::string message;
    };
    // Two records have the right kind but are incomplete: the lip colour lacks the tune for the
    // slider bar, and the hair colour is a null pointer. Checking the variant's kind alone would
    // let both through.
    PanelRecord lipWithoutSpotlight = test::recordFor(Tool::Lip);
    lipWithoutSpotlight.tunes.pop_back();
    PanelRecord hairWithoutRecord = test::recordFor(Tool::Hair);
    hairWithoutRecord.record = std::shared_ptr<HairRecolorModel>();
    const Case cases[] = {
        {"a light effect for the filters", Tool::Filters, test::recordFor(Tool::LightFX),
         "didSelectItem(for:item:) must have item as Filter"},
        {"a filter for the light effects", Tool::LightFX, test::recordFor(Tool::Filters),
         "didSelectItem(for:item:) must have item as LightFX"},
        {"a lip colour for the eyelashes", Tool::Eye, test::recordFor(Tool::Lip),
         "didSelectItem(for:item:) must have item as Eye"},
        {"a lip colour without its second tune", Tool::Lip, lipWithoutSpotlight,
         "didSelectItem(for:item:) must have item as Lip"},
        {"no hair colour at all", Tool::Hair, hairWithoutRecord, "didSelectItem(for:item:) must have item as Hair"},
    };
    openTool(FeatureIndex::Makeup, Tool::Lip);
    // Kept for comparison: a refused record must leave this very entry active, even when the call
    // named a different tool.
    const ToolItem::Ptr entry = menu->activeToolItem();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each row, so that exactly one message is expected and none carries
        // over.
        core::ConsoleCapture console;
        log->clear();
        menu->didSelectItem(c.tool, c.record);
        EXPECT_EQ(console.lines(), std::vector<std::string>{c.message});
        EXPECT_TRUE(log->empty());
        EXPECT_EQ(menu->activeToolItem(), entry);
        EXPECT_TRUE(menu->btnFavourite().isHidden());
        EXPECT_TRUE(menu->bottomSlider().isHidden());
    }
    // A tool without a panel is no panel's business.
    core::ConsoleCapture console;
    // Here the tool is at fault and not the record, and the call is dropped without a message.
    menu->didSelectItem(Tool::Smooth, test::recordFor(Tool::Filters));
    EXPECT_TRUE(console.lines().empty());
    EXPECT_EQ(menu->activeToolItem(), entry);
}

TEST_F(MenuActions, TheFavouriteButtonFlipsTheChosenItemsFlagInItsPanel) {
    struct Case {
        FeatureIndex feature;
        Tool tool;
        std::string screenName;
    };
    const Case cases[] = {
        {FeatureIndex::Filters, Tool::Filters, "filters"}, {FeatureIndex::Adjust, Tool::LightFX, "light_fx"},
        {FeatureIndex::Makeup, Tool::Lip, "lip"},           {FeatureIndex::Makeup, Tool::Hair, "hair"},
        {FeatureIndex::Makeup, Tool::Eye, "eye"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenName);
        if (c.feature == FeatureIndex::Filters) {
            menu->selectFeature(c.feature);
            settle();
        } else {
            openTool(c.feature, c.tool);
        }
        // Starts with the flag off, so the first tap must select the button and the second clear
        // it again.
        menu->didSelectItem(c.tool, test::recordFor(c.tool, false));
        settle();
        log->clear();
        tap(menu->btnFavourite());
        EXPECT_TRUE(menu->btnFavourite().isSelected());
        tap(menu->btnFavourite());
        EXPECT_FALSE(menu->btnFavourite().isSelected());
        const std::string toggled = test::name(c.tool) + " favourite toggled";
        EXPECT_EQ(*log, (CallLog{toggled, toggled}));
        // The event is filed under the panel's own screen name and not under "edit", as in
        // "light_fx-favourite" for the light effects.
        EXPECT_EQ(events().back(), clicked(c.screenName, c.screenName + "-favourite"));
        tap(menu->btnDone());
        settle();
    }
    // Any other tool: the button only flips.
    openTool(FeatureIndex::Face, Tool::Smooth);
    // An ordinary tool keeps this button hidden, so the test shows it by hand to make the tap
    // possible.
    menu->btnFavourite().setHidden(false);
    log->clear();
    const std::size_t tagged = events().size();
    tap(menu->btnFavourite());
    EXPECT_TRUE(menu->btnFavourite().isSelected());
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(events().size(), tagged);
}

TEST_F(MenuActions, EveryMenuEventIsTaggedWithItsNameAndKeys) {
    menu->selectFeature(FeatureIndex::Face);
    settle();
    // From this index on, the events are compared as one complete, ordered list, so an extra or
    // repeated tag fails as surely as a missing one.
    const std::size_t before = events().size();
    tapTab(FeatureIndex::Glimora);
    settle();
    // One tap, two events: the tool itself and then its first sub-tool, which is selected as the
    // tool opens. The same happens with HSBC and its brightness below.
    tapItem(*menu->glimoraToolCollection(), Tool::Tavro_Face);
    settle();
    tapItem(*menu->toolView(Tool::Tavro_Face)->toolBar(), Tool::FACE_Jaw);
    tap(menu->btnTutorial());
    tap(menu->btnDone());
    settle();
    tapTab(FeatureIndex::Adjust);
    settle();
    tapItem(*menu->adjustToolCollection(), Tool::HSBC);
    settle();
    tap(menu->btnCancel());
    settle();
    tapItem(*menu->adjustToolCollection(), Tool::LightFX);
    settle();
    // Choosing an item adds no event of its own; the list goes straight from opening the light
    // effects to the favourite button.
    menu->didSelectItem(Tool::LightFX, test::recordFor(Tool::LightFX));
    tap(menu->btnFavourite());
    tap(menu->btnCancel());
    settle();
    const auto tagged = events();
    EXPECT_EQ(std::vector<nlohmann::json>(tagged.begin() + static_cast<long>(before), tagged.end()),
              (std::vector<nlohmann::json>{
                  clicked("edit", "edit-glimora"),
                  clicked("edit", "edit-glimora-face"),
                  clicked("edit", "edit-glimora-face-smile"),
                  clicked("edit", "edit-glimora-face-jaw"),
                  clicked("edit", "edit-tavro_face-help"),  // the help event names the tool's event name
                  clicked("edit", "edit-glimora-face-done"),
                  clicked("edit", "edit-adjust"),
                  clicked("edit", "edit-adjust-adjust"),
                  clicked("edit", "edit-adjust-adjust-brightness"),
                  clicked("edit", "edit-adjust-adjust-cancel"),
                  clicked("edit", "edit-adjust-light_fx"),
                  clicked("light_fx", "light_fx-favourite"),
                  clicked("edit", "edit-adjust-light_fx-cancel"),
              }));
}

// ---------------------------------------------------------------------------------------------
// Bad input

TEST_F(MenuActions, SlidingBarsTakeNoTaps) {
    menu->selectFeature(FeatureIndex::Face);
    settle();
    log->clear();
    // Taken before the tool opens, because the tab moves away with its bar once the slide begins.
    const core::Point2D glimoraTab = test::centreInWindow(*menu->featureCollection().cellForItem({0, 1}));
    tapItem(*menu->faceToolCollection(), Tool::Smooth);
    // The tabs are on their way out, the action bar on its way in: a tap on either does nothing.
    core::RunLoop::runFor(MenuBar::barSlideSeconds / 4);
    test::Finger(*window).tap(glimoraTab);
    tap(menu->btnCancel());
    EXPECT_EQ(*log, (CallLog{"subTool Smooth of Smooth", "hideTopBar", "didSelect Smooth"}));
    settle();
    tap(menu->btnCancel());
    EXPECT_EQ(log->back(), "showTopBar");
    // Three calls came from opening the tool and two from this cancel. A cancel taken during the
    // slide would have pushed the count past five.
    EXPECT_EQ(log->size(), 5u);
    // On the way back the tabs wait for their slide to end too.
    core::RunLoop::runFor(MenuBar::barSlideSeconds / 4);
    test::Finger(*window).tap(glimoraTab);
    EXPECT_EQ(log->size(), 5u);
    settle();
    test::Finger(*window).tap(glimoraTab);
    EXPECT_EQ(log->back(), "shouldSelect 1");
    EXPECT_EQ(menu->selectedFeature(), std::optional<FeatureIndex>(FeatureIndex::Glimora));
}

TEST_F(MenuActions, ACallBeforeTheQueuedToolCallStillComesAfterIt) {
    menu->selectFeature(FeatureIndex::Face);
    settle();
    log->clear();
    // Nothing runs the queue after this tap, so the tool call is still waiting when the cancel
    // arrives. The cancel has to deliver it first, otherwise the screen would be told to cancel a
    // tool it never heard of.
    tapItem(*menu->faceToolCollection(), Tool::Smooth);
    // The screen cancels within the same turn.
    menu->btnCancel(nullptr);
    EXPECT_EQ(*log, (CallLog{"subTool Smooth of Smooth", "hideTopBar", "didSelect Smooth", "cancel Smooth",
                             "showTopBar"}));
    // Runs the queue at last. The entry that was delivered early must not be sent a second time.
    settle();
    EXPECT_EQ(log->size(), 5u) << "no tool call after its cancel";
    EXPECT_TRUE(barShown(menu->featureCollection()));
    EXPECT_FALSE(barShown(menu->viewActionBar()));
    EXPECT_EQ(menu->activeTool(), Tool::None);
}

TEST_F(MenuActions, TwoTabsInOneTurnEndOnTheSecond) {
    menu->selectFeature(FeatureIndex::Face);
    settle();
    log->clear();
    // The question to the screen is asked at once for each tab, while the change of view waits for
    // the queue. The second choice therefore replaces the first before either is shown.
    tapTab(FeatureIndex::Glimora);
    tapTab(FeatureIndex::Makeup);
    EXPECT_EQ(*log, (CallLog{"shouldSelect 1", "shouldSelect 2"}));
    settle();
    EXPECT_EQ(menu->selectedFeatureView(), menu->makeupToolCollection().get());
    EXPECT_TRUE(menu->glimoraToolCollection()->isHidden());

    // Two fingers on two tabs at once: one tab wins.
    log->clear();
    const core::Point2D face = test::centreInWindow(*menu->featureCollection().cellForItem({0, 0}));
    const core::Point2D adjust = test::centreInWindow(*menu->featureCollection().cellForItem({0, 4}));
    const double now = clock.clock().now();
    // Both touches travel in one batch, so neither finger is ahead of the other. The test accepts
    // either tab as the winner and insists just on a single call.
    window->sendTouches({{1, ui::TouchPhase::began, face}, {2, ui::TouchPhase::began, adjust}}, now);
    window->sendTouches({{1, ui::TouchPhase::ended, face}, {2, ui::TouchPhase::ended, adjust}}, now);
    settle();
    EXPECT_EQ(log->size(), 1u);

    // Filters and then the accessories in one turn: the screen hears of the filters before the
    // accessories start.
    log->clear();
    tapTab(FeatureIndex::Filters);
    // Called without letting the queue run, so the filters' calls are still due. They must all
    // come out before "shouldSelect 5", or the screen would see the two features interleaved.
    menu->selectFeature(FeatureIndex::Accessories);
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(*log, (CallLog{"shouldSelect 3", "Filters panel reloaded", "hideTopBar", "didSelect Filters",
                             "shouldSelect 5", "subTool Accessories_size of Accessories", "hideTopBar",
                             "didSelect Accessories"}));
}

TEST_F(MenuActions, AMenuGoneBeforeItsQueuedToolCallLeavesNothingBehind) {
    menu->selectFeature(FeatureIndex::Face);
    settle();
    tapItem(*menu->faceToolCollection(), Tool::Smoother);
    // Both the window and the fixture let go of the menu below. That it is gone at once, with the
    // tool call still queued, shows that the queue does not keep it alive.
    std::weak_ptr<MenuBar> weak = menu;
    menu->removeFromSuperview();
    menu.reset();
    EXPECT_TRUE(weak.expired());
    log->clear();
    // Runs the leftover call after the menu's end. It must notice that the menu is gone and do
    // nothing.
    settle();
    EXPECT_TRUE(log->empty());
    // Its slider bar outlives it and asks for nothing.
    EXPECT_FALSE(sliderBar->tune());
}
