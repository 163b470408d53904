/*
 * Sends touches into a window through simulated fingers and checks which view receives them, in
 * what order and in whose coordinates, and then what buttons and sliders make of them. Plain views
 * log their callbacks, while controls report through actions registered with addTarget. Delivery
 * is immediate: the results are read straight after the finger's call, without turning the run
 * loop. A touch stays with the view found at touch-down, and most of the expectations here follow
 * from that.
 */
#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "platform/ui/Application.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/ViewController.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"

using namespace pellix;
using namespace pellix::ui;
using core::Point2D;
using core::Rect2D;

namespace {

// Keeps the touches it is given: the overrides do not call the base class, so nothing is passed on
// from here. The two lists grow together, so the same index in both describes one callback.
struct Recorder : View {
    using View::View;
    std::vector<std::string> events;
    std::vector<Point2D> locations;
    void touchesBegan(const TouchSet& t, const TouchEvent&) override { note("began", t); }
    void touchesMoved(const TouchSet& t, const TouchEvent&) override { note("moved", t); }
    void touchesEnded(const TouchSet& t, const TouchEvent&) override { note("ended", t); }
    void touchesCancelled(const TouchSet& t, const TouchEvent&) override { note("cancelled", t); }
    void note(const char* what, const TouchSet& t) {
        events.push_back(what);
        // Reads just the first touch of the set, which must therefore not be empty. The location
        // is converted at the time of the callback, under the transform the view has then.
        locations.push_back(t.front()->locationIn(this));
    }
};

}  // namespace

TEST(Touches, GoToTheViewHitAtTouchDownInItsOwnCoordinates) {
    core::ScopedManualClock clock;
    auto window = ui::test::makeWindow();
    auto turned = std::make_shared<Recorder>(Rect2D{{100, 100}, {100, 40}});
    // The scale is the same on both axes, so turning before doubling or after it comes to the same
    // thing.
    turned->setTransform(core::Affine::rotation(std::numbers::pi / 2).concat(core::Affine::scale(2, 2)));
    auto other = std::make_shared<Recorder>(Rect2D{{0, 0}, {50, 50}});
    window->addSubview(other);
    window->addSubview(turned);
    ui::test::Finger finger(*window);
    // The centre (150, 120) is the turned view's local (50, 20); 10 points down on screen is
    // 5 points along its +x axis after the quarter turn and the doubling.
    finger.down({150, 120});
    finger.move({150, 130});
    finger.move({10, 10});  // over another view: still delivered to the first
    finger.up({10, 10});
    EXPECT_EQ(turned->events, (std::vector<std::string>{"began", "moved", "moved", "ended"}));
    EXPECT_TRUE(other->events.empty());
    EXPECT_NEAR(turned->locations[0].x, 50, 1e-9);
    EXPECT_NEAR(turned->locations[0].y, 20, 1e-9);
    EXPECT_NEAR(turned->locations[1].x, 55, 1e-9);
    EXPECT_NEAR(turned->locations[1].y, 20, 1e-9);
}

TEST(Touches, UnhandledTouchesTravelUpTheResponderChain) {
    core::ScopedManualClock clock;
    auto window = ui::test::makeWindow();
    struct Screen : ViewController {
        std::vector<std::string> seen;
        // Not calling the base class ends the touch's way up the chain here.
        void touchesBegan(const TouchSet&, const TouchEvent&) override { seen.push_back("controller"); }
    };
    auto screen = std::make_shared<Screen>();
    window->setRootViewController(screen);
    auto plain = std::make_shared<View>(Rect2D{{0, 0}, {100, 100}});
    screen->view().addSubview(plain);
    ui::test::Finger(*window).tap({10, 10});
    // The tap also sends an ended phase, but the screen overrides just the began callback, so
    // there is one entry.
    EXPECT_EQ(screen->seen, (std::vector<std::string>{"controller"}));
}

TEST(Touches, IgnoredWhileTheApplicationIgnoresInteraction) {
    core::ScopedManualClock clock;
    auto window = ui::test::makeWindow();
    auto target = std::make_shared<Recorder>(window->bounds());
    window->addSubview(target);
    // The application object is shared by the whole process, so the begin must be matched by an
    // end; otherwise later taps, in other tests too, would be swallowed.
    Application::shared().beginIgnoringInteractionEvents();
    ui::test::Finger(*window).tap({10, 10});
    Application::shared().endIgnoringInteractionEvents();
    EXPECT_TRUE(target->events.empty());
    ui::test::Finger(*window).tap({10, 10});
    // One tap makes two events, began and ended; the ignored tap has left nothing behind to be
    // delivered late.
    EXPECT_EQ(target->events.size(), 2u);
}

TEST(Touches, AnExclusiveViewTakesNoTouchBesideOthersAndLetsNoneBesideItself) {
    core::ScopedManualClock clock;
    auto window = ui::test::makeWindow();
    auto exclusive = std::make_shared<Recorder>(Rect2D{{0, 0}, {100, 100}});
    auto plain = std::make_shared<Recorder>(Rect2D{{100, 0}, {100, 100}});
    auto other = std::make_shared<Recorder>(Rect2D{{200, 0}, {100, 100}});
    exclusive->setExclusiveTouch(true);
    for (const auto& v : {exclusive, plain, other}) window->addSubview(v);
    // The fingers need different ids, because both are down at once and the window must follow
    // them as two touches.
    ui::test::Finger first(*window, 1), second(*window, 2);

    // This finger stays down during the other's tap, which makes the two touches simultaneous.
    first.down({50, 50});
    second.tap({150, 50});  // beside an exclusive view that follows a touch
    first.up({50, 50});
    EXPECT_TRUE(plain->events.empty());

    first.down({150, 50});
    second.tap({50, 50});  // the exclusive view while another follows a touch
    second.tap({250, 50});  // two plain views together are fine
    first.up({150, 50});
    // Both events come from the first finger's own touch; the second finger's tap on this view,
    // made while the plain view followed a touch, was refused altogether.
    EXPECT_EQ(exclusive->events, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(other->events, (std::vector<std::string>{"began", "ended"}));
    ui::test::Finger(*window).tap({50, 50});
    EXPECT_EQ(exclusive->events.size(), 4u) << "alone it takes touches as usual";
}

TEST(Button, FiresOnTouchUpInsideOnly) {
    core::ScopedManualClock clock;
    auto window = ui::test::makeWindow();
    auto button = std::make_shared<Button>(ButtonType::custom, Rect2D{{100, 100}, {80, 40}});
    window->addSubview(button);
    std::vector<std::string> sent;
    button->addTarget(nullptr, controlTouchUpInside, [&](Control&, const TouchEvent* e) {
        EXPECT_NE(e, nullptr);
        sent.push_back("inside");
    });
    button->addTarget(nullptr, controlTouchUpOutside, [&](Control&, const TouchEvent*) { sent.push_back("outside"); });
    button->addTarget(nullptr, controlTouchDown, [&](Control& c, const TouchEvent*) {
        // The highlight is already set when the touch-down action runs, so an action can rely on
        // it.
        EXPECT_TRUE(c.isHighlighted());
        sent.push_back("down");
    });

    struct Case {
        const char* name;
        std::vector<Point2D> path;  // down, moves…, up
        std::vector<std::string> expected;
    };
    // The button covers x 100 to 180 and y 100 to 140, so (140, 120) is its centre, (150, 110) is
    // inside and (300, 300) far outside. In the last case the finger enters the button after going
    // down elsewhere; the touch belongs to the window's other content, so the button sends
    // nothing.
    const Case cases[] = {
        {"tap", {{140, 120}, {140, 120}}, {"down", "inside"}},
        {"drag out", {{140, 120}, {300, 300}, {300, 300}}, {"down", "outside"}},
        {"out and back", {{140, 120}, {300, 300}, {150, 110}, {150, 110}}, {"down", "inside"}},
        {"down outside", {{20, 20}, {140, 120}, {140, 120}}, {}},
    };
    for (const auto& c : cases) {
        sent.clear();
        ui::test::Finger finger(*window);
        finger.down(c.path.front());
        // Handles the points between the first and the last. A tap has two points, so the loop
        // does not run for it.
        for (std::size_t i = 1; i + 1 < c.path.size(); ++i) finger.move(c.path[i]);
        finger.up(c.path.back());
        EXPECT_EQ(sent, c.expected) << c.name;
        // The highlight must be gone however the touch ended, or the next case would start from a
        // wrong state.
        EXPECT_FALSE(button->isHighlighted()) << c.name;
    }

    sent.clear();
    ui::test::Finger cancelled(*window);
    cancelled.down({140, 120});
    cancelled.cancel({140, 120});
    // The cancel happens inside the button, yet it counts neither as a touch up inside nor
    // outside.
    EXPECT_EQ(sent, (std::vector<std::string>{"down"}));

    sent.clear();
    button->setEnabled(false);
    ui::test::Finger(*window).tap({140, 120});
    EXPECT_TRUE(sent.empty());
    // Needed for the removal check below: a disabled button would send nothing, and the count
    // would stay 0 whether or not the target was removed.
    button->setEnabled(true);

    int owned = 0;
    const int owner = 0;
    // The address of the owner is the key under which the action is registered and later removed.
    // The actions added with a null owner stay in place.
    button->addTarget(&owner, controlTouchUpInside, [&](Control&, const TouchEvent*) { ++owned; });
    button->removeTarget(&owner, controlTouchUpInside);
    ui::test::Finger(*window).tap({140, 120});
    EXPECT_EQ(owned, 0);
}

TEST(Button, ShowsTheValuesOfItsState) {
    auto normal = img::Image::make(img::Bitmap(10, 10));
    auto selected = img::Image::make(img::Bitmap(12, 12));
    Button button;
    button.setTitle("Play", controlStateNormal);
    button.setImage(normal, controlStateNormal);
    button.setImage(selected, controlStateSelected);
    button.setTitleColor(Color::black(), controlStateNormal);
    EXPECT_EQ(button.currentImage(), normal);
    button.setSelected(true);
    EXPECT_EQ(button.currentImage(), selected);
    button.setHighlighted(true);
    // No image was set for the two states combined, so the lookup settles on the one for selected
    // rather than the normal one.
    EXPECT_EQ(button.currentImage(), selected) << "selected and highlighted falls back to selected";
    // The title and its colour were set for the normal state alone, and the selected state borrows
    // them.
    EXPECT_EQ(button.currentTitle(), "Play");
    EXPECT_EQ(button.currentTitleColor(), Color::black());
    // Asking for the title of a given state returns just what was set for that state, without the
    // fallback that currentTitle applies.
    EXPECT_EQ(button.title(controlStateSelected), std::nullopt);
    button.setTitle(std::nullopt, controlStateNormal);
    EXPECT_TRUE(button.titleLabel().isHidden());
}

TEST(Button, CentresPictureBesideTitle) {
    Button button(ButtonType::custom, {{0, 0}, {200, 60}});
    button.setImage(img::Image::make(img::Bitmap(20, 30)), controlStateNormal);
    button.setTitle("Go", controlStateNormal);
    button.layoutIfNeeded();
    const Rect2D image = button.imageView().frame(), title = button.titleLabel().frame();
    EXPECT_EQ(image.size, (core::Size2D{20, 30}));
    EXPECT_DOUBLE_EQ(image.maxX(), title.minX());
    // Picture and title touch and are centred as a pair: the midpoint of their outer edges is 100,
    // half of the width of 200. Neither need be centred by itself.
    EXPECT_NEAR((image.minX() + title.maxX()) / 2, 100, 1e-9);
    EXPECT_NEAR(image.midY(), 30, 1e-9);
    EXPECT_NEAR(title.midY(), 30, 1e-9);
}

TEST(Slider, DragsItsThumbAndReportsValues) {
    core::ScopedManualClock clock;
    auto window = ui::test::makeWindow();
    auto slider = std::make_shared<Slider>(Rect2D{{10, 100}, {228, 30}});
    window->addSubview(slider);
    std::vector<double> values;
    slider->addTarget(nullptr, controlValueChanged, [&](Control& c, const TouchEvent*) {
        values.push_back(static_cast<Slider&>(c).value());
    });
    // Track 228 wide, thumb 28: the thumb centre runs from 14 to 214, 200 points for the range.
    const Rect2D thumb = slider->thumbRect(slider->bounds(), slider->trackRect(slider->bounds()), 0);
    EXPECT_NEAR(thumb.midX(), 14, 1e-9);
    ui::test::Finger finger(*window);
    // The slider starts at x = 10 in the window, so 10 + 14 is the thumb's centre at value 0.
    finger.down({10 + 14, 115});
    // The thumb moves 50 of its 200 points, which gives 0.25. The next move runs past the end of
    // the track and is held at 1.
    finger.move({10 + 64, 115});
    finger.move({10 + 400, 120});
    finger.up({10 + 400, 120});
    // Two moves give two reports; going down and lifting at an unchanged place add none.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_NEAR(values[0], 0.25, 1e-9);
    EXPECT_NEAR(values[1], 1.0, 1e-9);
    // Away from the thumb a touch does not move it.
    values.clear();
    // The earlier drag left the value at 1, so the thumb now covers local x 200 to 228. Local 20,
    // where it stood at value 0, is bare track.
    ui::test::Finger(*window).drag({10 + 20, 115}, {10 + 100, 115});
    EXPECT_TRUE(values.empty());
    slider->setValue(5);
    EXPECT_EQ(slider->value(), 1.0);
    // The new minimum lies above the maximum of 1, so the value and the maximum are both carried
    // up to 2, as the last checks confirm.
    slider->setMinimumValue(2);
    EXPECT_EQ(slider->value(), 2.0);
    // Not a number changes nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Comparisons with NaN are false, so clamping by comparison alone would let it through; all
    // three setters have to turn it away.
    slider->setValue(nan);
    slider->setMinimumValue(nan);
    slider->setMaximumValue(nan);
    EXPECT_EQ(slider->value(), 2.0);
    EXPECT_EQ(slider->minimumValue(), 2.0);
    EXPECT_EQ(slider->maximumValue(), 2.0);
}
