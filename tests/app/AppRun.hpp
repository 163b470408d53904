#pragma once
// The whole app in a desktop window for a test, from its launch until the window is closed: input
// by window position through the SDL host, the clock stepped by hand.
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "app/AppDelegate.hpp"
#include "app/MakeupEditingViewController.hpp"
#include "foundation/LoadingHud.hpp"
#include "platform/core/Clock.hpp"
#include "platform/host/HostWindow.hpp"
#include "platform/host/SdlHost.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/NavigationController.hpp"
#include "projects/AllProjectViewController.hpp"
#include "tests/app/AppShellFixture.hpp"
#include "tests/editor/EditorTestSupport.hpp"
#include "tests/platform/host/SdlInput.hpp"

namespace pellix::test {

// One run of the app in its window, from its launch until the window is closed.
class AppRun {
public:
    explicit AppRun(core::ScopedManualClock& clock) : clock_(clock) {}
    ~AppRun() { quit(); }

    // The launch, through the launch video; a later launch's interstitial is closed as the user
    // does unless the test wants it left.
    enum class LaunchAd { closed, leftOpen };
    core::Result<bool> start(LaunchOptions options = {}, LaunchAd launchAd = LaunchAd::closed) {
        if (auto opened = open(std::move(options)); !opened) return opened;
        if (!settleUntil([&] { return home() && !home()->videoLaunchScreenVC; }, 60))
            return core::Error{"the launch did not end"};
        if (auto ad = test::AppShellFixture::interstitialOnScreen(); ad && launchAd == LaunchAd::closed) click(*ad->closeButton());
        settle();
        return true;
    }
    // The window opened and the app launched, its launch video just begun.
    core::Result<bool> open(LaunchOptions options = {}) {
        delegate_ = std::make_shared<AppDelegate>(std::move(options));
        ui::Application::shared().setDelegate(delegate_);
        sdl_ = std::make_unique<host::SdlHost>(ui::DeviceProfile::phone());
        auto opened = sdl_->open("Pellix reopen test");
        if (!opened) return opened;
        sdl_->setCapturesFrames(true);
        delegate_->applicationDidFinishLaunching(ui::Application::shared());
        return true;
    }
    // Closing the window is quitting: the app is told, as by the window manager.
    void quit() {
        if (!sdl_) return;
        sdl_->close();
        sdl_.reset();
        ui::Application::shared().setDelegate(nullptr);
        delegate_.reset();
        test::settlePictureWrites();
    }

    // One turn of the host a sixtieth of a second on.
    void turn() {
        clock_.clock().advance(1.0 / 60);
        sdl_->runOnce(0);
    }
    const host::SdlHost& host() const { return *sdl_; }
    ui::Window& window() const { return sdl_->window(); }
    // Until nothing more is to be drawn.
    void settle() {
        for (int i = 0; i < 600; ++i) {
            turn();
            if (i > 0 && !host::frameNeeded()) return;
        }
    }
    // Until the condition holds; work of other threads (decoding, faces, masks) takes real time.
    bool settleUntil(const std::function<bool()>& done, double seconds = 300) {
        return core::RunLoop::runUntil(
            [&] {
                clock_.clock().advance(0.05);
                sdl_->runOnce(0.01);
                return done();
            },
            seconds);
    }
    void click(const ui::View& view) { clickAt(test::centreInWindow(view)); }
    // A drag with the mouse's button held, in a few steps.
    void drag(core::Point2D from, core::Point2D to, int steps = 8) {
        host::test::pushMouse(*sdl_, SDL_MOUSEBUTTONDOWN, from);
        turn();
        for (int i = 1; i <= steps; ++i) {
            host::test::pushMouse(*sdl_, SDL_MOUSEMOTION, {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
            turn();
        }
        host::test::pushMouse(*sdl_, SDL_MOUSEBUTTONUP, to);
        turn();
    }
    void clickAt(core::Point2D point) {
        host::test::pushClick(*sdl_, point);
        settle();
    }
    // Wheel notches at a point of the window (above 0: away from the user).
    void wheel(core::Point2D at, float notches) {
        host::test::pushWheel(*sdl_, at, notches);
        settle();
    }
    // A key pressed and let go.
    void press(SDL_Keycode key) {
        host::test::pushKey(*sdl_, key);
        settle();
    }
    // What the window manager tells the window (minimised, restored…).
    void windowEvent(Uint8 what) {
        sendWindowEvent(what);
        settle();
    }
    // The same, handled at the next turn.
    void sendWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = sdl_->windowId();
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    void shot(const std::string& name) {
        settle();
        ASSERT_TRUE(img::Image::make(img::Bitmap(sdl_->capturedFrame().mat().clone()))->writePNG(test::outputPath(name)));
    }

    ui::NavigationController& navigation() const {
        return dynamic_cast<ui::NavigationController&>(*sdl_->window().rootViewController());
    }
    std::shared_ptr<AllProjectViewController> home() const {
        return std::dynamic_pointer_cast<AllProjectViewController>(navigation().viewControllers().at(1));
    }
    std::shared_ptr<MakeupEditingViewController> editor() const {
        return std::dynamic_pointer_cast<MakeupEditingViewController>(navigation().viewControllers().back());
    }
    bool editorShown() const {
        if (!editor() || home()->presentedViewController()) return false;
        for (const auto& view : navigation().view().subviews())
            if (std::dynamic_pointer_cast<ui::ImageView>(view)) return false;  // the zoom still runs
        return true;
    }
    // Start New, "Edit" and the named photo in the picker, by clicks, until the editor shows it.
    void openEditorOn(const std::string& photoName) {
        click(home()->btnStartNew());
        auto sheet = std::dynamic_pointer_cast<ui::AlertController>(home()->presentedViewController());
        ASSERT_TRUE(sheet);
        click(*sheet->buttonForAction(0));  // "Edit"
        auto picker = std::dynamic_pointer_cast<media::ImagePickerController>(home()->presentedViewController());
        ASSERT_TRUE(picker);
        std::size_t photo = picker->assets().size();
        for (std::size_t i = 0; i < picker->assets().size(); ++i)
            if (picker->assets()[i].localIdentifier == photoName) photo = i;
        ASSERT_LT(photo, picker->assets().size()) << photoName << " is not in the picker";
        click(*picker->grid()->cellForItem({0, static_cast<int>(photo)}));
        ASSERT_TRUE(settleUntil([&] { return editorShown(); })) << "the editor did not open";
    }
    void waitForHud() {
        EXPECT_TRUE(settleUntil([] { return !LoadingHud::sharedEXT()->isShown(); }));
        settle();
    }

private:
    core::ScopedManualClock& clock_;
    std::shared_ptr<AppDelegate> delegate_;
    std::unique_ptr<host::SdlHost> sdl_;
};

}  // namespace pellix::test
