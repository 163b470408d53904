/*
 * Drives a vertical slider bar in a window and checks that its value label, its slider and the
 * delegate's tune stay in step. A delegate stub hands out the tune and counts value changes, so a
 * drag can be followed from the finger through the slider to the tune and back to the label's text
 * and height. The fixture runs on a manual clock, which lets the label's fades be stopped half
 * way. Label positions come from a layout constraint, so a layout pass has to run before they are
 * compared with the thumb.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "editor/ExtendedMenuBar.hpp"
#include "tests/editor/EditorTestSupport.hpp"

using namespace pellix;
using core::Point2D;

namespace {

// The tune starts at 0.5 on a range of 0 to 1, which puts the slider at 50. A test may swap it for
// null to stand for a menu with nothing to adjust.
struct ExtendedMenu : ExtendedMenubarDelegate {
    TunePtr tune = Tune::createTuneHair(0.5f, 0, 1);
    int changes = 0;
    void extendedSliderTouchUp() override {}
    void extendedSliderTouchDown() override {}
    void extendedSliderValueChanged() override { ++changes; }
    TunePtr extendedSliderTune() override { return tune; }
};

struct SliderBar : ::testing::Test {
    core::ScopedManualClock clock;
    std::shared_ptr<ui::Window> window = test::makeWindow(390, 844);
    std::shared_ptr<ExtendedMenuBar> bar = ExtendedMenuBar::loadFromNib({{300, 100}, {80, 322}});
    std::shared_ptr<ExtendedMenu> menu = std::make_shared<ExtendedMenu>();

    SliderBar() {
        bar->delegate = menu;
        window->addSubview(bar);
        window->layoutIfNeeded();
    }
    double travel() const { return bar->sliderContainerView().bounds().height(); }
    double labelSide() const { return bar->sliderValueLabel().bounds().height(); }
    // Reads the presentation layer, which holds the opacity on screen part way through a fade. The
    // label's own alpha() gives the value the fade is heading for.
    double shownAlpha() const { return bar->sliderValueLabel().layer().presentation().opacity; }
    Point2D thumbInWindow() const {
        ui::Slider& s = bar->slider();
        const core::Rect2D thumb = s.thumbRect(s.bounds(), s.trackRect(s.bounds()), s.value());
        return s.convertPointTo({thumb.midX(), thumb.midY()}, nullptr);
    }
};

}  // namespace

TEST_F(SliderBar, TheLabelShowsTheTunesSliderPositionAsAWholeNumber) {
    struct Case {
        float sliderValue;
        const char* text;
    };
    // Halves round away from zero, so 2.5 gives "3" and -2.5 gives "-3", and -0.4 must not come
    // out as "-0". The order of rows matters: the last one expects the text left by the row before
    // it.
    const Case cases[] = {{37.5f, "38"}, {0.4f, "0"},  {2.5f, "3"},
                          {-0.4f, "0"},  {-2.5f, "-3"}, {100, "100"},
                          // Not a number leaves what was shown.
                          {std::numeric_limits<float>::quiet_NaN(), "100"}};
    for (const Case& c : cases) {
        menu->tune->sliderValue = c.sliderValue;
        bar->updateValueLabel();
        EXPECT_EQ(bar->sliderValueLabel().text(), c.text) << c.sliderValue;
    }
}

TEST_F(SliderBar, TheLabelRidesAtTheThumbsHeight) {
    ASSERT_DOUBLE_EQ(travel(), 300);
    struct Case {
        double minimum, maximum, value;
        double along;  // share of the label's travel
    };
    const Case cases[] = {
        {0, 100, 50, 0.5}, {0, 100, 0, 0}, {0, 100, 100, 1},
        // A range that does not start at 0 counts from its minimum.
        {-100, 100, 0, 0.5}, {20, 60, 30, 0.25},
        // No range at all: the label stays at the bottom.
        {40, 40, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Dropping the minimum first keeps it below the maximum while the two ends are set one
        // after the other, whatever range the previous row left.
        bar->slider().setMinimumValue(-1000);
        bar->slider().setMaximumValue(c.maximum);
        bar->slider().setMinimumValue(c.minimum);
        bar->slider().setValue(c.value);
        bar->updateValueLabel();
        window->layoutIfNeeded();
        // The offset is negative because it lifts the label from the bottom. For the range 20 to
        // 60 at 30 the share is (30 - 20) / 40 = 0.25.
        EXPECT_NEAR(bar->sliderValueLabelTopConstraint(), -(travel() - labelSide()) * c.along, 1e-3);
        EXPECT_NEAR(test::centreInWindow(bar->sliderValueLabel()).y, thumbInWindow().y, 0.01);
    }
}

TEST_F(SliderBar, TheUprightSliderDrivesTheTuneFromTheBottomUp) {
    const Point2D thumb = thumbInWindow();
    EXPECT_NEAR(thumb.x, test::centreInWindow(bar->slider()).x, 1e-9) << "upright: the thumb moves up and down";
    EXPECT_DOUBLE_EQ(shownAlpha(), 0) << "hidden until touched";
    test::Finger finger(*window);
    finger.down(thumb);
    core::RunLoop::runFor(ExtendedMenuBar::labelFadeSeconds);
    EXPECT_DOUBLE_EQ(shownAlpha(), 1);
    finger.move({thumb.x, thumb.y - 50});
    finger.move({thumb.x, thumb.y - 100});
    // The drag starts at 50 and covers 100 points of a path of 300 - 28 = 272, so it adds 100 /
    // 272 * 100 = 36.76. The value ends near 86.76 and the label reads "87".
    const double expected = 50 + 100 / (travel() - 28) * 100;
    EXPECT_NEAR(bar->slider().value(), expected, 1e-6) << "up raises the value";
    EXPECT_FLOAT_EQ(menu->tune->sliderValue, static_cast<float>(expected));
    EXPECT_EQ(menu->changes, 2);
    EXPECT_EQ(bar->sliderValueLabel().text(), std::to_string(std::lround(expected)));
    window->layoutIfNeeded();
    EXPECT_NEAR(test::centreInWindow(bar->sliderValueLabel()).y, thumbInWindow().y, 0.01);
    finger.up({thumb.x, thumb.y - 100});
    core::RunLoop::runFor(ExtendedMenuBar::labelFadeSeconds);
    EXPECT_DOUBLE_EQ(shownAlpha(), 0);
}

TEST_F(SliderBar, WithoutATuneMovesChangeNothing) {
    // The second pass also has no tune, but now the bar has no delegate to ask either. The fixture
    // still owns the stub, so its counter can be read in both passes.
    for (bool withDelegate : {true, false}) {
        SCOPED_TRACE(withDelegate);
        menu->tune = nullptr;
        if (!withDelegate) bar->delegate.reset();
        const Point2D thumb = thumbInWindow();
        test::Finger(*window).drag(thumb, {thumb.x, thumb.y - 60});
        EXPECT_EQ(menu->changes, 0);
        EXPECT_EQ(bar->sliderValueLabel().text(), "");
    }
}

TEST_F(SliderBar, AQuickTouchRunsBothFadesAndEndsHidden) {
    bar->sliderTouchDown(bar->slider());
    core::RunLoop::runFor(ExtendedMenuBar::labelFadeSeconds / 2);
    EXPECT_NEAR(shownAlpha(), 0.5, 0.2);
    // No time passes between this call and the next check, so a fade out that began from full or
    // zero opacity would fall outside the tolerance.
    bar->sliderTouchUp(bar->slider());
    EXPECT_NEAR(shownAlpha(), 0.5, 0.2) << "the fade out starts from what is shown";
    core::RunLoop::runFor(ExtendedMenuBar::labelFadeSeconds);
    EXPECT_DOUBLE_EQ(shownAlpha(), 0);
    EXPECT_DOUBLE_EQ(bar->sliderValueLabel().alpha(), 0);
}
