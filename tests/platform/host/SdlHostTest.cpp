#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "platform/core/Clock.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/host/HostNotifications.hpp"
#include "platform/host/HostWindow.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/host/SdlHost.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/TextField.hpp"
#include "tests/platform/host/SdlInput.hpp"
#include "tests/platform/host/TestScreen.hpp"
#include "tests/platform/host/VirtualDisplay.hpp"
#include "tests/platform/host/WindowSystem.hpp"
#include "tests/support/TestSupport.hpp"

// The X and SDL libraries keep some allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11\nleak:libxcb\nleak:libdbus\nleak:libSDL2\n";
}

using namespace pellix;
using host::test::TestScreen;

namespace {

// Runs the SDL host on a manual clock: each turn is one frame interval later and never waits for
// input, so what is drawn depends on what happened, not on how fast the machine turns.
class SdlWindow : public ::testing::Test {
protected:
    static constexpr double frameInterval = 1.0 / 60;

    void SetUp() override {
        if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
        // Plain software drawing: comparable pixels, and no GPU driver in the test process.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        sdl = std::make_unique<host::SdlHost>(ui::DeviceProfile::phone());
        auto opened = sdl->open("Pellix test");
        if (!opened) GTEST_SKIP() << "skipped: " << opened.error();
        sdl->window().setRootViewController(screen.controller);
        sdl->setCapturesFrames(true);
        settle();
    }
    void TearDown() override { sdl.reset(); }

    void push(SDL_Event event) { SDL_PushEvent(&event); }
    void mouse(Uint32 type, core::Point2D p) { host::test::pushMouse(*sdl, type, p); }
    void windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = sdl->windowId();
        e.window.event = what;
        push(e);
    }
    bool turn() {
        clock.clock().advance(frameInterval);
        return sdl->runOnce(0);
    }
    void turns(int n) {
        for (int i = 0; i < n; ++i) turn();
    }
    // Handles the input already queued, then turns until the screen is drawn as it stands and no
    // animation runs.
    void settle() {
        turn();
        for (int i = 0; i < 600 && host::frameNeeded(); ++i) turn();
        ASSERT_FALSE(host::frameNeeded()) << "the screen never came to rest";
    }

    core::ScopedManualClock clock;
    host::test::VirtualDisplay display;
    TestScreen screen;
    std::unique_ptr<host::SdlHost> sdl;
};

}  // namespace

TEST_F(SdlWindow, TakesAClickAsATouchAndShowsTheSameScreen) {
    ASSERT_GT(sdl->framesDrawn(), 0);
    const core::Point2D centre{TestScreen::buttonFrame.midX(), TestScreen::buttonFrame.midY()};
    mouse(SDL_MOUSEBUTTONDOWN, centre);
    mouse(SDL_MOUSEBUTTONUP, centre);
    const int before = sdl->framesDrawn();
    settle();
    EXPECT_EQ(screen.taps, 1);
    EXPECT_GT(sdl->framesDrawn(), before) << "the tap changed the counter";
    const int frames = sdl->framesDrawn();
    turns(30);
    EXPECT_EQ(sdl->framesDrawn(), frames) << "nothing changed, nothing drawn";

    // The headless host draws the same screen, in the same state, to the same pixels.
    const img::Bitmap& shown = sdl->capturedFrame();
    ASSERT_FALSE(shown.empty());
    host::HeadlessHost headless(ui::DeviceProfile::phone());
    TestScreen twin;
    twin.tapped();
    headless.window().setRootViewController(twin.controller);
    const img::Bitmap expected = headless.renderFrame(sdl->renderScale());
    host::test::expectSameFrame(expected, shown);
    img::Image::make(shown)->writePNG(test::outputPath("sdl-test-screen.png"));
}

// A strip that only scrolls sideways under the pointer takes the wheel both ways: turned towards
// the user or to the right, it brings in what lies to the right.
TEST_F(SdlWindow, TheWheelScrollsAStripUnderThePointerEitherWay) {
    auto strip = std::make_shared<ui::ScrollView>(core::Rect2D{{0, 600}, {390, 100}});
    strip->setContentSize({2000, 100});
    screen.controller->view().addSubview(strip);
    const double step = ui::ScrollView::wheelStep;
    struct Case {
        const char* wheel;
        float notches;
        bool sideways;
        double offset;
    } cases[] = {
        {"two notches towards the user", -2, false, 2 * step},
        {"one away from the user", 1, false, step},
        {"three to the right", 3, true, 4 * step},
        {"one to the left", -1, true, 3 * step},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wheel);
        host::test::pushWheel(*sdl, {200, 650}, c.notches, false, c.sideways);
        settle();
        EXPECT_DOUBLE_EQ(strip->contentOffset().x, c.offset);
        EXPECT_DOUBLE_EQ(strip->contentOffset().y, 0);
    }
}

// Fingers made of the wheel go only where something pinches or turns: the wheel over a button
// neither presses it nor leaves it pressed.
TEST_F(SdlWindow, TheWheelDoesNotPressAButton) {
    const core::Point2D centre{TestScreen::buttonFrame.midX(), TestScreen::buttonFrame.midY()};
    for (const bool shift : {false, true}) {
        host::test::pushWheel(*sdl, centre, -1, shift);
        host::test::pushWheel(*sdl, centre, 2, shift);
        settle();
        clock.clock().advance(1);  // a pause in the notches would lift fingers
        settle();
    }
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(screen.taps, 0);
    EXPECT_FALSE(screen.button->isHighlighted());
}

TEST_F(SdlWindow, DragsFollowTheMouseWithTheButtonDown) {
    std::vector<core::Point2D> moves;
    struct Tracker : ui::View {
        using View::View;
        std::vector<core::Point2D>* moves;
        void touchesMoved(const ui::TouchSet& t, const ui::TouchEvent&) override { moves->push_back(t.front()->locationIn(this)); }
    };
    auto tracker = std::make_shared<Tracker>(core::Rect2D{{0, 600}, {390, 200}});
    tracker->moves = &moves;
    screen.controller->view().addSubview(tracker);
    mouse(SDL_MOUSEBUTTONDOWN, {100, 700});
    mouse(SDL_MOUSEMOTION, {150, 720});
    mouse(SDL_MOUSEBUTTONUP, {150, 720});
    turns(2);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_NEAR(moves[0].x, 150, 1.5);
    EXPECT_NEAR(moves[0].y, 120, 1.5);
}

TEST_F(SdlWindow, TypedTextBackspaceAndEnterReachTheFieldBeingEdited) {
    auto field = std::make_shared<ui::TextField>(core::Rect2D{{20, 600}, {350, 40}});
    screen.controller->view().addSubview(field);
    std::vector<std::string> entered;
    field->addTarget(this, ui::controlEditingDidEndOnExit,
                     [&](ui::Control&, const ui::TouchEvent*) { entered.push_back(field->text()); });
    host::test::pushText(*sdl, "before");
    settle();
    EXPECT_EQ(field->text(), "") << "typed with no field edited";

    host::test::pushClick(*sdl, {195, 620});
    host::test::pushText(*sdl, "~/Pictures");
    host::test::pushText(*sdl, "/caf\xc3\xa9s");
    host::test::pushKey(*sdl, SDLK_BACKSPACE);
    host::test::pushKey(*sdl, SDLK_BACKSPACE, true);  // held: the key repeats
    host::test::pushKey(*sdl, SDLK_RETURN);
    host::test::pushKey(*sdl, SDLK_RETURN, true);
    settle();
    EXPECT_EQ(field->text(), "~/Pictures/caf");
    EXPECT_EQ(entered, std::vector<std::string>{"~/Pictures/caf"}) << "a held Enter enters once";
    EXPECT_FALSE(field->isEditing());

    host::test::pushClick(*sdl, {195, 620});
    host::test::pushText(*sdl, "e");
    host::test::pushKey(*sdl, SDLK_KP_ENTER);
    settle();
    EXPECT_EQ(entered.back(), "~/Pictures/cafe");
}

// The desktop's editing keys reach the field being edited: arrows, Home and End (with Shift
// selecting), Delete, Ctrl+A, and typing over a selection.
TEST_F(SdlWindow, TheDesktopsEditingKeysReachTheFieldBeingEdited) {
    auto field = std::make_shared<ui::TextField>(core::Rect2D{{20, 600}, {350, 40}});
    field->setText("/tmp/photos");
    screen.controller->view().addSubview(field);
    host::test::pushClick(*sdl, {195, 620});
    host::test::pushKey(*sdl, SDLK_a, false, KMOD_LCTRL);
    host::test::pushText(*sdl, "~/Pictures");
    host::test::pushKey(*sdl, SDLK_HOME);
    host::test::pushKey(*sdl, SDLK_DELETE);
    host::test::pushKey(*sdl, SDLK_RIGHT);
    host::test::pushText(*sdl, "P");
    settle();
    EXPECT_EQ(field->text(), "/PPictures");
    host::test::pushKey(*sdl, SDLK_END);
    host::test::pushKey(*sdl, SDLK_LEFT);
    host::test::pushKey(*sdl, SDLK_LEFT, false, KMOD_LSHIFT);
    host::test::pushKey(*sdl, SDLK_LEFT, true, KMOD_LSHIFT);  // held: the key repeats
    settle();
    EXPECT_EQ(field->selectedText(), "re");
    host::test::pushText(*sdl, "X");
    host::test::pushKey(*sdl, SDLK_HOME, false, KMOD_LSHIFT);
    host::test::pushKey(*sdl, SDLK_BACKSPACE);
    settle();
    EXPECT_EQ(field->text(), "s");
    EXPECT_TRUE(field->isEditing());
}

// The window may be resized and maximised: the screen is drawn evenly scaled to fit, centred
// between black bars, as the headless host draws it at that scale; a click lands on what is
// shown under it; and once drawn, the window rests.
TEST_F(SdlWindow, AResizedWindowShowsTheScreenScaledToFitCentredAndTakesClicksWhereItIsShown) {
    SDL_Window* shownWindow = SDL_GetWindowFromID(sdl->windowId());
    ASSERT_TRUE(shownWindow);
    struct Case {
        const char* shape;
        int width, height;
    } cases[] = {{"wide", 900, 600}, {"tall", 300, 900}, {"large", 800, 1000}};
    int taps = screen.taps;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        SDL_SetWindowSize(shownWindow, c.width, c.height);
        const double scale = std::min(c.width / 390.0, c.height / 844.0);
        // The window system answers in its own time; the host fits the screen when it hears.
        for (int i = 0; i < 500 && std::abs(sdl->renderScale() - scale) > 1e-9; ++i) sdl->runOnce(0.01);
        settle();
        int width = 0, height = 0;
        SDL_GetWindowSize(shownWindow, &width, &height);
        ASSERT_EQ(width, c.width) << "the window system kept another size";
        ASSERT_EQ(height, c.height);
        EXPECT_NEAR(sdl->renderScale(), scale, 1e-9);
        const host::Letterbox& box = sdl->letterbox();
        EXPECT_NEAR(box.left, (c.width - 390 * scale) / 2, 1);
        EXPECT_NEAR(box.top, (c.height - 844 * scale) / 2, 1);

        const img::Bitmap& shown = sdl->capturedFrame();
        ASSERT_EQ(shown.width(), c.width);
        ASSERT_EQ(shown.height(), c.height);
        img::Image::make(shown)->writePNG(test::outputPath(std::string("sdl-resized-") + c.shape + ".png"));
        const cv::Rect inner(box.left, box.top, box.width, box.height);
        for (const cv::Point bar : {cv::Point(0, 0), cv::Point(c.width - 1, c.height - 1)})
            if (!inner.contains(bar)) {
                EXPECT_EQ(shown.mat().at<cv::Vec4b>(bar)[1], 0) << "a black bar";
            }
        host::HeadlessHost headless(ui::DeviceProfile::phone());
        TestScreen twin;
        for (int i = 0; i < taps; ++i) twin.tapped();
        headless.window().setRootViewController(twin.controller);
        host::test::expectSameFrame(headless.renderFrame(scale), img::Bitmap(shown.mat()(inner).clone()));

        // A click on the button as shown, and one on a bar beside the screen.
        host::test::pushClick(*sdl, {TestScreen::buttonFrame.midX(), TestScreen::buttonFrame.midY()});
        settle();
        EXPECT_EQ(screen.taps, ++taps);
        const int frames = sdl->framesDrawn();
        turns(30);
        EXPECT_EQ(sdl->framesDrawn(), frames) << "a resized window that nothing changes is not drawn again";
    }
}

// The X server keeps no copy of what a window showed where another lay over it or while it was off
// the screen: whenever it shows the window again, the host sends the whole frame, though nothing
// in the app changed. A window manager may say the window is restored before it is back on the
// screen, when what the host draws goes nowhere: the window shown afterwards is drawn all the same.
// Between those, only what changed is sent, and the window shows it.
TEST_F(SdlWindow, AWindowUncoveredOrShownAgainShowsTheScreenAtOnce) {
    // Turns the host until the X server shows the frame it last drew (the server's events come in
    // their own time); what the server shows then.
    const auto shownOnceSettled = [&] {
        img::Bitmap seen;
        for (int i = 0; i < 100; ++i) {
            seen = host::test::pixelsShownOf(sdl->windowId());
            if (host::test::frameDifference(sdl->capturedFrame(), seen) < 1.5) break;
            clock.clock().advance(frameInterval);
            sdl->runOnce(0.01);
        }
        return seen;
    };
    const img::Bitmap first = shownOnceSettled();
    if (first.empty()) GTEST_SKIP() << "skipped: the window is not an X server's";
    host::test::expectSameFrame(sdl->capturedFrame(), first);
    // A tap changes the counter's label alone: only that part is sent, and the window shows it.
    host::test::pushClick(*sdl, {TestScreen::buttonFrame.midX(), TestScreen::buttonFrame.midY()});
    settle();
    ASSERT_EQ(screen.taps, 1);
    const img::Bitmap before = shownOnceSettled();
    host::test::expectSameFrame(sdl->capturedFrame(), before);
    EXPECT_GT(host::test::frameDifference(first, before), 0) << "the counter changed";
    const int frames = sdl->framesDrawn();

    ASSERT_TRUE(host::test::layWindowOverAndTakeItAway(sdl->windowId(), 50, 100, 250, 400));
    const img::Bitmap uncovered = shownOnceSettled();
    img::Image::make(uncovered)->writePNG(test::outputPath("sdl-uncovered.png"));
    host::test::expectSameFrame(sdl->capturedFrame(), uncovered);

    SDL_Window* shownWindow = SDL_GetWindowFromID(sdl->windowId());
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    turn();
    SDL_HideWindow(shownWindow);
    turns(2);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    turns(2);
    SDL_ShowWindow(shownWindow);
    const img::Bitmap shownAgain = shownOnceSettled();
    img::Image::make(shownAgain)->writePNG(test::outputPath("sdl-shown-again.png"));
    host::test::expectSameFrame(sdl->capturedFrame(), shownAgain);
    host::test::expectSameFrame(before, shownAgain);
    EXPECT_EQ(screen.taps, 1);
    EXPECT_GT(sdl->framesDrawn(), frames);
}

TEST_F(SdlWindow, KeyboardFocusAloneIsNotTheApplicationsActivation) {
    std::vector<std::string> seen;
    auto& centre = core::NotificationCenter::defaultCenter();
    std::vector<std::shared_ptr<core::ObserverToken>> tokens;
    for (const char* name : {ui::applicationWillResignActiveNotification, ui::applicationDidBecomeActiveNotification})
        tokens.push_back(centre.addObserver(name, [&seen](const core::Notification& n) { seen.push_back(n.name); }));
    for (int round = 0; round < 3; ++round) {
        windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    }
    turns(2);
    EXPECT_TRUE(seen.empty()) << seen.size() << " activation changes from switching windows";
    EXPECT_EQ(ui::Application::shared().state(), ui::ApplicationState::active);
}

TEST_F(SdlWindow, WindowEventsDriveTheApplicationLifeCycle) {
    std::vector<std::string> seen;
    auto& centre = core::NotificationCenter::defaultCenter();
    std::vector<std::shared_ptr<core::ObserverToken>> tokens;
    for (const char* name : {ui::applicationWillResignActiveNotification, ui::applicationDidEnterBackgroundNotification,
                             ui::applicationWillEnterForegroundNotification, ui::applicationDidBecomeActiveNotification,
                             ui::applicationWillTerminateNotification})
        tokens.push_back(centre.addObserver(name, [&seen](const core::Notification& n) { seen.push_back(n.name); }));
    seen.clear();
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    turns(1);
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(turn()) << "closing ends the loop";
    EXPECT_EQ(seen, (std::vector<std::string>{ui::applicationWillResignActiveNotification,
                                              ui::applicationDidEnterBackgroundNotification,
                                              ui::applicationWillEnterForegroundNotification,
                                              ui::applicationDidBecomeActiveNotification,
                                              ui::applicationWillResignActiveNotification,
                                              ui::applicationWillTerminateNotification}));
}

// Another client destroying the window (xdotool windowclose) or cutting its connection to the X
// server (xkill): the window closes as a close the user cannot take back does (the interface told,
// the application terminated), instead of Xlib ending the process on the errors that follow. The
// unmapping that comes first with a destroyed window is no minimise: the app does not go to the
// background (whose save would come before the close's).
TEST_F(SdlWindow, AWindowEndedByAnotherClientClosesAsAClosingThatCannotBeRefused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::pair<const char*, host::test::WindowEnd> ends[] = {{"destroyed", host::test::WindowEnd::destroyed},
                                                                  {"client killed", host::test::WindowEnd::clientKilled}};
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        EXPECT_EXIT(
            {
                std::vector<std::string> seen;
                auto& centre = core::NotificationCenter::defaultCenter();
                const auto closing = centre.addObserver(host::windowWillCloseNotification, [&seen](const core::Notification& n) {
                    seen.push_back(n.value<std::shared_ptr<host::WindowCloseRequest>>(host::windowCloseRequestKey)
                                       ? "refusable close"
                                       : "close");
                });
                const auto terminating = centre.addObserver(ui::applicationWillTerminateNotification,
                                                            [&seen](const core::Notification&) { seen.push_back("terminate"); });
                const auto background = centre.addObserver(ui::applicationDidEnterBackgroundNotification,
                                                           [&seen](const core::Notification&) { seen.push_back("background"); });
                if (!host::test::endWindowFromAnotherClient(sdl->windowId(), end)) std::_Exit(3);
                // Something to draw on every turn: the window's requests meet the server's answer.
                bool open = true;
                for (int i = 0; i < 600 && open; ++i) {
                    screen.controller->view().setNeedsDisplay();
                    open = turn();
                }
                if (open) std::_Exit(4);
                if (seen != std::vector<std::string>{"close", "terminate"}) std::_Exit(5);
                sdl.reset();  // SDL's own closing of the window that is gone
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// With no display named, the window is refused with a message instead of running unseen on
// whatever console or off-screen driver SDL could still start.
TEST(SdlWithoutDisplay, OpeningSaysThereIsNoDisplay) {
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        ::unsetenv(name);
    }
    host::SdlHost sdl(ui::DeviceProfile::phone());
    const auto opened = sdl.open("Pellix test");
    for (const auto& [name, value] : saved)
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().find("no display"), std::string::npos) << opened.error();
}
