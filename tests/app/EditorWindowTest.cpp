// `pellix edit` in a desktop window (under Xvfb when there is no display): the editor shows the
// sample portrait, clicks through the SDL host reach it, and the frame matches the headless one.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <numbers>
#include <optional>
#include <opencv2/imgproc.hpp>
#include <fstream>
#include <future>

#include "app/EditorWindow.hpp"
#include "app/MakeupEditingViewController.hpp"
#include "app/ProcessEnd.hpp"
#include "app/AppDelegate.hpp"
#include "app/SingleTutorialViewController.hpp"
#include "app/VQTutorialViewController.hpp"
#include "canvas/ScriptedLooks.hpp"
#include "editor/AccessoriesPanel.hpp"
#include "face/FaceData.hpp"
#include "face/MaskManager.hpp"
#include "foundation/AppStoryboard.hpp"
#include "foundation/LoadingHud.hpp"
#include "panels/AccessoriesContainerView.hpp"
#include "panels/AccessoriesView.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Files.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/core/Paths.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/host/HostNotifications.hpp"
#include "platform/host/HostWindow.hpp"
#include "platform/host/SdlHost.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Window.hpp"
#include "tests/app/EditorFixture.hpp"
#include "tests/app/TutorialContent.hpp"
#include "tests/projects/ProjectTestSupport.hpp"
#include "tests/platform/host/SdlInput.hpp"
#include "tests/platform/host/VirtualDisplay.hpp"
#include "tests/platform/host/WindowSystem.hpp"
#include "tests/services/AnalyticsFixture.hpp"
#include "tests/support/FileSizeLimit.hpp"
#include "tests/support/HeldFileLock.hpp"
#include "tests/support/HeldQueue.hpp"
#include "tests/support/HeldStore.hpp"
#include "tests/support/Processes.hpp"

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
        AppDelegate::registerStoryboards();  // the editor's tutorials come from the storyboard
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

namespace {
// The place of the view showing the picture among the window's root view's subviews; none when none shows it.
std::optional<std::size_t> pictureViewIndex(ui::Window& window, const img::ImagePtr& picture) {
    const auto& views = window.rootViewController()->view().subviews();
    for (std::size_t i = 0; i < views.size(); ++i)
        if (const auto shown = std::dynamic_pointer_cast<ui::ImageView>(views[i]); shown && shown->image() == picture)
            return i;
    return std::nullopt;
}
}  // namespace

// The window's first frame comes before the faces are found: the photo, with the progress indicator
// over it when the window is drawn at once. Once the editing screen is there the stand-in is gone.
TEST_F(EditorWindowTest, ShowsThePhotoUnderTheProgressIndicatorUntilTheEditorIsThere) {
    const auto portrait = samplePortrait();
    ASSERT_TRUE(portrait);
    for (const bool drawnAtOnce : {true, false}) {
        SCOPED_TRACE(drawnAtOnce ? "drawn at once" : "not drawn");
        host::HeadlessHost headless(ui::DeviceProfile::phone());
        headless.launch();
        MaskManager::shared().image = nullptr;
        int drawn = 0;
        std::function<void()> showNow;
        if (drawnAtOnce)
            showNow = [&] {
                ++drawn;
                EXPECT_EQ(MaskManager::shared().image, nullptr) << "the faces are not looked for yet";
                const auto at = pictureViewIndex(headless.window(), portrait);
                ASSERT_TRUE(at);
                const auto& hud = LoadingHud::sharedEXT();
                EXPECT_TRUE(hud->isShown());
                ASSERT_EQ(hud->superview(), &headless.window().rootViewController()->view());
                const auto& views = hud->superview()->subviews();
                EXPECT_GT(std::find(views.begin(), views.end(), hud) - views.begin(), std::ptrdiff_t(*at)) << "over the photo";
                // The frame shows the photo: without it, it would be another.
                const img::Bitmap frame = headless.renderFrame(1.0);
                ui::View& photo = *views[*at];
                photo.setHidden(true);
                const img::Bitmap without = headless.renderFrame(1.0);
                photo.setHidden(false);
                EXPECT_GT(cv::norm(frame.mat(), without.mat(), cv::NORM_INF), 0);
            };
        auto screen = EditorWindow::open(headless.window(), portrait, showNow);
        ASSERT_TRUE(screen) << screen.error();
        EXPECT_EQ(drawn, drawnAtOnce ? 1 : 0);
        EXPECT_EQ(MaskManager::shared().image, portrait);
        EXPECT_FALSE(pictureViewIndex(headless.window(), portrait));
        headless.advance(1);
        EXPECT_FALSE(LoadingHud::sharedEXT()->isShown());
    }
}

// While the faces are found the photo shows where the editing screen's canvas then shows it, so
// that it does not move as the screen comes: a wide group photo, whose fit the width decides, and
// a tall close-up, whose fit the height between the bars decides.
TEST_F(EditorWindowTest, ThePhotoShowsWhileTheFacesAreFoundWhereTheEditorThenShowsIt) {
    for (const char* name : {"group-long-hair.jpg", "closeup-hair.jpg"}) {
        SCOPED_TRACE(name);
        const auto photo = EditorWindow::loadPhoto(test::dataPath(std::string("faces/") + name));
        ASSERT_TRUE(photo) << photo.error();
        host::HeadlessHost headless(ui::DeviceProfile::phone());
        headless.launch();
        std::optional<core::Rect2D> waiting;
        auto screen = EditorWindow::open(headless.window(), *photo, [&] {
            const auto at = pictureViewIndex(headless.window(), *photo);
            ASSERT_TRUE(at);
            const ui::View& view = *headless.window().rootViewController()->view().subviews()[*at];
            // The photo fitted whole into the view, in the middle of it.
            const core::Rect2D box = view.convertRectTo(view.bounds(), nullptr);
            const core::Size2D size = (*photo)->size();
            const double fit = std::min(box.width() / size.width, box.height() / size.height);
            waiting = core::Rect2D{{box.midX() - size.width * fit / 2, box.midY() - size.height * fit / 2},
                                   {size.width * fit, size.height * fit}};
        });
        ASSERT_TRUE(screen) << screen.error();
        ASSERT_TRUE(waiting) << "the photo showed while the faces were found";
        headless.advance(2);
        headless.window().layoutIfNeeded();
        // The zooming view is as large as the picture; its corners in the window say where it shows.
        const ui::View& picture = *(*screen)->canvasView->subViewsContainerView;
        const core::Point2D topLeft = picture.convertPointTo({0, 0}, nullptr);
        const core::Point2D bottomRight =
            picture.convertPointTo({picture.bounds().width(), picture.bounds().height()}, nullptr);
        const core::Rect2D edited{topLeft, {bottomRight.x - topLeft.x, bottomRight.y - topLeft.y}};
        EXPECT_NEAR(edited.minX(), waiting->minX(), 1);
        EXPECT_NEAR(edited.minY(), waiting->minY(), 1) << "the photo moved down or up as the editor came";
        EXPECT_NEAR(edited.width(), waiting->width(), 1);
        EXPECT_NEAR(edited.height(), waiting->height(), 1);
    }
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

namespace {
// Asks the window to close, as its close button does.
void pushWindowClose() {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
}
}  // namespace

// A user in the window: the makeup tab and the lip tool clicked, a lip colour picked in its panel,
// then the window closed (or the process told to end, or its terminal closed) with the tool still open. The project keeps
// what the screen showed, written before the host's loop ends. Started under nohup, the app lets a
// hang-up go by and still ends so when told to.
TEST_F(EditorWindowTest, ClosingTheWindowOrSigtermKeepsTheShownEditInTheProject) {
    host::test::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    const auto portrait = samplePortrait();
    ASSERT_TRUE(portrait);
    struct Case {
        const char* name;
        std::function<void()> close;
        bool startedUnderNohup = false;  // the hang-up ignored when the window opens
    };
    const Case cases[] = {
        {"window closed", pushWindowClose},
        {"SIGTERM", [] { std::raise(SIGTERM); }},
        {"SIGHUP (the terminal closed)", [] { std::raise(SIGHUP); }},
        {"SIGTERM, started under nohup", [] { std::raise(SIGTERM); }, true},
    };
    // As nohup starts a program, until the case ends.
    struct HangUpIgnored {
        void (*previous)(int) = std::signal(SIGHUP, SIG_IGN);
        ~HangUpIgnored() { std::signal(SIGHUP, previous); }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<HangUpIgnored> nohup;
        if (c.startedUnderNohup) nohup.emplace();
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
        if (c.startedUnderNohup) {
            std::raise(SIGHUP);
            EXPECT_TRUE(sdl->runOnce(0)) << "the hang-up stays ignored";
        }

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

namespace {

// The editor in an SDL window on the sample portrait, turned on a manual clock.
struct WindowedEditor {
    core::ScopedManualClock clock;
    std::unique_ptr<host::SdlHost> sdl = std::make_unique<host::SdlHost>(ui::DeviceProfile::phone());
    std::shared_ptr<MakeupEditingViewController> screen;

    core::Result<bool> open() {
        auto opened = sdl->open("Pellix editor test");
        if (!opened) return opened;
        auto made = EditorWindow::open(sdl->window(), samplePortrait());
        if (!made) return core::Error{made.error()};
        screen = *made;
        settle();
        return true;
    }
    // Turns until the screen rests, a wheel's gesture has ended and no animation runs.
    void settle() {
        for (int i = 0; i < 600; ++i) {
            clock.clock().advance(1.0 / 60);
            sdl->runOnce(0);
            if (i > 30 && !host::frameNeeded()) return;
        }
    }
    GLCanvasContainerView& container() const { return *screen->canvasView; }
    void click(core::Point2D at) {
        host::test::pushClick(*sdl, at);
        settle();
    }
    // Brightness of the Adjust tab's first tool, its slider dragged from the thumb to a value.
    void brighten(double to) {
        MenuBar& menu = *screen->menuBar;
        click(tabCentre(*screen, FeatureIndex::Adjust));
        click(toolCentre(*menu.adjustToolCollection(), Tool::HSBC));
        click(toolCentre(*menu.toolView(Tool::HSBC)->toolBar(), Tool::Brightness));
        const ui::Slider& slider = menu.bottomSlider();
        ASSERT_FALSE(slider.isHidden());
        const auto thumb = [&](double value) {
            const core::Rect2D t = slider.thumbRect(slider.bounds(), slider.trackRect(slider.bounds()), value);
            return slider.convertPointTo({t.midX(), t.midY()}, nullptr);
        };
        const core::Point2D from = thumb(slider.value()), end = thumb(to);
        host::test::pushMouse(*sdl, SDL_MOUSEBUTTONDOWN, from);
        for (int step = 1; step <= 6; ++step)
            host::test::pushMouse(*sdl, SDL_MOUSEMOTION,
                                  {from.x + (end.x - from.x) * step / 6, from.y + (end.y - from.y) * step / 6});
        host::test::pushMouse(*sdl, SDL_MOUSEBUTTONUP, end);
        settle();
    }
    static core::Point2D centre(const ui::View& view) {
        return view.convertPointTo({view.bounds().midX(), view.bounds().midY()}, nullptr);
    }
    // The picture's point under a window point.
    core::Point2D pictureAt(core::Point2D window) const {
        return container().subViewsContainerView->convertPointFrom(window, nullptr);
    }
};

}  // namespace

// Closing the window on a full disk: the edit cannot be kept, so the window stays open once with
// an alert, the project as it was; closing again leaves.
TEST_F(EditorWindowTest, ClosingWhenTheEditCannotBeKeptIsRefusedOnceWithAnAlert) {
    host::test::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    WindowedEditor editor;
    if (auto opened = editor.open(); !opened) GTEST_SKIP() << "skipped: " << opened.error();
    test::settlePictureWrites();
    const auto project = activeMakeupProject();
    ASSERT_TRUE(project);
    {
        test::ScopedFileSizeLimit full(64 * 1024);
        pushWindowClose();
        EXPECT_TRUE(editor.sdl->runOnce(0)) << "the window stays open";
    }
    editor.settle();
    const auto alert = std::dynamic_pointer_cast<ui::AlertController>(editor.screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "Could Not Save");
    EXPECT_NE(alert->message().find("Close the window again"), std::string::npos) << alert->message();
    EXPECT_FALSE(std::filesystem::exists(project->editedImagePath()));
    {
        test::ScopedFileSizeLimit full(64 * 1024);
        pushWindowClose();
        EXPECT_FALSE(editor.sdl->runOnce(0)) << "closing again leaves";
    }
    EXPECT_FALSE(std::filesystem::exists(project->editedImagePath()));
    editor.sdl.reset();
    while (ui::Application::shared().isIgnoringInteractionEvents())
        ui::Application::shared().endIgnoringInteractionEvents();
}

// A step whose save fails in the background (the disk full) is said once in the menu's message
// line, with why, while the user goes on: no alert. Another failing step says nothing more; a step
// saved again ends the failures, and the next failure is said again.
TEST_F(EditorWindowTest, AStepThatCannotBeSavedIsSaidOnceWithoutStoppingTheUser) {
    host::test::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    WindowedEditor editor;
    editor.sdl->setCapturesFrames(true);
    if (auto opened = editor.open(); !opened) GTEST_SKIP() << "skipped: " << opened.error();
    test::settlePictureWrites();  // the new project's original and row
    const auto project = activeMakeupProject();
    ASSERT_TRUE(project);
    MenuBar& menu = *editor.screen->menuBar;
    const ui::Label& message = menu.labelMessage();
    // A step by clicks, the brightness dragged to the slider's other end than the last step's; ✓,
    // its save's answer, and the frames of a message's fading in, not of its fading out.
    bool brighter = false;
    const auto applyStep = [&](bool diskFull) {
        brighter = !brighter;
        editor.brighten(brighter ? menu.bottomSlider().maximumValue() : menu.bottomSlider().minimumValue());
        std::optional<test::ScopedFileSizeLimit> full;
        if (diskFull) full.emplace(64 * 1024);
        host::test::pushClick(*editor.sdl, WindowedEditor::centre(menu.btnDone()));
        editor.sdl->runOnce(0);
        test::settlePictureWrites();
        full.reset();
        for (double turned = 0; turned < MenuBar::messageFadeInSeconds + 0.1; turned += 1.0 / 60) {
            editor.clock.clock().advance(1.0 / 60);
            editor.sdl->runOnce(0);
        }
    };
    const auto notSavedSaid = [&] {
        return message.layer().presentation().opacity == 1 &&
               message.text().find("could not be saved") != std::string::npos;
    };
    const auto storedEdit = [&] {
        auto stored = img::Image::load(project->editedImagePath());
        return stored ? test::pixelBytes(*stored) : std::vector<std::uint8_t>{};
    };

    applyStep(true);
    ASSERT_EQ(menu.activeTool(), Tool::None) << "the tool closed with its step";
    ASSERT_TRUE(notSavedSaid()) << message.text();
    EXPECT_NE(message.text().find("File too large"), std::string::npos) << "why: " << message.text();
    EXPECT_FALSE(std::filesystem::exists(project->editedImagePath()));
    EXPECT_EQ(editor.screen->presentedViewController(), nullptr) << "no alert stops the user";
    // On screen, read for seconds, while the user's clicks go on.
    editor.clock.clock().advance(3);
    editor.sdl->runOnce(0);
    EXPECT_DOUBLE_EQ(message.layer().presentation().opacity, 1);
    const double scale = editor.sdl->renderScale();
    const core::Rect2D box = message.convertRectTo(message.bounds(), nullptr);
    const cv::Rect shown(int(box.minX() * scale), int(box.minY() * scale), int(box.width() * scale),
                         int(box.height() * scale));
    EXPECT_LT(cv::mean(editor.sdl->capturedFrame().mat()(shown))[1], 110) << "the message's dark box is drawn";
    host::test::pushClick(*editor.sdl, tabCentre(*editor.screen, FeatureIndex::Face));
    editor.sdl->runOnce(0);
    EXPECT_EQ(menu.selectedFeature(), std::optional<FeatureIndex>(FeatureIndex::Face));
    editor.clock.clock().advance(MakeupEditingViewController::stepNotSavedNoticeSeconds);
    editor.settle();
    EXPECT_EQ(message.layer().presentation().opacity, 0) << "gone once read";

    applyStep(true);
    EXPECT_FALSE(notSavedSaid()) << "a second failing step says nothing more";

    applyStep(false);
    EXPECT_FALSE(notSavedSaid());
    const auto kept = storedEdit();
    EXPECT_EQ(kept, test::pixelBytes(editor.container().compareImageRef)) << "the next step saves what is shown";

    applyStep(true);
    EXPECT_TRUE(notSavedSaid()) << "a failure after a saved step is said again";
    EXPECT_EQ(storedEdit(), kept) << "the project keeps the step saved last";
}

// A step whose edited picture another program holds locked (`flock FILE sleep 15`): the window
// goes on turning and drawing, and the step is saved once the lock goes. Closing while the lock
// is still held cannot keep the edit, and the alert says why.
TEST_F(EditorWindowTest, AStepWhosePictureAnotherProgramHoldsLockedIsSavedWhenTheLockGoes) {
    host::test::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    WindowedEditor editor;
    if (auto opened = editor.open(); !opened) GTEST_SKIP() << "skipped: " << opened.error();
    test::settlePictureWrites();
    const auto project = activeMakeupProject();
    ASSERT_TRUE(project);
    MenuBar& menu = *editor.screen->menuBar;
    // The edited picture's file, by a hash of its bytes (0: none).
    const auto storedEdit = [&] {
        const auto bytes = core::readTextFile(project->editedImagePath());
        return bytes ? std::hash<std::string>{}(*bytes) : std::size_t(0);
    };
    const auto applyStep = [&](double brightness) {
        editor.brighten(brightness);
        host::test::pushClick(*editor.sdl, WindowedEditor::centre(menu.btnDone()));
        editor.sdl->runOnce(0);
        core::DispatchQueue::named(PictureFileWriter::setsQueueLabel).sync([] {});  // written, to go in place
    };
    applyStep(menu.bottomSlider().maximumValue());
    editor.settle();
    const std::size_t firstStep = storedEdit();
    ASSERT_NE(firstStep, 0u);
    {
        test::HeldFileLock held(project->editedImagePath());
        ASSERT_TRUE(held.held());
        applyStep(menu.bottomSlider().minimumValue());
        const int drawn = editor.sdl->framesDrawn();
        for (int turn = 0; turn < 3; ++turn) {
            editor.clock.clock().advance(1.0 / 60);
            EXPECT_TRUE(editor.sdl->runOnce(0));
        }
        EXPECT_GT(editor.sdl->framesDrawn(), drawn) << "the window draws while the lock is held";
        EXPECT_TRUE(held.held());
        EXPECT_EQ(storedEdit(), firstStep);
        held.release();
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return storedEdit() != firstStep; }));
        EXPECT_FALSE(held.releasedByFailsafe()) << "the window waited for the lock";
    }
    editor.settle();
    const std::size_t secondStep = storedEdit();

    test::HeldFileLock held(project->editedImagePath());
    applyStep(menu.bottomSlider().maximumValue());
    pushWindowClose();
    EXPECT_TRUE(editor.sdl->runOnce(0)) << "the window stays open";
    editor.settle();
    const auto alert = std::dynamic_pointer_cast<ui::AlertController>(editor.screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->message().find(project->editedImagePath().string() + ": another program holds it locked"),
              std::string::npos)
        << alert->message();
    EXPECT_EQ(storedEdit(), secondStep);
    EXPECT_FALSE(held.releasedByFailsafe()) << "the close waited for the lock";
    held.release();
    EXPECT_TRUE(core::RunLoop::runUntil([&] { return storedEdit() != secondStep; })) << "the step waiting is saved";
    editor.sdl.reset();
    while (ui::Application::shared().isIgnoringInteractionEvents())
        ui::Application::shared().endIgnoringInteractionEvents();
}

namespace {
// The sets of pictures whose rows the store kept, by their landings, in the order stored: a table
// and a trigger of the test's own, made in the store through a connection of its own.
void recordStoredLandings() {
    test::refuseInStore("CREATE TABLE StoredLanding (name TEXT); "
                        "CREATE TRIGGER storedLanding AFTER INSERT ON PictureSetLandingDTO "
                        "BEGIN INSERT INTO StoredLanding VALUES (new.name); END");
}

std::vector<std::string> storedLandings() {
    std::vector<std::string> names;
    sqlite3* db = nullptr;
    const auto file = support::ZVKeyedContext::storeFileForKey(kCoreDataModelsKey);
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM StoredLanding ORDER BY rowid", -1, &query, nullptr);
        while (sqlite3_step(query) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return names;
}

// The ticket a landing's name gives its set (".<run>-<ticket>.landing"): later sets have larger ones.
long long landingTicket(const std::string& name) {
    const auto dash = name.rfind('-');
    return dash == std::string::npos ? -1 : std::atoll(name.c_str() + dash + 1);
}
}  // namespace

// Another program holds the store (`sqlite3 CoreDataModels.sqlite 'BEGIN EXCLUSIVE; ...'`): the window
// never waits on it. Undo, redo and undo clicked meanwhile each count as the window shows them, and
// the rows of the steps wait off the main thread; once the store is free they are saved, in the
// order of their steps, with the picture shown last. Closing while the store is still held cannot
// keep the edit, and the alert says why; the step waiting is saved once the store is free.
TEST_F(EditorWindowTest, StepsWhoseStoreAnotherProgramHoldsAreSavedInOrderWhenItIsFree) {
    host::test::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    WindowedEditor editor;
    if (auto opened = editor.open(); !opened) GTEST_SKIP() << "skipped: " << opened.error();
    test::settlePictureWrites();
    const auto project = activeMakeupProject();
    ASSERT_TRUE(project);
    MenuBar& menu = *editor.screen->menuBar;
    const auto store = support::ZVKeyedContext::storeFileForKey(kCoreDataModelsKey);
    const auto storedEdit = [&] {
        auto stored = img::Image::load(project->editedImagePath());
        return stored ? test::pixelBytes(*stored) : std::vector<std::uint8_t>{};
    };
    const auto shown = [&] { return test::pixelBytes(editor.container().compareImageRef); };
    const auto applyStep = [&](double brightness) {
        editor.brighten(brightness);
        editor.click(WindowedEditor::centre(menu.btnDone()));
        test::settlePictureWrites();
    };
    applyStep(menu.bottomSlider().maximumValue());
    const auto bright = shown();
    applyStep(menu.bottomSlider().minimumValue());
    const auto dark = shown();
    ASSERT_NE(bright, dark);
    ASSERT_EQ(storedEdit(), dark);
    recordStoredLandings();
    {
        test::HeldStore held(store);
        ASSERT_TRUE(held.held());
        const struct {
            const char* button;
            const ui::Button& clicked;
            const std::vector<std::uint8_t>& then;
        } clicks[] = {
            {"undo", menu.btnUndo(), bright}, {"redo", menu.btnRedo(), dark}, {"undo", menu.btnUndo(), bright}};
        for (const auto& click : clicks) {
            SCOPED_TRACE(click.button);
            host::test::pushClick(*editor.sdl, WindowedEditor::centre(click.clicked));
            EXPECT_TRUE(editor.sdl->runOnce(0));
            EXPECT_EQ(shown(), click.then) << "the click counted";
            test::settlePictureWrites();  // the step's pictures written, and its row tried
        }
        const int drawn = editor.sdl->framesDrawn();
        editor.settle();
        EXPECT_GT(editor.sdl->framesDrawn(), drawn) << "the window draws while the store is held";
        EXPECT_TRUE(storedLandings().empty()) << "no row is saved while the store is held";
        EXPECT_EQ(storedEdit(), dark);
        held.release();
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return storedEdit() == bright && !storedLandings().empty(); }));
        test::settlePictureWrites();
    }
    const auto landed = storedLandings();
    ASSERT_FALSE(landed.empty());
    for (std::size_t i = 1; i < landed.size(); ++i)
        EXPECT_LT(landingTicket(landed[i - 1]), landingTicket(landed[i])) << "in the order of their steps";
    EXPECT_EQ(storedEdit(), bright);

    test::HeldStore held(store);
    ASSERT_TRUE(held.held());
    applyStep(menu.bottomSlider().maximumValue());
    const auto waiting = shown();
    pushWindowClose();
    EXPECT_TRUE(editor.sdl->runOnce(0)) << "the window stays open";
    editor.settle();
    const auto alert = std::dynamic_pointer_cast<ui::AlertController>(editor.screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->message().find("cannot save " + store.string() + ": another program holds it locked"),
              std::string::npos)
        << alert->message();
    ASSERT_TRUE(editor.screen->unsavedBecause().has_value());
    EXPECT_EQ(storedEdit(), bright);
    held.release();
    EXPECT_TRUE(core::RunLoop::runUntil([&] { return storedEdit() == waiting; })) << "the step waiting is saved";
    editor.sdl.reset();
    while (ui::Application::shared().isIgnoringInteractionEvents())
        ui::Application::shared().endIgnoringInteractionEvents();
}

// Closing the window (or a SIGTERM) while a step's save is on its way, its pictures written to
// their temporary files or being written: the process may end as soon as the window is closed, and
// leaves none of those files in the store's folder.
TEST_F(EditorWindowTest, ClosingWhileAStepIsSavedLeavesNoTemporaryFile) {
    host::test::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    const auto temporaryFiles = [] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(core::Paths::documents()))
            count += entry.path().extension() == ".partial";
        return count;
    };
    const struct {
        const char* name;
        std::function<void()> close;
        bool written;  // the step's pictures are in their temporary files by the close
    } cases[] = {
        {"window closed, the pictures written", pushWindowClose, true},
        {"SIGTERM, the pictures being written", [] { std::raise(SIGTERM); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowedEditor editor;
        if (auto opened = editor.open(); !opened) GTEST_SKIP() << "skipped: " << opened.error();
        test::settlePictureWrites();
        // The step's pictures go to their temporary files only once the window no longer turns,
        // or once it is closing.
        auto& sets = core::DispatchQueue::named(PictureFileWriter::setsQueueLabel);
        std::promise<void> write;
        sets.async([later = write.get_future().share()] { later.wait(); });
        editor.brighten(editor.screen->menuBar->bottomSlider().maximumValue());
        editor.click(WindowedEditor::centre(editor.screen->menuBar->btnDone()));
        const auto shown = test::drawnBytes(editor.screen->canvasView->canvas());
        std::shared_ptr<core::ObserverToken> closing;
        if (c.written) {
            write.set_value();
            sets.sync([] {});
            ASSERT_EQ(temporaryFiles(), 3) << "the step's edited, thumbnail and project pictures wait to go in place";
        } else {
            closing = core::NotificationCenter::defaultCenter().addObserver(
                host::windowWillCloseNotification, [&write](const core::Notification&) { write.set_value(); });
        }

        c.close();
        EXPECT_FALSE(editor.sdl->runOnce(0)) << "the window closed";
        sets.sync([] {});  // whatever the close did not wait for has now written its files
        EXPECT_EQ(temporaryFiles(), 0);
        const auto project = activeMakeupProject();
        ASSERT_TRUE(project);
        const auto stored = img::Image::load(project->editedImagePath());
        ASSERT_TRUE(stored) << stored.error();
        EXPECT_EQ(test::pixelBytes(*stored), shown);
        editor.sdl.reset();
        while (ui::Application::shared().isIgnoringInteractionEvents())
            ui::Application::shared().endIgnoringInteractionEvents();
    }
}

namespace {

// How a process ends once a step is applied; run in the child, which ends in it.
struct ProcessEnd {
    const char* name;
    std::function<void(WindowedEditor&, host::test::VirtualDisplay&)> ending;
    std::function<bool(int)> ended;
    // The ending stops the X server, so the child runs on a server of its own.
    host::test::VirtualDisplay::Server server = host::test::VirtualDisplay::Server::anyDisplay;
};

void PrintTo(const ProcessEnd& end, std::ostream* out) { *out << end.name; }

// Turns the window, with something to draw on every turn so that its requests meet the window
// system's answers, until it closes; false when it stays open.
bool turnUntilClosed(WindowedEditor& editor) {
    bool open = true;
    for (int i = 0; i < 600 && open; ++i) {
        editor.screen->view().setNeedsDisplay();
        open = editor.sdl->runOnce(0.01);
    }
    return !open;
}

// The window closes as its close does once the window system says it is gone (or SDL says the
// process is told to end); the process then ends as `pellix edit` does, 0 when the edit was kept.
[[noreturn]] void endAsTheWindowGoes(WindowedEditor& editor) {
    if (!turnUntilClosed(editor)) std::_Exit(4);
    editor.sdl.reset();
    endProcess(editor.screen->unsavedBecause() ? 1 : 0);
}

const ProcessEnd kProcessEnds[] = {
    {"Killed",
     [](WindowedEditor& editor, host::test::VirtualDisplay&) {
         const auto project = activeMakeupProject();
         const auto kept = [&] {
             for (const auto& file : {project->editedImagePath(), project->projectImagePath(), project->thumbImagePath()})
                 if (!std::filesystem::exists(file)) return false;
             return true;
         };
         // The window only turns: nothing closes it or asks for a save.
         core::RunLoop::runUntil(
             [&] {
                 editor.sdl->runOnce(0.01);
                 return kept();
             },
             120);
         std::raise(SIGKILL);
     },
     ::testing::KilledBySignal(SIGKILL)},
    {"WindowDestroyedByAnotherClient",
     [](WindowedEditor& editor, host::test::VirtualDisplay&) {
         if (!host::test::endWindowFromAnotherClient(editor.sdl->windowId(), host::test::WindowEnd::destroyed))
             std::_Exit(3);
         endAsTheWindowGoes(editor);
     },
     ::testing::ExitedWithCode(0)},
    {"DisplayServerEnded",
     [](WindowedEditor& editor, host::test::VirtualDisplay& display) {
         if (!display.endServer()) std::_Exit(3);
         endAsTheWindowGoes(editor);
     },
     ::testing::ExitedWithCode(0), host::test::VirtualDisplay::Server::ownServer},
    {"SigtermDuringAMaskBuild",
     [](WindowedEditor& editor, host::test::VirtualDisplay&) {
         // The first retouch's skin mask waits on the mask queue, held until the process's static
         // objects go, so the build is still under way when the process ends.
         static test::HeldQueue build(FaceData::maskProcessingQueue());
         // Stands for the libraries' objects of static storage (OpenCV's thread-local storage among
         // them): a process that destroys them under the build aborts, as the build meets them destroyed.
         struct UsedByTheBuild {
             ~UsedByTheBuild() { std::abort(); }
         };
         static UsedByTheBuild libraries;
         host::test::pushClick(*editor.sdl, tabCentre(*editor.screen, FeatureIndex::Face));
         editor.sdl->runOnce(0);
         host::test::pushClick(*editor.sdl, toolCentre(*editor.screen->menuBar->faceToolCollection(), Tool::Retouch));
         editor.sdl->runOnce(0);
         editor.clock.clock().advance(MakeupEditingViewController::retouchDelaySeconds);
         editor.sdl->runOnce(0);
         // The retouch holds the touches until its mask comes.
         if (!ui::Application::shared().isIgnoringInteractionEvents()) std::_Exit(6);
         std::raise(SIGTERM);
         endAsTheWindowGoes(editor);
     },
     ::testing::ExitedWithCode(0)},
};

class AppliedStepTest : public EditorWindowTest, public ::testing::WithParamInterface<ProcessEnd> {};

}  // namespace

// An applied step is in the project within moments of its ✓, without the window closing: a
// process killed afterwards (kill -9), whose window another client destroys (xdotool
// windowclose, which ends the app as its close does), whose X server ends, or which is told to end
// (SIGTERM) while a tool's mask is being built, leaves the project with the edit; all but the
// first end with status 0.
TEST_P(AppliedStepTest, IsKeptWhateverEndsTheProcessAfterIt) {
    host::test::VirtualDisplay display(GetParam().server);
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    {
        test::SharedRoot shared;
        test::reopenStore();
        EXPECT_EXIT(
            {
                SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
                WindowedEditor editor;
                if (!editor.open()) std::_Exit(2);
                test::settlePictureWrites();  // the new project's original and row
                editor.brighten(editor.screen->menuBar->bottomSlider().maximumValue());
                editor.click(WindowedEditor::centre(editor.screen->menuBar->btnDone()));
                if (editor.screen->menuBar->activeTool() != Tool::None) std::_Exit(5);
                GetParam().ending(editor, display);
            },
            GetParam().ended, "");

        test::reopenStore();
        const auto listed = ProjectManager::shared().allProjets();
        ASSERT_TRUE(listed.ok()) << listed.error();
        ASSERT_EQ(listed.value().size(), 1u);
        const auto project = std::dynamic_pointer_cast<MakeupProject>(listed.value().front());
        ASSERT_TRUE(project);
        const auto original = project->originalImage(), edited = project->editedImage();
        ASSERT_TRUE(original && edited) << "the project kept only its original";
        EXPECT_NE(test::pixelBytes(edited), test::pixelBytes(original)) << "the edit is kept";
        EXPECT_NE(project->thumbImage(), nullptr);
        EXPECT_NE(project->projectImage(), nullptr);
        ProjectManager::shared().setProjects({});
    }
    core::Paths::overrideRoot(root.path());
}

INSTANTIATE_TEST_SUITE_P(ProcessEnds, AppliedStepTest, ::testing::ValuesIn(kProcessEnds),
                         [](const ::testing::TestParamInfo<ProcessEnd>& info) { return std::string(info.param.name); });

// Closing the window writes the project's pictures once, whoever closes it: the user, or another
// client that destroys it (xdotool windowclose), which the server first unmaps and SDL reports as
// minimised: no trip to the background, with a save of its own, before the close's.
TEST_F(EditorWindowTest, ClosingTheWindowWritesTheProjectOnce) {
    host::test::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        std::function<bool(WindowedEditor&)> close;
    } closes[] = {
        {"closed by the user",
         [](WindowedEditor&) {
             SDL_Event close{};
             close.type = SDL_WINDOWEVENT;
             close.window.event = SDL_WINDOWEVENT_CLOSE;
             return SDL_PushEvent(&close) == 1;
         }},
        {"destroyed by another client",
         [](WindowedEditor& editor) {
             return host::test::endWindowFromAnotherClient(editor.sdl->windowId(), host::test::WindowEnd::destroyed);
         }},
    };
    for (const auto& c : closes) {
        SCOPED_TRACE(c.name);
        // The child's status is how many times the close put the edited picture in place.
        EXPECT_EXIT(
            {
                SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
                WindowedEditor editor;
                if (!editor.open()) std::_Exit(20);
                test::settlePictureWrites();  // the new project's original and row
                const auto project = activeMakeupProject();
                if (!project) std::_Exit(21);
                int written = 0;
                PictureFileWriter::shared().onEachStepOfPuttingASetInPlace(
                    [&](const std::filesystem::path& file) { written += file == project->editedImagePath(); });
                if (!c.close(editor)) std::_Exit(22);
                if (!turnUntilClosed(editor)) std::_Exit(23);
                test::settlePictureWrites();
                std::_Exit(written);
            },
            ::testing::ExitedWithCode(1), "");
    }
}

#ifdef PELLIX_APP_PROGRAM
// `pellix edit` whose project cannot be saved as its window closes (SIGTERM here) says why and
// ends with status 1: a script or a session manager can tell the edit was not kept. A store another
// program holds is not waited for at the close either. Events still waiting for another program's
// lock on the analytics file are not waited for, and the end says how many were not written.
TEST_F(EditorWindowTest, EditEndsWithStatusOneAndTheReasonWhenTheProjectCannotBeSaved) {
    host::test::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    const auto photo = core::Bundle::path("sample-portrait.png");
    ASSERT_TRUE(photo);
    const std::filesystem::path user = root.path() / "program", documents = user / "data" / "pellix";
    const std::filesystem::path store = documents / "CoreDataModels.sqlite", events = documents / "analytics.jsonl";
    struct Case {
        const char* name;
        // Done once the project has its original: what stands in the way until the program ends.
        std::function<std::shared_ptr<void>(const std::filesystem::path& edited)> hinder;
        int status;
        std::function<std::string(const std::filesystem::path& edited)> said;  // on standard error
    };
    const Case cases[] = {
        {"the edited picture's place taken by a folder, which no save can replace",
         [](const std::filesystem::path& edited) {
             std::filesystem::create_directories(edited / "taken");
             return nullptr;
         },
         1,
         [](const std::filesystem::path& edited) {
             return "pellix: could not save the project: cannot keep " + edited.string() + ": ";
         }},
        {"the store held by another program",
         [&](const std::filesystem::path&) {
             auto held = std::make_shared<test::HeldStore>(store);
             if (!held->held()) ADD_FAILURE() << "the store could not be held";
             return held;
         },
         1,
         [&](const std::filesystem::path&) {
             return "pellix: could not save the project: cannot save " + store.string() +
                    ": another program holds it locked";
         }},
        {"the analytics file held by another program since the start",
         [](const std::filesystem::path&) { return nullptr; }, 0,
         [&](const std::filesystem::path&) {
             return " events were not written: another program holds " + events.string() + " locked";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(user);
        std::filesystem::create_directories(documents);
        const std::filesystem::path said = root.path() / "said.txt";
        const std::vector<std::string> environment = test::ownFoldersEnvironment(user);
        std::ofstream{events};
        std::optional<test::HeldFileLock> eventsHeld;
        if (c.status == 0) eventsHeld.emplace(events);
        const auto started = test::startProgram({PELLIX_APP_PROGRAM, "edit", photo->string()}, environment,
                                                root.path() / "printed.txt", said);
        ASSERT_TRUE(started) << started.error();
        const pid_t pid = *started;

        std::filesystem::path original;
        core::RunLoop::runUntil(
            [&] {
                std::error_code ec;
                for (std::filesystem::directory_iterator it(documents, ec), end; !ec && it != end; it.increment(ec))
                    if (it->path().filename().string().ends_with("_original.png")) original = it->path();
                return !original.empty();
            },
            120);
        const auto saidSoFar = [&] { return core::readTextFile(said).value_or(""); };
        ASSERT_FALSE(original.empty()) << saidSoFar();
        std::string name = original.filename().string();
        const std::filesystem::path edited = documents / name.replace(name.size() - 12, 8, "edited");
        const auto hindrance = c.hinder(edited);
        ::kill(pid, SIGTERM);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const std::string text = saidSoFar();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": " << text;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << text;
        EXPECT_NE(text.find(c.said(edited)), std::string::npos) << text;
        if (eventsHeld) {
            EXPECT_FALSE(eventsHeld->releasedByFailsafe()) << "the end waited for the lock";
        }
    }
}
#endif

// The wheel zooms the canvas about the pointer, as desktop photo editors do; Fit fits it again.
TEST_F(EditorWindowTest, TheWheelZoomsAboutThePointerAndFitFitsAgain) {
    host::test::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    WindowedEditor editor;
    if (auto opened = editor.open(); !opened) GTEST_SKIP() << "skipped: " << opened.error();
    ui::ScrollView& scroll = *editor.container().scrollView;
    const double fitted = scroll.zoomScale();
    const core::Rect2D canvas = scroll.convertRectTo(scroll.bounds(), nullptr);
    const core::Point2D pointer{canvas.midX() + 40, canvas.midY() - 30};
    const core::Point2D underPointer = editor.pictureAt(pointer);
    // Enough notches for the picture to overflow the canvas both ways, so that nothing centres it.
    for (int notch = 0; notch < 8; ++notch) host::test::pushWheel(*editor.sdl, pointer, 1);
    editor.settle();
    EXPECT_NEAR(scroll.zoomScale() / fitted, std::pow(1.1, 8), 0.02) << "eight notches of 1.1";
    ASSERT_GT(scroll.contentSize().height, scroll.bounds().height());
    const core::Point2D stillUnder = editor.pictureAt(pointer);
    EXPECT_NEAR(stillUnder.x, underPointer.x, 2 / scroll.zoomScale());
    EXPECT_NEAR(stillUnder.y, underPointer.y, 2 / scroll.zoomScale());
    for (int notch = 0; notch < 2; ++notch) host::test::pushWheel(*editor.sdl, pointer, -1);
    editor.settle();
    EXPECT_NEAR(scroll.zoomScale() / fitted, std::pow(1.1, 6), 0.02) << "back two notches";
    ASSERT_FALSE(editor.screen->menuBar->btnFit().isHidden());
    host::test::pushClick(*editor.sdl, editor.screen->menuBar->btnFit().convertPointTo(
                                           {editor.screen->menuBar->btnFit().bounds().midX(),
                                            editor.screen->menuBar->btnFit().bounds().midY()},
                                           nullptr));
    editor.settle();
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), fitted);
}

namespace {

// The mean distance of the accessory's corners from their centre, and the direction of its first
// corner from that centre (radians), in the picture's units.
std::pair<double, double> sizeAndTurn(const accessories::AccessoriesView& sticker) {
    const auto& at = sticker.controlLocation;
    const double cx = (at[0] + at[2] + at[4] + at[6]) / 4, cy = (at[1] + at[3] + at[5] + at[7]) / 4;
    double size = 0;
    for (int corner = 0; corner < 4; ++corner) size += std::hypot(at[2 * corner] - cx, at[2 * corner + 1] - cy) / 4;
    return {size, std::atan2(at[1] - cy, at[0] - cx)};
}

}  // namespace

// A sticker scales evenly under the wheel and turns under Shift with the wheel, about itself,
// with the mouse alone; the canvas does not zoom meanwhile.
TEST_F(EditorWindowTest, TheWheelScalesTheSelectedStickerAndShiftWithTheWheelTurnsIt) {
    host::test::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    WindowedEditor editor;
    if (auto opened = editor.open(); !opened) GTEST_SKIP() << "skipped: " << opened.error();
    host::test::pushClick(*editor.sdl, tabCentre(*editor.screen, FeatureIndex::Accessories));
    editor.settle();
    if (editor.screen->presentedViewController()) editor.screen->dismiss(false);  // the artwork browser
    cv::Mat heart(200, 200, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    cv::circle(heart, {100, 100}, 90, cv::Scalar(60, 40, 220, 255), cv::FILLED);
    editor.screen->selectedArtworkWithImage(img::Image::make(img::Bitmap(heart)));
    editor.settle();
    const auto layer =
        std::dynamic_pointer_cast<accessories::AccessoriesContainerView>(editor.container().accessoriesContainerView());
    ASSERT_TRUE(layer && layer->accessoriesView) << "the sticker is placed and selected";
    const accessories::AccessoriesView& sticker = *layer->accessoriesView;
    ui::ScrollView& scroll = *editor.container().scrollView;
    const double zoom = scroll.zoomScale();
    const auto [size, turn] = sizeAndTurn(sticker);
    const core::Point2D centre =
        sticker.convertPointTo({sticker.centerRectangle.x, sticker.centerRectangle.y}, nullptr);

    for (int notch = 0; notch < 3; ++notch) host::test::pushWheel(*editor.sdl, centre, 1);
    editor.settle();
    const auto [grown, sameTurn] = sizeAndTurn(sticker);
    EXPECT_NEAR(grown / size, std::pow(1.1, 3), 0.03) << "three notches of 1.1";
    EXPECT_NEAR(sameTurn, turn, 1e-3) << "scaled evenly, not turned";
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), zoom) << "the canvas stays as it was";

    for (int notch = 0; notch < 3; ++notch) host::test::pushWheel(*editor.sdl, centre, 1, true);
    editor.settle();  // Shift is read as each notch is handled
    SDL_SetModState(KMOD_NONE);
    const auto [sameSize, turned] = sizeAndTurn(sticker);
    EXPECT_NEAR(sameSize, grown, 0.5);
    EXPECT_NEAR(std::remainder(turned - turn, 2 * std::numbers::pi), 3 * 5 * std::numbers::pi / 180, 1e-2)
        << "three notches of 5 degrees";
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), zoom);
}

// Ctrl+Z undoes and Ctrl+Shift+Z and Ctrl+Y redo a tool applied by clicks, as the menu's undo and
// redo buttons do; Escape cancels an open tool as its cancel button does.
TEST_F(EditorWindowTest, TheUndoKeysUndoAndRedoAsTheButtonsDoAndEscapeCancelsTheOpenTool) {
    host::test::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    WindowedEditor editor;
    if (auto opened = editor.open(); !opened) GTEST_SKIP() << "skipped: " << opened.error();
    MenuBar& menu = *editor.screen->menuBar;
    const auto key = [&](SDL_Keycode pressed, Uint16 modifiers) {
        host::test::pushKey(*editor.sdl, pressed, false, modifiers);
        editor.settle();
    };
    MetalCanvasView& canvas = editor.container().canvas();
    const auto original = test::drawnBytes(canvas);
    editor.brighten(menu.bottomSlider().maximumValue());
    editor.click(WindowedEditor::centre(menu.btnDone()));
    const auto brightened = test::drawnBytes(canvas);
    ASSERT_NE(brightened, original) << "the brightness shows";
    ASSERT_EQ(menu.activeTool(), Tool::None);

    struct Step {
        const char* keys;
        SDL_Keycode key;
        Uint16 modifiers;
        bool showsEdit;
    } steps[] = {
        {"Ctrl+Z", SDLK_z, KMOD_LCTRL, false},
        {"Ctrl+Z with nothing left to undo", SDLK_z, KMOD_LCTRL, false},
        {"Ctrl+Shift+Z", SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, true},
        {"Ctrl+Y with nothing left to redo", SDLK_y, KMOD_RCTRL, true},
        {"Ctrl+Z again", SDLK_z, KMOD_RCTRL, false},
        {"Ctrl+Y", SDLK_y, KMOD_LCTRL, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys);
        key(step.key, step.modifiers);
        EXPECT_EQ(test::drawnBytes(canvas), step.showsEdit ? brightened : original);
        EXPECT_EQ(menu.btnUndo().isEnabled(), step.showsEdit);
        EXPECT_EQ(menu.btnRedo().isEnabled(), !step.showsEdit);
    }

    // The tool opened again and its slider moved: Escape leaves it as its cancel button does.
    editor.brighten(menu.bottomSlider().minimumValue());
    ASSERT_NE(menu.activeTool(), Tool::None) << "the tool is open";
    ASSERT_TRUE(menu.activeToolItem());
    ASSERT_NEAR(menu.activeToolItem()->tunes.front()->value, -0.5, 1e-3) << "at its darkest";
    key(SDLK_ESCAPE, KMOD_NONE);
    EXPECT_EQ(menu.activeTool(), Tool::None) << "the tool is closed";
    EXPECT_EQ(test::drawnBytes(canvas), brightened) << "its change is dropped";
    EXPECT_EQ(editor.screen->navigationController()->topViewController(), editor.screen.get()) << "the editor stays";
}

// The window shows the progress indicator at once, before the faces are found, instead of
// staying black; the editing screen follows and the indicator goes.
TEST_F(EditorWindowTest, TheWindowShowsProgressAtOnceWhileTheFacesAreFound) {
    host::test::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    WindowedEditor editor;
    auto opened = editor.sdl->open("Pellix editor test");
    if (!opened) GTEST_SKIP() << "skipped: " << opened.error();
    editor.sdl->setCapturesFrames(true);
    bool progressShown = false, screenYet = true;
    img::Bitmap early;
    auto screen = EditorWindow::open(editor.sdl->window(), samplePortrait(), [&] {
        editor.sdl->runOnce(0);
        progressShown = LoadingHud::sharedEXT()->isShown();
        const auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(editor.sdl->window().rootViewController());
        screenYet = !navigation || !navigation->viewControllers().empty();
        early = img::Bitmap(editor.sdl->capturedFrame().mat().clone());
    });
    ASSERT_TRUE(screen) << screen.error();
    EXPECT_TRUE(progressShown);
    EXPECT_FALSE(screenYet) << "drawn before the faces are found and the screen is made";
    ASSERT_FALSE(early.empty()) << "a frame was drawn at once";
    img::Image::make(early)->writePNG(test::outputPath("sdl-editor-opening.png"));
    EXPECT_GT(cv::mean(early.mat())[1], 100) << "not a black window";
    editor.screen = *screen;
    editor.settle();
    EXPECT_FALSE(LoadingHud::sharedEXT()->isShown());
}

// A new user in the window asks three tools for their tutorial: each "?" opens the list on the
// tool's card, whose video downloads and plays. The windows are kept as pictures.
TEST_F(EditorWindowTest, TheQuestionMarkOfAToolOpensItsTutorialAndTheVideoPlays) {
    host::test::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    core::ScopedManualClock clock;
    test::TutorialContent content;
    const auto portrait = samplePortrait();
    ASSERT_TRUE(portrait);
    auto sdl = std::make_unique<host::SdlHost>(ui::DeviceProfile::phone());
    auto opened = sdl->open("Pellix tutorial test");
    if (!opened) GTEST_SKIP() << "skipped: " << opened.error();
    sdl->setCapturesFrames(true);
    auto screen = EditorWindow::open(sdl->window(), portrait);
    ASSERT_TRUE(screen) << screen.error();
    // Steps the manual clock a frame at a time until the condition holds; downloads run on
    // threads of their own, so each step also gives them a moment. Bounded by real time, not by a
    // number of steps, which a busy machine may need many more of while a video downloads.
    const auto runUntil = [&](const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < limit) {
            clock.clock().advance(1.0 / 60);
            sdl->runOnce(0);
            if (done()) return true;
            core::RunLoop::runUntil([] { return false; }, 0.002);
        }
        return false;
    };
    const auto rested = [&] { return !host::frameNeeded(); };
    ASSERT_TRUE(runUntil(rested));
    const struct {
        FeatureIndex feature;
        Tool tool;
        int row;
        const char* picture;
    } asked[] = {{FeatureIndex::Glimora, Tool::Tavro_Lip, 8, "sdl-tutorial-lips.png"},
                 {FeatureIndex::Glimora, Tool::Tavro_Eye, 6, "sdl-tutorial-eyes.png"},
                 {FeatureIndex::Adjust, Tool::LensBlur, 9, "sdl-tutorial-lens-blur.png"}};
    for (const auto& a : asked) {
        SCOPED_TRACE(a.picture);
        MakeupEditingViewController& editor = **screen;
        if (editor.menuBar->selectedFeature() != std::optional<FeatureIndex>(a.feature)) {
            host::test::pushClick(*sdl, tabCentre(editor, a.feature));
            ASSERT_TRUE(runUntil(rested));
        }
        auto& strip = a.feature == FeatureIndex::Adjust ? *editor.menuBar->adjustToolCollection()
                                                         : *editor.menuBar->glimoraToolCollection();
        host::test::pushClick(*sdl, toolCentre(strip, a.tool));
        ASSERT_TRUE(runUntil(rested));
        const auto& question = editor.menuBar->btnTutorial();
        host::test::pushClick(*sdl, question.convertPointTo({question.bounds().midX(), question.bounds().midY()}, nullptr));
        ASSERT_TRUE(runUntil([&] { return editor.view().window() && sdl->window().rootViewController()->presentedViewController(); }));
        auto list = std::dynamic_pointer_cast<VQTutorialViewController>(sdl->window().rootViewController()->presentedViewController());
        ASSERT_TRUE(list);
        std::shared_ptr<VQTutorialColViewCell> card;
        ASSERT_TRUE(runUntil([&] {
            card = std::static_pointer_cast<VQTutorialColViewCell>(list->colViewTutorial->cellForItem({0, a.row}));
            return card && card->playerView->isPlayerActive;
        }));
        EXPECT_EQ(list->colViewTutorial->centredRow(), a.row);
        for (int i = 0; i < 30; ++i) runUntil([] { return true; });  // half a second of the clip
        EXPECT_GE(card->playerView->playerLayer().displayedFrame(), 1);
        img::Image::make(img::Bitmap(sdl->capturedFrame().mat().clone()))->writePNG(test::outputPath(a.picture));
        host::test::pushClick(*sdl, list->btnCross->convertPointTo({list->btnCross->bounds().midX(), list->btnCross->bounds().midY()}, nullptr));
        ASSERT_TRUE(runUntil([&] { return !sdl->window().rootViewController()->presentedViewController(); }));
        host::test::pushClick(*sdl, editor.menuBar->btnCancel().convertPointTo(
                                        {editor.menuBar->btnCancel().bounds().midX(), editor.menuBar->btnCancel().bounds().midY()}, nullptr));
        ASSERT_TRUE(runUntil(rested));
    }
    // Then the accessories: the first browser comes with that tool's tutorial in one card over it,
    // which plays, and which the user closes.
    MakeupEditingViewController& editor = **screen;
    host::test::pushClick(*sdl, tabCentre(editor, FeatureIndex::Accessories));
    std::shared_ptr<SingleTutorialViewController> single;
    ASSERT_TRUE(runUntil([&] {
        const auto browser = editor.presentedViewController();
        single = browser ? std::dynamic_pointer_cast<SingleTutorialViewController>(browser->presentedViewController()) : nullptr;
        return single && single->playerView->isPlayerActive;
    }));
    EXPECT_EQ(single->type, std::optional<std::string>("Accessories"));
    for (int i = 0; i < 30; ++i) runUntil([] { return true; });  // half a second of the clip
    EXPECT_GE(single->playerView->playerLayer().displayedFrame(), 1);
    img::Image::make(img::Bitmap(sdl->capturedFrame().mat().clone()))->writePNG(test::outputPath("sdl-tutorial-accessories.png"));
    host::test::pushClick(*sdl, single->btnClose->convertPointTo({single->btnClose->bounds().midX(), single->btnClose->bounds().midY()}, nullptr));
    ASSERT_TRUE(runUntil([&] { return !single->presentingViewController(); }));
}

// `pellix edit` alone, without the app's start: "?" opens the tutorial list, since the editor's
// window registers the screens it reaches. A screen that cannot be found after all is an alert over
// the editor, with the project saved first, and the program goes on.
TEST_F(EditorWindowTest, TheQuestionMarkFromTheEditorAloneOpensTheListOrSaysTheScreenIsMissing) {
    host::test::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    test::TutorialContent content;
    AppStoryboard::unregisterAll();  // nothing registered but what the editor's window does
    WindowedEditor editor;
    editor.sdl->setCapturesFrames(true);
    if (auto opened = editor.open(); !opened) GTEST_SKIP() << "skipped: " << opened.error();
    MakeupEditingViewController& screen = *editor.screen;
    // A frame at a time: the list's video keeps asking for frames.
    const auto runUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 600; ++i) {
            editor.clock.clock().advance(1.0 / 60);
            editor.sdl->runOnce(0);
            if (done()) return true;
        }
        return false;
    };
    const auto clickOn = [&](const ui::View& view) {
        host::test::pushClick(*editor.sdl, view.convertPointTo({view.bounds().midX(), view.bounds().midY()}, nullptr));
    };
    const auto writeFrame = [&](const std::string& name) {
        const auto written = img::Image::make(img::Bitmap(editor.sdl->capturedFrame().mat().clone()))->writePNG(test::outputPath(name));
        EXPECT_TRUE(written) << written.error();
    };
    host::test::pushClick(*editor.sdl, toolCentre(*screen.menuBar->faceToolCollection(), Tool::Smooth));
    editor.settle();
    const auto& question = screen.menuBar->btnTutorial();
    ASSERT_TRUE(question.isEnabled());

    clickOn(question);
    ASSERT_TRUE(runUntil([&] { return screen.presentedViewController() != nullptr; }));
    writeFrame("sdl-editor-tutorial-alone.png");
    const auto list = std::dynamic_pointer_cast<VQTutorialViewController>(screen.presentedViewController());
    ASSERT_TRUE(list) << "the tutorial list";
    EXPECT_EQ(list->type, std::optional<std::string>("Smooth"));
    clickOn(*list->btnCross);
    ASSERT_TRUE(runUntil([&] { return !screen.presentedViewController(); }));

    // Then the screen is missing: an alert, the project saved before it.
    AppStoryboard::unregisterAll();
    const auto project = activeMakeupProject();
    ASSERT_TRUE(project);
    clickOn(question);
    ASSERT_TRUE(runUntil([&] { return screen.presentedViewController() != nullptr; }));
    writeFrame("sdl-editor-screen-missing.png");
    const auto alert = std::dynamic_pointer_cast<ui::AlertController>(screen.presentedViewController());
    ASSERT_TRUE(alert) << "an alert says the screen is missing";
    EXPECT_EQ(alert->alertTitle(), "Could Not Open");
    auto stored = img::Image::load(project->editedImagePath());
    ASSERT_TRUE(stored) << "the project is saved before the alert: " << stored.error();
    EXPECT_EQ(test::pixelBytes(*stored), test::pixelBytes(editor.container().compareImageRef));
    EXPECT_TRUE(editor.sdl->runOnce(0)) << "the window is still open";
    const ui::Button* ok = alert->buttonForAction(0);
    ASSERT_TRUE(ok);
    clickOn(*ok);
    EXPECT_TRUE(runUntil([&] { return !screen.presentedViewController(); })) << "OK closes the alert";
    AppDelegate::registerStoryboards();
}

// With a brush tool open, the wheel still zooms the canvas about the pointer, as outside tools, and
// paints nothing; the tool's strokes go on working after it.
TEST_F(EditorWindowTest, TheWheelZoomsWhileABrushToolIsOpenAndPaintsNothing) {
    host::test::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    WindowedEditor editor;
    editor.sdl->setCapturesFrames(true);
    if (auto opened = editor.open(); !opened) GTEST_SKIP() << "skipped: " << opened.error();
    MakeupEditingViewController& screen = *editor.screen;
    ui::ScrollView& scroll = *editor.container().scrollView;
    const double fitted = scroll.zoomScale();
    const core::Rect2D canvas = scroll.convertRectTo(scroll.bounds(), nullptr);
    const core::Point2D pointer{canvas.midX() + 30, canvas.midY() - 20};
    host::test::pushClick(*editor.sdl, toolCentre(*screen.menuBar->faceToolCollection(), Tool::Smooth));
    editor.settle();
    ASSERT_EQ(screen.menuBar->activeTool(), Tool::Smooth);
    const core::Point2D underPointer = editor.pictureAt(pointer);
    // Enough notches for the picture to overflow the canvas both ways, so that nothing centres it.
    for (int notch = 0; notch < 8; ++notch) host::test::pushWheel(*editor.sdl, pointer, 1);
    editor.settle();
    EXPECT_NEAR(scroll.zoomScale() / fitted, std::pow(1.1, 8), 0.02) << "eight notches of 1.1";
    const core::Point2D stillUnder = editor.pictureAt(pointer);
    EXPECT_NEAR(stillUnder.x, underPointer.x, 2 / scroll.zoomScale());
    EXPECT_NEAR(stillUnder.y, underPointer.y, 2 / scroll.zoomScale());
    EXPECT_FALSE(editor.container().hasChanges()) << "the fingers of the wheel paint nothing";
    img::Image::make(img::Bitmap(editor.sdl->capturedFrame().mat().clone()))
        ->writePNG(test::outputPath("sdl-editor-wheel-smooth.png"));
    // A stroke still paints.
    host::test::pushMouse(*editor.sdl, SDL_MOUSEBUTTONDOWN, pointer);
    for (int step = 1; step <= 6; ++step) host::test::pushMouse(*editor.sdl, SDL_MOUSEMOTION, {pointer.x + 8 * step, pointer.y});
    host::test::pushMouse(*editor.sdl, SDL_MOUSEBUTTONUP, {pointer.x + 48, pointer.y});
    editor.settle();
    EXPECT_TRUE(editor.container().hasChanges()) << "a stroke after the wheel paints";
}
