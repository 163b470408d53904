#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ads/HouseAdViewController.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Window.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"
#include "tests/services/ScriptedAdProvider.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::test {

// A key window with a root screen on a manual clock, user folders in a fresh folder, and a
// provider the test answers.
class AdScreenFixture : public ::testing::Test {
protected:
    AdScreenFixture() {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    // Answers still due (a presented ad's completion comes half a second later) arrive while the
    // test's recorders live, not in a later test.
    void TearDown() override { step(1); }

    void step(double seconds) { core::RunLoop::runFor(seconds); }
    // Whether the ad covers the window now.
    bool onScreen(const ads::HouseFullScreenAd& ad) const {
        const auto screen = ad.presentedScreen();
        return screen && screen->isViewLoaded() && screen->view().window() == window.get();
    }
    // Closes the ad as the user does: a tap on its close button, where the window shows it.
    void close(const ads::HouseFullScreenAd& ad) {
        ASSERT_TRUE(ad.presentedScreen()) << "the ad is not on screen";
        tapCloseButton(*ad.presentedScreen());
    }
    void tapCloseButton(ads::HouseAdViewController& screen) {
        window->layoutIfNeeded();
        const ui::View& button = *screen.closeButton();
        ui::test::Finger(*window).tap(button.convertPointTo({button.bounds().midX(), button.bounds().midY()}, nullptr));
    }

    core::ScopedManualClock clock;
    TempRoot folders;
    std::shared_ptr<ui::Window> window = ui::test::makeWindow();
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<ScriptedAdProvider> provider = std::make_shared<ScriptedAdProvider>();
};

// Records a completion's answers.
struct Answers {
    std::vector<bool> got;
    std::function<void(bool)> completion() {
        return [this](bool success) { got.push_back(success); };
    }
};

}  // namespace pellix::test
