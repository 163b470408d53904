// Two fingers from a mouse (a right-button drag, the wheel spreading and turning the pair) and the
// fingers of a real touch surface, through the pointer input and through the SDL window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <numbers>

#include "platform/core/Clock.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/host/SdlHost.hpp"
#include "platform/ui/PanGestureRecognizer.hpp"
#include "platform/ui/PinchGestureRecognizer.hpp"
#include "platform/ui/RotationGestureRecognizer.hpp"
#include "platform/ui/ViewController.hpp"
#include "tests/platform/host/SdlInput.hpp"
#include "tests/platform/host/VirtualDisplay.hpp"

using namespace pellix;
using core::Point2D;

namespace {

// A full-screen view that records what two-finger recognisers and its own touches see.
struct Pad : ui::View, ui::GestureRecognizerDelegate {
    using ui::View::View;
    std::shared_ptr<ui::PanGestureRecognizer> pan = std::make_shared<ui::PanGestureRecognizer>();
    std::shared_ptr<ui::PinchGestureRecognizer> pinch = std::make_shared<ui::PinchGestureRecognizer>();
    std::shared_ptr<ui::RotationGestureRecognizer> rotation = std::make_shared<ui::RotationGestureRecognizer>();
    // The recognisers' callbacks write these and the tests read them. Nothing resets them, so they
    // hold the last or largest value seen since the pad was made.
    Point2D translation;
    std::size_t panTouches = 0;
    double scale = 1, turned = 0;
    bool panEnded = false;
    std::vector<std::pair<int, Point2D>> began;

    // Uses shared_from_this, so the pad must already be owned by a shared_ptr. That rules out
    // calling it from Pad's constructor; Screen calls it once the pad has been made.
    void install() {
        pan->minimumNumberOfTouches = 2;
        const auto self = std::static_pointer_cast<Pad>(shared_from_this());
        for (const auto& r : std::initializer_list<std::shared_ptr<ui::GestureRecognizer>>{pan, pinch, rotation}) {
            r->delegate = std::static_pointer_cast<ui::GestureRecognizerDelegate>(self);
            r->cancelsTouchesInView = false;
            addGestureRecognizer(r);
        }
        pan->addTarget(this, [this](ui::GestureRecognizer&) {
            // The largest count is kept, because the number of touches can fall again as the
            // fingers lift.
            panTouches = std::max(panTouches, pan->numberOfTouches());
            // Taken only in the changed state, so the value from the last movement is still there
            // to check after the pan has ended.
            if (pan->state() == ui::GestureState::changed) translation = pan->translationIn(this);
            if (pan->state() == ui::GestureState::ended) panEnded = true;
        });
        pinch->addTarget(this, [this](ui::GestureRecognizer&) { scale = pinch->scale(); });
        rotation->addTarget(this, [this](ui::GestureRecognizer&) { turned = rotation->rotation(); });
    }
    // One pair of fingers may drag, spread and turn in a single gesture, and the tests expect all
    // three results from it. Recognisers that shut each other out would leave some of these values
    // at their start.
    bool shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override { return true; }
    void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent&) override {
        // One entry for each touch that comes down, with its place in the pad. The size of the
        // list therefore shows whether a finger too many was made, and its entries where the pair
        // landed.
        for (const auto& t : touches) began.emplace_back(t->identifier(), t->locationIn(this));
    }
};

// A screen that keeps the key commands it is sent.
struct CommandedScreen : ui::ViewController {
    std::vector<ui::KeyCommand> commands;
    bool performKeyCommand(ui::KeyCommand command) override {
        commands.push_back(command);
        return true;
    }
};

// The pad covers the 390 by 844 points that the tests reckon with, so a window position is also a
// position in the pad. Member initialisers run before the constructor's body, so the pad is owned
// by its shared_ptr when install is called.
struct Screen {
    std::shared_ptr<CommandedScreen> controller = std::make_shared<CommandedScreen>();
    std::shared_ptr<Pad> pad = std::make_shared<Pad>(core::Rect2D{{0, 0}, {390, 844}});
    Screen() {
        pad->install();
        controller->view().addSubview(pad);
    }
};

// The pad in the headless host's window.
struct TwoFingerPointer : ::testing::Test {
    core::ScopedManualClock clock;
    host::HeadlessHost host;
    Screen screen;
    // A reference into host, so it has to be declared after it.
    host::PointerInput& pointer = host.pointer();
    TwoFingerPointer() {
        host.window().setRootViewController(screen.controller);
        // These tests send touches without rendering a frame first, so layout is asked for here.
        host.window().layoutIfNeeded();
    }
};

TEST_F(TwoFingerPointer, ADragMovesThePairTogetherAndTheWheelSpreadsAndTurnsIt) {
    pointer.dragTwoFingers({200, 400}, 0);
    // Four steps of {15, 10} take the pair from {200, 400} to {260, 440}, which gives the
    // translation of {60, 40} checked below.
    for (int i = 1; i <= 4; ++i) pointer.dragTwoFingers({200 + 15.0 * i, 400 + 10.0 * i}, 0.01 * i);
    EXPECT_EQ(screen.pad->panTouches, 2u);
    EXPECT_NEAR(screen.pad->translation.x, 60, 1e-9);
    EXPECT_NEAR(screen.pad->translation.y, 40, 1e-9);
    // While the pair is down the wheel spreads and turns it where it is.
    pointer.pinch({0, 0}, 1.5, 0.1);
    pointer.rotate({0, 0}, 0.3, 0.2);
    EXPECT_NEAR(screen.pad->scale, 1.5, 1e-9);
    EXPECT_NEAR(screen.pad->turned, 0.3, 1e-9);
    EXPECT_TRUE(pointer.twoFingersDown());
    pointer.endTwoFingers(0.3);
    EXPECT_TRUE(screen.pad->panEnded);
    EXPECT_FALSE(pointer.twoFingersDown());
}

// Two fingers with far-apart identifiers come down, followed by three events that must change
// nothing: a second began for 42, a move of a finger that is not down, and a move to a place that
// is not a number. The pad must see two touches, the second still at {300, 300}.
TEST_F(TwoFingerPointer, ATouchSurfacesFingersArePassedOnWithIdentifiersOfTheirOwn) {
    pointer.touch(7001, ui::TouchPhase::began, {100, 300}, 0);
    pointer.touch(42, ui::TouchPhase::began, {300, 300}, 0);
    pointer.touch(42, ui::TouchPhase::began, {310, 300}, 0);  // already down
    pointer.touch(9, ui::TouchPhase::moved, {1, 1}, 0);       // never came down
    pointer.touch(7001, ui::TouchPhase::moved, {NAN, 300}, 0.01);
    ASSERT_EQ(screen.pad->began.size(), 2u);
    EXPECT_NE(screen.pad->began[0].first, screen.pad->began[1].first);
    EXPECT_EQ(screen.pad->began[1].second, (Point2D{300, 300}));
    EXPECT_EQ(pointer.surfaceFingersDown(), 2u);
    // Spread apart: a pinch of two.
    pointer.touch(7001, ui::TouchPhase::moved, {50, 300}, 0.02);
    // The fingers were 200 points apart, at 100 and 300, and are now 300 apart, at 50 and 350: a
    // scale of 1.5. Had the repeated began at 310 been taken, it would be 300 / 210, about 1.43.
    pointer.touch(42, ui::TouchPhase::moved, {350, 300}, 0.02);
    EXPECT_NEAR(screen.pad->scale, 1.5, 1e-9);
    pointer.touch(7001, ui::TouchPhase::ended, {50, 300}, 0.03);
    // A cancelled finger has to leave the count just as an ended one does.
    pointer.touch(42, ui::TouchPhase::cancelled, {350, 300}, 0.03);
    EXPECT_EQ(pointer.surfaceFingersDown(), 0u);
}

class SdlTwoFingers : public ::testing::Test {
protected:
    // Where no display or window can be had the test is skipped, not failed. The render driver
    // hint is set before the window is opened, since SDL reads it when a renderer is created.
    void SetUp() override {
        if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        sdl = std::make_unique<host::SdlHost>(ui::DeviceProfile::phone());
        auto opened = sdl->open("Pellix two fingers");
        if (!opened) GTEST_SKIP() << "skipped: " << opened.error();
        sdl->window().setRootViewController(screen.controller);
        turns(2);
    }
    // The window goes while the display is still there. After a skip sdl may be null, which reset
    // accepts.
    void TearDown() override { sdl.reset(); }
    // Pushed events wait in SDL's queue until the host runs, so a test calls this after pushing
    // and before checking.
    void turns(int n) {
        for (int i = 0; i < n; ++i) sdl->runOnce(0.02);
    }
    void mouse(Uint32 type, Point2D p, Uint8 button, Uint32 which = 0) {
        host::test::pushMouse(*sdl, type, p, button, which);
    }
    // SDL gives finger positions as shares of the window from 0 to 1, not in points: {0.25, 0.5}
    // is a quarter across and halfway down. SDL copies the event into its queue, so a local one
    // will do.
    void finger(Uint32 type, SDL_FingerID id, Point2D share) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = static_cast<float>(share.x);
        e.tfinger.y = static_cast<float>(share.y);
        e.tfinger.windowID = sdl->windowId();
        SDL_PushEvent(&e);
    }

    // Declared before sdl, so $DISPLAY is set before SetUp opens a window, and the X server
    // outlives the host.
    host::test::VirtualDisplay display;
    Screen screen;
    std::unique_ptr<host::SdlHost> sdl;
};

TEST_F(SdlTwoFingers, TheRightButtonDragsTwoFingersAndTheWheelSpreadsThemWhileItIsHeld) {
    mouse(SDL_MOUSEBUTTONDOWN, {150, 400}, SDL_BUTTON_RIGHT);
    // Four moves of 20 points end at x = 230, a translation of 80.
    for (int i = 1; i <= 4; ++i) mouse(SDL_MOUSEMOTION, {150 + 20.0 * i, 400}, SDL_BUTTON_RIGHT);
    turns(2);
    EXPECT_EQ(screen.pad->panTouches, 2u);
    EXPECT_NEAR(screen.pad->translation.x, 80, 2);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = sdl->windowId();
    // Two notches multiply the scale by 1.1 twice, and 1.1 * 1.1 = 1.21.
    wheel.wheel.y = 2;
    wheel.wheel.preciseY = 2;
    SDL_PushEvent(&wheel);
    turns(2);
    EXPECT_NEAR(screen.pad->scale, 1.21, 0.01) << "two notches of 1.1 without Ctrl: the held pair";
    mouse(SDL_MOUSEBUTTONUP, {230, 400}, SDL_BUTTON_RIGHT);
    turns(20);
    EXPECT_TRUE(screen.pad->panEnded);
}

TEST_F(SdlTwoFingers, TheWheelAlonePinchesAboutThePointerAndTurnsWithShift) {
    // From here time moves only when the test advances it, so the pair made by the wheel stays
    // down however slowly the test runs.
    core::ScopedManualClock clock;
    const Point2D pointer{120, 300};
    host::test::pushWheel(*sdl, pointer, 2);
    turns(2);
    EXPECT_NEAR(screen.pad->scale, 1.21, 0.01) << "two notches of 1.1, no modifier needed";
    ASSERT_EQ(screen.pad->began.size(), 2u);
    // The pair may lie at any angle and distance; only its midpoint has to be at the pointer.
    EXPECT_NEAR((screen.pad->began[0].second.x + screen.pad->began[1].second.x) / 2, pointer.x, 1);
    EXPECT_NEAR((screen.pad->began[0].second.y + screen.pad->began[1].second.y) / 2, pointer.y, 1);
    clock.clock().advance(1);  // a pause in the notches lifts the fingers
    turns(2);
    host::test::pushWheel(*sdl, pointer, 3, true);
    turns(2);
    // The modifier state belongs to SDL as a whole, so Shift is cleared here to keep it out of
    // later input.
    SDL_SetModState(KMOD_NONE);
    // 3 * 5 = 15 degrees, about 0.262 radians.
    EXPECT_NEAR(screen.pad->turned, 3 * 5 * std::numbers::pi / 180, 1e-3) << "three notches of 5 degrees";
    ASSERT_EQ(screen.pad->began.size(), 4u) << "a new pair for the turn";
    EXPECT_NEAR((screen.pad->began[2].second.x + screen.pad->began[3].second.x) / 2, pointer.x, 1);
}

// Escape (once per press, however long it is held), Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y reach the
// screen in front as key commands; the letters alone are no commands.
TEST_F(SdlTwoFingers, EscapeAndTheUndoKeysReachTheScreenInFront) {
    using ui::KeyCommand;
    // The two cases marked as repeats differ on purpose: a held Escape sends nothing more, while a
    // held Ctrl+Z goes on undoing. Left and right Ctrl both appear, as either must count.
    struct Case {
        const char* keys;
        SDL_Keycode key;
        bool repeat;
        Uint16 modifiers;
        std::vector<KeyCommand> sent;
    } cases[] = {
        {"Escape", SDLK_ESCAPE, false, KMOD_NONE, {KeyCommand::escape}},
        {"Escape held down", SDLK_ESCAPE, true, KMOD_NONE, {}},
        {"A", SDLK_a, false, KMOD_NONE, {}},
        {"Ctrl+Z", SDLK_z, false, KMOD_LCTRL, {KeyCommand::undo}},
        {"Ctrl+Z held down", SDLK_z, true, KMOD_RCTRL, {KeyCommand::undo}},
        {"Ctrl+Shift+Z", SDLK_z, false, KMOD_LCTRL | KMOD_LSHIFT, {KeyCommand::redo}},
        {"Ctrl+Y", SDLK_y, false, KMOD_LCTRL, {KeyCommand::redo}},
        {"Z", SDLK_z, false, KMOD_NONE, {}},
        {"Shift+Y", SDLK_y, false, KMOD_LSHIFT, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // Cleared for each case, so the comparison also catches a command sent twice.
        screen.controller->commands.clear();
        host::test::pushKey(*sdl, c.key, c.repeat, c.modifiers);
        turns(2);
        EXPECT_EQ(screen.controller->commands, c.sent);
    }
}

TEST_F(SdlTwoFingers, TouchSurfaceFingersAreTouchesAndThePointerMadeOfThemIsIgnored) {
    finger(SDL_FINGERDOWN, 5, {0.25, 0.5});
    finger(SDL_FINGERDOWN, 6, {0.75, 0.5});
    // The same press as SDL would report it for a mouse made from the first finger: 0.25 * 390 =
    // 97.5 and 0.5 * 844 = 422. SDL_TOUCH_MOUSEID marks it, and without that check the pad would
    // see a third touch.
    mouse(SDL_MOUSEBUTTONDOWN, {97.5, 422}, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    turns(2);
    ASSERT_EQ(screen.pad->began.size(), 2u) << "two fingers, no third from the pointer";
    EXPECT_NEAR(screen.pad->began[0].second.x, 390 * 0.25, 1e-3);
    EXPECT_NEAR(screen.pad->began[0].second.y, 844 * 0.5, 1e-3);
    finger(SDL_FINGERMOTION, 5, {0.125, 0.5});
    // The fingers go from half the width apart to three quarters, 195 to 292.5 points, which is a
    // scale of 1.5.
    finger(SDL_FINGERMOTION, 6, {0.875, 0.5});
    turns(2);
    EXPECT_NEAR(screen.pad->scale, 1.5, 1e-3);
    finger(SDL_FINGERUP, 5, {0.125, 0.5});
    finger(SDL_FINGERUP, 6, {0.875, 0.5});
    mouse(SDL_MOUSEBUTTONUP, {48.75, 422}, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    turns(2);
}

}  // namespace
