/*
 * Drives the face editing strip through a real window and checks what its delegate hears, and
 * builds one menu delegate directly. A view is created hidden and laid out, show() selects a
 * sub-tool and reports it, and later taps report the sub-tool they land on together with the tool
 * the view was made for. The tests share a recorder in the fixture, so those that count reports
 * either start from an empty list or clear it first. Time moves when a test runs the loop, which
 * lets a check read a cell in the middle of its animation.
 */
#include <gtest/gtest.h>

#include "editor/FaceEditingToolView.hpp"
#include "editor/MenuBarDelegate.hpp"
#include "editor/ToolBarCollectionFlowLayout.hpp"
#include "tests/editor/EditorTestSupport.hpp"

using namespace pellix;
using core::Rect2D;

namespace {

// Keeps the reports in the order they arrive, as pairs of sub-tool and owning tool. The item's
// type is dereferenced without a check, so a reported item has to carry one.
struct Reports : EditingToolDelegate {
    std::vector<std::pair<Tool, std::optional<Tool>>> heard;
    void didSelectSubTool(const ToolItem::Ptr& item, std::optional<Tool> tool) override {
        heard.emplace_back(*item->type, tool);
    }
};

struct ToolViews : ::testing::Test {
    // Declared first, so the clock is in place before the window and views are built and is
    // destroyed after them. Members added below keep that order.
    core::ScopedManualClock clock;
    test::ScopedProfile profile{ui::DeviceProfile::phone()};
    std::shared_ptr<ui::Window> window = test::makeWindow(390, 300);
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();

    // The view comes back laid out but still hidden and with nothing selected, because selection
    // and the first report come from show(). The window keeps it as a subview, so a test that
    // makes several removes each one.
    std::shared_ptr<FaceEditingToolView> shownView(Tool tool) {
        auto view = FaceEditingToolView::create(tool, {{0, 0}, {390, 90}});
        view->delegate = reports;
        window->addSubview(view);
        window->layoutIfNeeded();
        return view;
    }
    // Looks through the cells that are visible now, so a selected cell scrolled out of sight would
    // not be listed.
    std::vector<int> selected(const FaceEditingToolView& view) {
        std::vector<int> found;
        for (const auto& c : view.toolBar()->visibleCells())
            if (c->isSelected()) found.push_back(view.toolBar()->indexPathForCell(*c)->item);
        return found;
    }
    // The item needs a cell at the moment of the tap, since the result of cellForItem is
    // dereferenced; call this after the strip is shown and settled.
    void tap(FaceEditingToolView& view, int item) {
        test::Finger(*window).tap(test::centreInWindow(*view.toolBar()->cellForItem({0, item})));
    }
    // Runs the loop for half a second, enough for the cells to reach full size, and then lays out
    // whatever that changed.
    void settle() {
        core::RunLoop::runFor(0.5);
        window->layoutIfNeeded();
    }
};

}  // namespace

TEST_F(ToolViews, ShowingSelectsAndReportsTheFirstSubTool) {
    struct Case {
        Tool tool;
        int first;
        Tool firstSubTool;
    };
    // The first sub-tool is not at index 0 for each tool: Accessories starts at item 1 with
    // Accessories_size, the other three at item 0. The expected cell and the expected report are
    // therefore listed separately.
    for (const Case c : {Case{Tool::Accessories, 1, Tool::Accessories_size}, Case{Tool::Smooth, 0, Tool::Smooth},
                         Case{Tool::HSBC, 0, Tool::Brightness}, Case{Tool::Tavro_Face, 0, Tool::FACE_Smile}}) {
        SCOPED_TRACE(std::string(c.tool.rawValue()));
        // The recorder belongs to the fixture and outlives each case, so it is emptied before the
        // count of one is checked.
        reports->heard.clear();
        auto view = shownView(c.tool);
        EXPECT_TRUE(view->isHidden()) << "made hidden";
        EXPECT_TRUE(reports->heard.empty());
        view->show();
        window->layoutIfNeeded();
        EXPECT_FALSE(view->isHidden());
        ASSERT_EQ(reports->heard.size(), 1u);
        EXPECT_EQ(reports->heard[0].first, c.firstSubTool);
        EXPECT_EQ(reports->heard[0].second, std::optional<Tool>(c.tool));
        EXPECT_EQ(selected(*view), (std::vector<int>{c.first}));
        view->removeFromSuperview();
    }
}

// Three reports are expected: Reshape from the first show(), Refine from the tap on item 1, and
// Reshape again from the second show(). Hiding adds none, and the second show() moves the
// selection from 1 back to 0.
TEST_F(ToolViews, ShowingAgainReportsAgainAndReplaysTheCells) {
    auto view = shownView(Tool::Reshape);
    view->show();
    settle();
    tap(*view, 1);
    view->hide();
    EXPECT_EQ(selected(*view), (std::vector<int>{1})) << "hiding keeps the selection";
    view->show();
    auto scale = [](const ui::View& v) { return v.layer().presentation().transform.a; };
    // Read before the loop runs again, so this is the animation's starting value. The presentation
    // layer gives the scale on screen, and transform.a is its horizontal part.
    EXPECT_DOUBLE_EQ(scale(*view->toolBar()->cellForItem({0, 0})), 0) << "the cells grow in again";
    settle();
    EXPECT_DOUBLE_EQ(scale(*view->toolBar()->cellForItem({0, 0})), 1);
    EXPECT_EQ(selected(*view), (std::vector<int>{0}));
    std::vector<Tool> heard;
    for (const auto& [subTool, tool] : reports->heard) heard.push_back(subTool);
    EXPECT_EQ(heard, (std::vector<Tool>{Tool::Reshape, Tool::Refine, Tool::Reshape}));
}

TEST_F(ToolViews, PressesArePassedOnWithTheViewsTool) {
    auto view = shownView(Tool::Tavro_Eye);
    view->show();
    settle();
    // Drops the report made by show(), leaving the two taps to be counted.
    reports->heard.clear();
    tap(*view, 2);
    tap(*view, 2);
    ASSERT_EQ(reports->heard.size(), 2u) << "the selected sub-tool is reported again";
    EXPECT_EQ(reports->heard[1], (std::pair<Tool, std::optional<Tool>>{Tool::EYES_Height, Tool::Tavro_Eye}));
    // Deselecting clears the cell's mark but leaves selectedCellNo at 2, so that number alone does
    // not tell whether a cell is selected.
    view->deselectTool(2);
    EXPECT_TRUE(selected(*view).empty());
    EXPECT_EQ(view->toolBar()->selectedCellNo, 2);

    view->delegate.reset();
    tap(*view, 3);
    EXPECT_EQ(reports->heard.size(), 2u);
    EXPECT_EQ(selected(*view), (std::vector<int>{3})) << "without a delegate presses only change the strip";
}

TEST_F(ToolViews, StripGeometryFollowsTheDevice) {
    for (const auto& [device, width, space] :
         {std::tuple{ui::DeviceProfile::phone(), 55.0, 5.0}, std::tuple{ui::DeviceProfile::pad(), 96.0, 24.0}}) {
        // Replaces the fixture's phone profile for this pass. It has to be alive before the view
        // is created, as the widths are expected to follow the device current at that time.
        test::ScopedProfile scoped(device);
        auto view = FaceEditingToolView::create(Tool::LensBlur, {{0, 0}, {600, 120}});
        const auto& layout = static_cast<const ToolBarCollectionFlowLayout&>(*view->toolBar()->collectionViewLayout());
        EXPECT_EQ(layout.cellItemWidth, width);
        EXPECT_EQ(layout.cellItemSpace, space);
        EXPECT_EQ(layout.scrollDirection(), ui::ScrollDirection::horizontal);
        EXPECT_TRUE(view->toolBar()->selectionAllowed);
        // The strip fills the view and follows its size.
        view->setFrame({{0, 0}, {700, 130}});
        // No layout pass is requested after setFrame, so the strip must follow the new size by
        // itself.
        EXPECT_EQ(view->toolBar()->convertRectTo(view->toolBar()->bounds(), view.get()).size, (core::Size2D{700, 130}));
    }
}

TEST_F(ToolViews, ResettingPutsEverySubToolsTuneBack) {
    auto view = shownView(Tool::Tavro_Nose);
    std::vector<TunePtr> moved;
    for (const auto& item : view->arrFeatures) {
        item->tunes[0]->sliderValue = 60;
        item->tunes[0]->convertValue();
        // Holding the old tune keeps its address in use, so a new tune cannot be given the same
        // one and the pointer comparison below means something.
        moved.push_back(item->tunes[0]);
    }
    view->resetTunes();
    for (std::size_t i = 0; i < view->arrFeatures.size(); ++i) {
        const Tune& fresh = *view->arrFeatures[i]->tunes[0];
        EXPECT_NE(view->arrFeatures[i]->tunes[0], moved[i]) << "a new tune, the old one kept by whoever holds it";
        EXPECT_FLOAT_EQ(fresh.value, 0);
        EXPECT_FLOAT_EQ(fresh.sliderValue, 0);
        EXPECT_FLOAT_EQ(moved[i]->sliderValue, 60);
    }
}

TEST_F(ToolViews, AToolWithoutSubToolsShowsAnEmptyStrip) {
    auto view = shownView(Tool::Lip);
    EXPECT_TRUE(view->arrFeatures.empty());
    EXPECT_TRUE(view->toolBar()->visibleCells().empty());
    view->resetTunes();
    // The death check runs the statement in a child process, so this process carries on; the text
    // must appear in what the child writes to its error output.
    EXPECT_DEATH(view->show(), "without its sub-tools");
}

// Part of the check is that this compiles: Screen could not be instantiated if a requirement it
// leaves out were pure virtual. The three calls it does not override run the inherited bodies and
// leave no trace in calls, while the null lip still reaches the override.
TEST(MenuBarDelegate, RequirementsTheMenuNeverSendsNeedNoBody) {
    // A delegate that answers only what the menu asks of it.
    struct Screen : MenuBarDelegate {
        std::vector<std::string> calls;
        bool menuBarShouldSelect(FeatureIndex) override { return true; }
        void menuBarDidSelect(Tool) override {}
        void editingToolViewDidSelect(const ToolItem::Ptr&, Tool) override {}
        void menuBarDidApply(Tool) override {}
        void menuBarDidCancel(Tool) override {}
        void menuBarDidUndo(Tool) override {}
        void menuBarDidRedo(Tool) override {}
        void menuBarDidBeginCompare() override {}
        void menuBarDidEndCompare() override {}
        void sliderValueChanged(float) override {}
        void menuBarDidSelectFilter(const std::shared_ptr<Filter>&) override {}
        void menuBarDidSelectLightFX(const std::shared_ptr<LightFX>&) override {}
        void menuBarDidSelectLip(const std::shared_ptr<LipRecolorModel>& lip) override {
            calls.push_back(lip ? "lip" : "lip tool opened");
        }
        void menuBarDidSelectEyelash(const std::shared_ptr<EyelashModel>&) override {}
        void menuBarDidSelectHair(const std::shared_ptr<HairRecolorModel>&) override {}
        void menuBarNeedsTeethMask() override {}
        void menuBarHideTopBar(bool) override {}
        void menuBarShowTutorialFor(Tool) override {}
        void menuBarDidTapFit() override {}
        void menuBarFinishEyelashEditing(bool) override {}
    };
    Screen screen;
    MenuBarDelegate& menu = screen;
    menu.recolorValueChanged(0.5f);
    menu.hairRecolorValueChanged(0.5f);
    menu.btnMaskButtonPressed(nullptr);
    menu.menuBarDidSelectLip(nullptr);
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"lip tool opened"}));
}
