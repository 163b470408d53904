// `pellix edit` in a desktop window (under Xvfb when there is no display): the editor shows the
// sample portrait, clicks through the SDL host reach it, and the frame matches the headless one.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <csignal>
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <fstream>

#include "app/EditorWindow.hpp"
#include "app/MakeupEditingViewController.hpp"
#include "canvas/ScriptedLooks.hpp"
#include "editor/AccessoriesPanel.hpp"
#include "face/FaceData.hpp"
#include "foundation/LoadingHud.hpp"
#include "panels/AccessoriesContainerView.hpp"
#include "panels/AccessoriesView.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/host/HostWindow.hpp"
#include "platform/host/SdlHost.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Window.hpp"
#include "tests/app/EditorFixture.hpp"
#include "tests/projects/ProjectTestSupport.hpp"
#include "tests/platform/host/SdlInput.hpp"
#include "tests/platform/host/VirtualDisplay.hpp"
#include "tests/services/AnalyticsFixture.hpp"

// The X and SDL libraries keep some allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11\nleak:libxcb\nleak:libdbus\nleak:libSDL2\n";
}

using namespace pellix;

namespace {

img::ImagePtr samplePortrait() {
    const auto file = core::Bundle::path("sample-portrait.png");
    if (!file) return nullptr;
    auto loaded = EditorWindow::loadPhoto(*file);
    return loaded ? *loaded : nullptr;
}

// Window points of the tabs the test clicks, in the menu as the editor lays it out.
core::Point2D tabCentre(const MakeupEditingViewController& screen, FeatureIndex feature) {
    const auto cell = screen.menuBar->featureCollection().cellForItem({0, feature.rawValue()});
    if (!cell) {
        ADD_FAILURE() << "the tab is not shown";
        return {};
    }
    return cell->convertPointTo({cell->bounds().midX(), cell->bounds().midY()}, nullptr);
}

// The centre of a tool's cell in a strip the menu shows now, in window points.
core::Point2D toolCentre(ActionToolBarCollectionView& strip, Tool tool) {
    const auto& items = *strip.arrSecondaryMenuItem();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->type == std::optional<Tool>(tool)) {
            const auto cell = strip.cellForItem({0, static_cast<int>(i)});
            if (cell) return cell->convertPointTo({cell->bounds().midX(), cell->bounds().midY()}, nullptr);
        }
    ADD_FAILURE() << "the tool is not shown";
    return {};
}

class EditorWindowTest : public test::AnalyticsFixture {
protected:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        test::reopenStore();
        ProjectManager::shared().setProjects({});
        saved = ui::Device::current().profile();
    }
    void TearDown() override {
        test::settlePictureWrites();
        test::reopenStore();
        ui::Device::current().applyProfile(saved);
        AnalyticsFixture::TearDown();
    }
    ui::DeviceProfile saved;
};

}  // namespace

TEST_F(EditorWindowTest, APhotoThatCannotBeLoadedIsRefusedWithAMessage) {
    const auto missing = EditorWindow::loadPhoto(root.path() / "missing.png");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("missing.png"), std::string::npos);
    std::ofstream(root.path() / "not-a-picture.png") << "hello";
    EXPECT_FALSE(EditorWindow::loadPhoto(root.path() / "not-a-picture.png"));
    EXPECT_FALSE(EditorWindow::loadPhoto(root.path()));
}

TEST_F(EditorWindowTest, ShowsThePortraitAndAnswersClicksAsTheHeadlessHostDoes) {
    host::test::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    core::ScopedManualClock clock;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const auto portrait = samplePortrait();
    ASSERT_TRUE(portrait);
    const FeatureIndex clicked[] = {FeatureIndex::Adjust, FeatureIndex::Makeup};

    img::Bitmap shown;
    double scale = 1;
    {
        auto sdl = std::make_unique<host::SdlHost>(ui::DeviceProfile::phone());
        auto opened = sdl->open("Pellix editor test");
        if (!opened) GTEST_SKIP() << "skipped: " << opened.error();
        sdl->setCapturesFrames(true);
        auto screen = EditorWindow::open(sdl->window(), portrait);
        ASSERT_TRUE(screen) << screen.error();
        // Turns on the manual clock until the screen is drawn as it stands and no animation runs,
        // so the frame does not depend on how fast this machine draws.
        const auto settle = [&] {
            for (int i = 0; i < 600; ++i) {
                clock.clock().advance(1.0 / 60);
                sdl->runOnce(0);
                if (i > 0 && !host::frameNeeded()) return;
            }
            ADD_FAILURE() << "the screen never came to rest";
        };
        settle();
        (*screen)->view().window()->layoutIfNeeded();
        ASSERT_TRUE((*screen)->view().window());
        for (const FeatureIndex feature : clicked) {
            host::test::pushClick(*sdl, tabCentre(**screen, feature));
            settle();
            EXPECT_EQ((*screen)->menuBar->selectedFeature(), std::optional<FeatureIndex>(feature));
        }
        ASSERT_GT(sdl->framesDrawn(), 0);
        shown = img::Bitmap(sdl->capturedFrame().mat().clone());
        scale = sdl->renderScale();
        img::Image::make(shown)->writePNG(test::outputPath("sdl-editor.png"));
        sdl.reset();
    }

    host::HeadlessHost headless(ui::DeviceProfile::phone());
    headless.launch();
    auto twin = EditorWindow::open(headless.window(), portrait);
    ASSERT_TRUE(twin) << twin.error();
    const auto settle = [&] {
        headless.advance(1);
        headless.window().layoutIfNeeded();
    };
    settle();
    for (const FeatureIndex feature : clicked) {
        headless.tap(tabCentre(**twin, feature));
        settle();
    }
    const img::Bitmap expected = headless.renderFrame(scale);
    host::test::expectSameFrame(expected, shown);
}

// A user in the window: the makeup tab and the lip tool clicked, a lip colour picked in its panel,
// then the window closed (or the process told to end) with the tool still open. The project keeps
// what the screen showed, written before the host's loop ends.
TEST_F(EditorWindowTest, ClosingTheWindowOrSigtermKeepsTheShownEditInTheProject) {
    host::test::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    const auto portrait = samplePortrait();
    ASSERT_TRUE(portrait);
    struct Case {
        const char* name;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"window closed",
         [] {
             SDL_Event close{};
             close.type = SDL_WINDOWEVENT;
             close.window.event = SDL_WINDOWEVENT_CLOSE;
             SDL_PushEvent(&close);
         }},
        {"SIGTERM", [] { std::raise(SIGTERM); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::ScopedManualClock clock;
        auto sdl = std::make_unique<host::SdlHost>(ui::DeviceProfile::phone());
        auto opened = sdl->open("Pellix editor test");
        if (!opened) GTEST_SKIP() << "skipped: " << opened.error();
        auto screen = EditorWindow::open(sdl->window(), portrait);
        ASSERT_TRUE(screen) << screen.error();
        const auto settle = [&] {
            for (int i = 0; i < 600; ++i) {
                clock.clock().advance(1.0 / 60);
                sdl->runOnce(0);
                if (i > 0 && !host::frameNeeded()) return;
            }
        };
        settle();
        MakeupEditingViewController& editor = **screen;
        host::test::pushClick(*sdl, tabCentre(editor, FeatureIndex::Makeup));
        settle();
        host::test::pushClick(*sdl, toolCentre(*editor.menuBar->makeupToolCollection(), Tool::Lip));
        settle();
        ASSERT_TRUE(core::RunLoop::runUntil([] { return !LoadingHud::sharedEXT()->isShown(); }, 300));
        settle();
        ASSERT_EQ(editor.menuBar->activeTool(), Tool::Lip);
        editor.menuBar->didSelectItem(Tool::Lip, PanelRecord::of(test::redLips()));
        settle();
        const auto shown = test::drawnBytes(editor.canvasView->canvas());
        ASSERT_NE(shown, test::pixelBytes(portrait)) << "the lip colour shows";
        const auto project = activeMakeupProject();
        ASSERT_TRUE(project);

        c.close();
        EXPECT_FALSE(sdl->runOnce(0)) << "the window closed";
        auto stored = img::Image::load(project->editedImagePath());
        ASSERT_TRUE(stored) << stored.error();
        EXPECT_EQ(test::pixelBytes(*stored), shown);
        EXPECT_TRUE(std::filesystem::exists(project->projectImagePath()));
        EXPECT_TRUE(std::filesystem::exists(project->thumbImagePath()));
        sdl.reset();
        // Done's fit animation never ends in a closed window; the next window takes touches again.
        while (ui::Application::shared().isIgnoringInteractionEvents())
            ui::Application::shared().endIgnoringInteractionEvents();
    }
}

