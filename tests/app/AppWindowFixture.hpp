#pragma once
// The app in a desktop window for a test: an X display (an Xvfb server when there is none), SDL's
// software renderer, fresh user folders and store on a roomy disk, the picker on the test photos and
// the clock stepped by hand.
#include <SDL.h>

#include "tests/app/AppShellFixture.hpp"
#include "tests/platform/host/VirtualDisplay.hpp"

namespace pellix::test {

class AppWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display_.available()) GTEST_SKIP() << "skipped: " << display_.reason();
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        reopenStore();
        ProjectManager::shared().setProjects({});
        media::PhotoLibrary::setBrowsedFolder(dataPath("faces"));
        AppDelegate::registerStoryboards();
    }
    void TearDown() override {
        ui::Application::shared().setDelegate(nullptr);
        media::PhotoLibrary::setBrowsedFolder(std::nullopt);
        ProjectManager::shared().setProjects({});
        reopenStore();
    }

    host::test::VirtualDisplay display_;
    TempRoot root_;
    ScopedFreeSpace roomy_{std::uint64_t{1} << 40};
    core::ScopedManualClock clock;
};

}  // namespace pellix::test
