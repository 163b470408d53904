/*
 * Feeds synthetic touches to a window and checks which state changes gesture recognisers report,
 * and what the view beneath still hears. Fingers go in through the window, recognisers attached to
 * a view pass their states to target callbacks, and a logging view records the raw touch events it
 * receives. A manual clock stands in for real time, so waits such as the one for a second tap pass
 * only when a test steps them. Several tests read a recogniser after the last finger lifts, where
 * it must be back at possible without having reported that reset to its targets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/PanGestureRecognizer.hpp"
#include "platform/ui/PinchGestureRecognizer.hpp"
#include "platform/ui/RotationGestureRecognizer.hpp"
#include "platform/ui/TapGestureRecognizer.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"

using namespace pellix;
using namespace pellix::ui;
using core::Point2D;
using core::Rect2D;

namespace {

// Records touch callbacks in order, so a test can tell a touch that ran its course ("began",
// "ended") from one a recogniser took away ("began", "cancelled").
struct TouchLog : View {
    using View::View;
    std::vector<std::string> events;
    void touchesBegan(const TouchSet&, const TouchEvent&) override { events.push_back("began"); }
    void touchesMoved(const TouchSet&, const TouchEvent&) override { events.push_back("moved"); }
    void touchesEnded(const TouchSet&, const TouchEvent&) override { events.push_back("ended"); }
    void touchesCancelled(const TouchSet&, const TouchEvent&) override { events.push_back("cancelled"); }
};

// The callback holds a reference to the caller's vector, so that vector must outlive any state
// change of the recogniser. The state is read while the callback runs, which is why the log shows
// ended even though the recogniser has been reset by the time the test looks at it.
template <class R>
std::shared_ptr<R> attach(View& view, std::vector<GestureState>& states) {
    auto r = std::make_shared<R>();
    r->addTarget(nullptr, [&states](GestureRecognizer& g) { states.push_back(g.state()); });
    view.addGestureRecognizer(r);
    return r;
}

class Gestures : public ::testing::Test {
protected:
    void SetUp() override {
        window = ui::test::makeWindow();
        surface = std::make_shared<TouchLog>(Rect2D{{0, 0}, {320, 480}});
        window->addSubview(surface);
    }
    void step(double seconds) { core::RunLoop::runFor(seconds); }
    // Declared first so that it is in place before SetUp builds the window, and is destroyed after
    // the views, since members go in reverse order.
    core::ScopedManualClock clock;
    std::shared_ptr<Window> window;
    std::shared_ptr<TouchLog> surface;
};

}  // namespace

TEST_F(Gestures, TapRecognisesAndTakesTheTouchFromTheView) {
    std::vector<GestureState> states;
    auto tap = attach<TapGestureRecognizer>(*surface, states);
    ui::test::Finger(*window).tap({100, 100});
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::ended}));
    EXPECT_EQ(surface->events, (std::vector<std::string>{"began", "cancelled"}));
    EXPECT_EQ(tap->state(), GestureState::possible) << "reset for the next tap";
    states.clear();
    // 40 points of travel is too far for a tap, and the failure reaches no target, so the cleared
    // log stays empty.
    ui::test::Finger(*window).drag({100, 100}, {140, 100});
    EXPECT_TRUE(states.empty()) << "a finger that moves is no tap";
}

TEST_F(Gestures, SingleTapWaitsForTheDoubleTapItRequiresToFail) {
    std::vector<GestureState> singles, doubles;
    auto single = attach<TapGestureRecognizer>(*surface, singles);
    auto twice = attach<TapGestureRecognizer>(*surface, doubles);
    twice->numberOfTapsRequired = 2;
    single->requireToFail(twice);

    ui::test::Finger(*window).tap({100, 100});
    EXPECT_TRUE(singles.empty()) << "the double tap may still come";
    // The single tap is still held back 0.2 seconds after the touch and has fired by 0.4, so the
    // wait for a second tap must end between these two steps.
    step(0.2);
    EXPECT_TRUE(singles.empty());
    step(0.2);
    EXPECT_EQ(singles.size(), 1u) << "the double tap failed when no second tap came";
    EXPECT_TRUE(doubles.empty());

    singles.clear();
    ui::test::Finger(*window).tap({100, 100});
    step(0.1);
    // The second tap comes 0.1 seconds later and lands 2 points right and 1 down, near enough in
    // time and place to count as one double tap.
    ui::test::Finger(*window).tap({102, 101});
    EXPECT_EQ(doubles.size(), 1u);
    // A full second is well past the wait checked above, so a single tap that was merely delayed
    // would show up here.
    step(1);
    EXPECT_TRUE(singles.empty());
}

TEST_F(Gestures, PanReportsTranslationInTheViewsCoordinates) {
    auto scaled = std::make_shared<View>(Rect2D{{60, 140}, {200, 200}});
    scaled->setTransform(core::Affine::scale(2, 2));
    surface->addSubview(scaled);
    std::vector<Point2D> translations;
    std::vector<GestureState> states;
    auto pan = std::make_shared<PanGestureRecognizer>();
    pan->addTarget(nullptr, [&](GestureRecognizer& g) {
        states.push_back(g.state());
        translations.push_back(static_cast<PanGestureRecognizer&>(g).translationIn(scaled.get()));
    });
    scaled->addGestureRecognizer(pan);

    ui::test::Finger finger(*window);
    finger.down({160, 240});
    finger.move({165, 240});  // under the 10-point threshold
    EXPECT_TRUE(states.empty());
    finger.move({180, 240});
    finger.move({200, 260});
    // Sets a new zero in the middle of the gesture. The next move of 10 window points then reads
    // 10 / 2 = 5, not the 25 that counting from the first touch would give.
    pan->setTranslation({0, 0}, scaled.get());
    finger.move({210, 260});
    finger.up({210, 260});
    // The 5-point move leaves no entry; the three later moves and the lift make the four states.
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::began, GestureState::changed, GestureState::changed,
                                                 GestureState::ended}));
    // Window movements halve in the doubled view.
    EXPECT_NEAR(translations[0].x, 10, 1e-9);
    // Translation counts from where the finger went down, not from where the pan began: (200 -
    // 160) / 2 = 20 across and (260 - 240) / 2 = 10 down.
    EXPECT_NEAR(translations[1].x, 20, 1e-9);
    EXPECT_NEAR(translations[1].y, 10, 1e-9);
    EXPECT_NEAR(translations[2].x, 5, 1e-9) << "counted from where it was set";
}

TEST_F(Gestures, PanFailsWhenTheFingerLiftsBeforeMoving) {
    std::vector<GestureState> states;
    auto pan = attach<PanGestureRecognizer>(*surface, states);
    ui::test::Finger(*window).tap({50, 50});
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(pan->state(), GestureState::possible);
    // With no recogniser claiming the touch, the view gets its normal end instead of a cancel.
    EXPECT_EQ(surface->events, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(Gestures, PinchAndRotationFollowTwoFingers) {
    std::vector<GestureState> pinchStates, rotationStates;
    auto pinch = attach<PinchGestureRecognizer>(*surface, pinchStates);
    auto rotation = attach<RotationGestureRecognizer>(*surface, rotationStates);
    struct Together : GestureRecognizerDelegate {
        bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override { return true; }
    };
    auto together = std::make_shared<Together>();
    // Only the pinch has a delegate, so its consent alone must let both recognisers run.
    pinch->delegate = together;

    const Point2D c{160, 240};
    // Puts the two touches opposite each other around c, so the centroid stays fixed while
    // distance and angle are set directly. A spread of 100 at angle 0 gives (110, 240) and (210,
    // 240).
    auto fingers = [&](double spread, double angle, TouchPhase phase) {
        const double dx = std::cos(angle) * spread / 2, dy = std::sin(angle) * spread / 2;
        window->sendTouches({{1, phase, {c.x - dx, c.y - dy}}, {2, phase, {c.x + dx, c.y + dy}}},
                            core::Clock::current().now());
    };
    fingers(100, 0, TouchPhase::began);
    fingers(150, 0, TouchPhase::moved);
    EXPECT_NEAR(pinch->scale(), 1.5, 1e-9);
    fingers(200, std::numbers::pi / 6, TouchPhase::moved);
    EXPECT_NEAR(pinch->scale(), 2.0, 1e-9);
    EXPECT_NEAR(rotation->rotation(), std::numbers::pi / 6, 1e-9);
    // Makes the current spread of 200 the new base, so 300 gives 300 / 200 = 1.5 rather than the
    // 3.0 measured from the first touch.
    pinch->setScale(1);
    fingers(300, std::numbers::pi / 6, TouchPhase::moved);
    EXPECT_NEAR(pinch->scale(), 1.5, 1e-9) << "counted from where it was set";
    fingers(300, std::numbers::pi / 6, TouchPhase::ended);
    EXPECT_EQ(pinchStates.front(), GestureState::began);
    EXPECT_EQ(pinchStates.back(), GestureState::ended);
    EXPECT_EQ(rotationStates.front(), GestureState::began);
    EXPECT_EQ(rotationStates.back(), GestureState::ended);
}

TEST_F(Gestures, OnlyOneRecogniserWinsUnlessADelegateAllowsBoth) {
    std::vector<GestureState> pinchStates, panStates;
    auto pinch = attach<PinchGestureRecognizer>(*surface, pinchStates);
    auto pan = attach<PanGestureRecognizer>(*surface, panStates);
    // Two fingers moving apart: the pan sees its centroid stay, the pinch begins first.
    window->sendTouches({{1, TouchPhase::began, {100, 100}}, {2, TouchPhase::began, {200, 100}}}, 0);
    window->sendTouches({{1, TouchPhase::moved, {80, 100}}, {2, TouchPhase::moved, {220, 100}}}, 0.01);
    // Both fingers go down 40 points, which moves the centroid far enough for a pan, but the pinch
    // already holds the gesture and no delegate lets them share it.
    window->sendTouches({{1, TouchPhase::moved, {80, 140}}, {2, TouchPhase::moved, {220, 140}}}, 0.02);
    window->sendTouches({{1, TouchPhase::ended, {80, 140}}, {2, TouchPhase::ended, {220, 140}}}, 0.03);
    EXPECT_FALSE(pinchStates.empty());
    EXPECT_TRUE(panStates.empty()) << "the pan failed once the pinch had begun";
    EXPECT_EQ(pan->state(), GestureState::possible);
}

TEST_F(Gestures, ButtonsKeepTheirTapsFromAncestorTapRecognisers) {
    std::vector<GestureState> states;
    // The returned pointer is dropped; the second tap below still being recognised shows that the
    // view keeps the recogniser alive.
    attach<TapGestureRecognizer>(*surface, states);
    auto button = std::make_shared<Button>(ButtonType::custom, Rect2D{{10, 10}, {80, 40}});
    surface->addSubview(button);
    int pressed = 0;
    button->addTarget(nullptr, controlTouchUpInside, [&](Control&, const TouchEvent*) { ++pressed; });
    // The point lies inside the button, which spans 10 to 90 across and 10 to 50 down. The later
    // tap at (200, 200) misses it and reaches the surface's recogniser.
    ui::test::Finger(*window).tap({50, 30});
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(states.empty());
    ui::test::Finger(*window).tap({200, 200});
    EXPECT_EQ(states.size(), 1u);
}

TEST_F(Gestures, DisablingARunningRecogniserCancelsIt) {
    std::vector<GestureState> states;
    auto pan = attach<PanGestureRecognizer>(*surface, states);
    ui::test::Finger finger(*window);
    finger.down({10, 10});
    finger.move({40, 10});
    // The 30-point move has begun the pan, so switching it off must report cancelled. The move and
    // lift that follow add nothing to the log.
    pan->setEnabled(false);
    finger.move({60, 10});
    finger.up({60, 10});
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::began, GestureState::cancelled}));
}
