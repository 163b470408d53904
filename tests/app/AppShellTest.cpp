// The app as its users meet it: start-up, the home screen, the road through the picker into the
// editor and back, and deleting a project.
#include "tests/app/AppShellFixture.hpp"

#include <algorithm>
#include <atomic>
#include <fstream>

#include "app/AppStoreReview.hpp"
#include "app/SettingsTableView.hpp"
#include "app/SettingsViewController.hpp"
#include "app/VQTutorialViewController.hpp"
#include "app/ZVRUserDefaults.hpp"
#include "foundation/AppInfo.hpp"
#include "panels/ZVRArtWorkViewController.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/net/ZVRInternetConnection.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/NavigationController.hpp"
#include "projects/Project.hpp"
#include "tests/editor/EditorTestSupport.hpp"

namespace pellix {
namespace {
namespace fs = std::filesystem;
using test::AppShellFixture;

// The grid slot of the home screen, recording what the screen asks of it.
struct RecordingGrid : ProjectGridSlot {
    // Only the index goes into the log; the project and its picture are ignored, so a test on this
    // slot says nothing about what the cell would draw.
    void insertProject(const std::shared_ptr<Project>&, const img::ImagePtr&, std::size_t index) override {
        calls.push_back("insert " + std::to_string(index));
    }
    void deleteItemAtIndex(std::size_t index) override { calls.push_back("delete " + std::to_string(index)); }
    void reloadAtIndex(std::size_t index) override { calls.push_back("reload " + std::to_string(index)); }
    // One callback serves both directions, so the flag picks the word: true at index 0 logs "hide
    // 0", false logs "show 0".
    void hideCell(bool hidden, std::size_t index) override {
        calls.push_back((hidden ? "hide " : "show ") + std::to_string(index));
    }
    // Questions are answered with empty geometry and leave no entry, so the expected lists hold
    // only what the screen told the grid to do.
    core::Rect2D rectForItemAtIndex(std::size_t) override { return {}; }
    TransitioningProperty transitionEndAtIndex(std::size_t) override { return {}; }
    void registerRechabilityNotification() override { calls.push_back("observe reachability"); }
    void loadNativeAd() override { calls.push_back("load native ad"); }
    std::vector<std::string> calls;
};

// Stands in for the home screen's list. Its calls and those of its grid go into separate logs, so
// the order between a panel call and a grid call cannot be read from them. The video and
// visibility requests are accepted without an entry.
struct RecordingLanding : LandingListSlot {
    std::shared_ptr<ui::View> view() override { return view_; }
    void showMyProjectsPanel() override { calls.push_back("show projects"); }
    void hideMyProjectsPanel() override { calls.push_back("hide projects"); }
    void playVideo() override {}
    void stopVideo() override {}
    void makeProjectCVVisible() override {}
    std::shared_ptr<ProjectGridSlot> getProjectsCV() override { return grid; }
    std::shared_ptr<ui::View> view_ = std::make_shared<ui::View>();
    std::shared_ptr<RecordingGrid> grid = std::make_shared<RecordingGrid>();
    std::vector<std::string> calls;
};

class AppShell : public AppShellFixture {};

TEST_F(AppShell, AfterLaunchTheHomeScreenStandsOnTheInitialScreen) {
    launch();
    EXPECT_EQ(stackKinds(), (std::vector<std::string>{"initial", "home"}));
    EXPECT_EQ(navigation()->topViewController(), home().get());
    // The list is compared whole, so a second Screen event during the launch fails the test just
    // as a missing one does.
    EXPECT_EQ(test::eventsNamed("Screen"), (std::vector<nlohmann::json>{{{"name", "home"}}}));
    ASSERT_TRUE(host->writePNG(test::outputPath("app-home.png")));
}

// The cases are successive launches over the same stored settings, so their order matters: the
// count carries on from 1 to 4. With no options the source is "direct_open", with the URL key
// alone it is "Protocol_Handler", and with another key beside the URL it is that key's own name.
TEST_F(AppShell, EachLaunchIsCountedAndTaggedWithWhereItCameFrom) {
    struct Case {
        LaunchOptions options;
        std::string source;
    } cases[] = {
        {{}, "direct_open"},
        {{}, "direct_open"},
        {{{launchOptionsURLKey, "pellix://unknown"}}, "Protocol_Handler"},
        {{{"SomeOtherKey", "x"}, {launchOptionsURLKey, "pellix://unknown"}}, "SomeOtherKey"},
    };
    // The search-ads attribution client answers on its own serial queue: what was asked before a
    // mark put there has answered once the mark runs.
    const auto attributionAnswered = [] {
        std::atomic<bool> marked = false;
        core::DispatchQueue::named("pellix.searchads").async([&] { marked = true; });
        return core::RunLoop::runUntil([&] { return marked.load(); }, 30);
    };
    int number = 0;
    for (const auto& c : cases) {
        // Made anew for each launch and before it starts, so the message of launch 1 cannot be
        // taken for one of launch 2.
        core::ConsoleCapture console;
        launch(c.options);
        ++number;
        // Only the installation's first launch asks for the attribution (this platform's client
        // answers that it has none, which the request says).
        ASSERT_TRUE(attributionAnswered());
        // Checks both ways: the message has to appear at launch 1 and has to be absent at launches
        // 2 to 4.
        EXPECT_EQ(console.contains("search-ads attribution is unavailable"), number == 1) << "launch " << number;
        EXPECT_EQ(ZVRUserDefaults::integerForKey(AppDelegate::launchCountKey), number);
        // Recorded events pile up over the loop, so after launch 3 there are three of them and the
        // last one belongs to this launch.
        const auto launches = test::eventsNamed("App_launched");
        ASSERT_EQ(launches.size(), static_cast<std::size_t>(number));
        EXPECT_EQ(launches.back(), (nlohmann::json{{"launch_no", std::to_string(number)}, {"source", c.source}}));
        EXPECT_EQ(stackKinds(), (std::vector<std::string>{"initial", "home"}));
    }
}

// A count the settings file holds beyond the integers (as a hand-edited or damaged file may):
// the launch is counted at the largest integer, never past it.
TEST_F(AppShell, ALaunchCountAtOrBeyondTheLargestIntegerStaysAtIt) {
    const std::string largest = std::to_string(std::numeric_limits<long long>::max());
    // The two values reach the limit differently: 1e300 does not fit a long long at all, while the
    // largest long long, 9223372036854775807, fits but would overflow when one is added.
    for (const nlohmann::json& stored : {nlohmann::json(1e300), nlohmann::json(std::numeric_limits<long long>::max())}) {
        SCOPED_TRACE(stored.dump());
        // Written as raw JSON, because 1e300 could not be stored through an integer.
        core::UserDefaults::standard().setValue(AppDelegate::launchCountKey, stored);
        // Stops at the launch screen instead of waiting for the home screen, since the count and
        // its event are already there once start() returns.
        start();
        EXPECT_EQ(ZVRUserDefaults::integerForKey(AppDelegate::launchCountKey), std::numeric_limits<long long>::max());
        ASSERT_FALSE(test::eventsNamed("App_launched").empty());
        EXPECT_EQ(test::eventsNamed("App_launched").back()["launch_no"], largest);
    }
}

TEST_F(AppShell, ALaunchLinkOpensWhatItNamesOnTheHomeScreen) {
    // A plus sign in a query stands for a blank, so "Summer+Hats" has to reach the browser as
    // "Summer Hats".
    launch({{launchOptionsURLKey, "pellix://newcontent?category=Summer+Hats"}});
    // stackKinds() calls a screen "other" when it is none of its three known kinds; the cast below
    // tells which one it is.
    ASSERT_EQ(stackKinds(), (std::vector<std::string>{"initial", "home", "other"}));
    auto browser = std::dynamic_pointer_cast<accessories::ZVRArtWorkViewController>(navigation()->viewControllers().back());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->categoryPromo, "Summer Hats");
}

TEST_F(AppShell, TheWhitenTileOpensTheEditorOnANewProjectOfThePickedPhoto) {
    launch();
    openEditorFromWhitenTile();
    EXPECT_EQ(stackKinds(), (std::vector<std::string>{"initial", "home", "editor"}));
    EXPECT_EQ(editor()->selectedPrimaryTool, "Glimora");
    EXPECT_EQ(editor()->selectedSecondaryTool, "WhitenTeeth");
    EXPECT_EQ(editor()->editType, "START_NEW_PROJECT");
    EXPECT_FALSE(LoadingHud::sharedEXT()->isShown());

    const auto screens = test::eventsNamed("Screen");
    // Searched for instead of compared whole, because the home screen's own event from the launch
    // is in the list as well.
    EXPECT_NE(std::find(screens.begin(), screens.end(), nlohmann::json{{"name", "picker"}, {"source", "start_new_project"}}),
              screens.end());
    // The portrait's sides are equal, 512 by 512, which is why its orientation is "square" here
    // and in the Project_started event.
    EXPECT_EQ(test::eventsNamed("Media_selected"),
              (std::vector<nlohmann::json>{{{"media_type", "photo"}, {"orientation", "square"}, {"resolution", "(512,_512)"}}}));
    EXPECT_EQ(test::eventsNamed("Project_started"),
              (std::vector<nlohmann::json>{{{"new", "yes"}, {"orientation", "square"}}}));

    // The project's pictures have to be written before the file is looked for; otherwise the check
    // could run ahead of the write.
    test::settlePictureWrites();
    const auto project = ProjectManager::shared().activeProject();
    ASSERT_TRUE(project);
    EXPECT_TRUE(fs::exists(project->originalImagePath()));
    test::reopenStore();
    auto stored = ProjectManager::shared().allProjets();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 1u) << "the project's row is in the store";
    ASSERT_TRUE(host->writePNG(test::outputPath("app-editor.png")));
}

// What the reachability service tells (an item the editor's strip could not download, no
// connection) shows as an alert over the screen in front: the editor, or a screen over it as the
// artwork browser is.
TEST_F(AppShell, TheReachabilityServicesAlertsShowOverTheScreenInFront) {
    launch();
    openEditorFromWhitenTile();
    ASSERT_EQ(stackKinds().back(), "editor");
    const std::string said = "This item could not be downloaded. No connection to the server. Please try again.";
    net::ZVRInternetConnection::sharedInstance().showAlertMessage(said, 0);
    settle();
    const auto alert = std::dynamic_pointer_cast<ui::AlertController>(editor()->presentedViewController());
    ASSERT_TRUE(alert) << "nothing was shown";
    EXPECT_EQ(alert->message(), said);
    // Takes the first alert away, so that the editor is free to present the next screen.
    editor()->dismiss(false);
    settle();

    // A bare view controller will do: all that counts is that it is presented over the editor.
    const auto over = std::make_shared<ui::ViewController>();
    editor()->present(over, false);
    settle();
    net::ZVRInternetConnection::sharedInstance().showAlertMessage(net::ZVRInternetConnection::noInternetMessage, 0);
    settle();
    // Looked for on the covering screen and not on the editor: the editor is already presenting
    // that screen, so an alert asked of the editor would not be in front.
    const auto inFront = std::dynamic_pointer_cast<ui::AlertController>(over->presentedViewController());
    ASSERT_TRUE(inFront) << "the alert is not over the screen in front";
    EXPECT_EQ(inFront->message(), net::ZVRInternetConnection::noInternetMessage);
}

TEST_F(AppShell, BackFromTheEditorReturnsHomeWithTheProjectsPicturesWritten) {
    launch();
    auto landing = std::make_shared<RecordingLanding>();
    // Set after the launch and before the editor opens, so the log leaves out what the launch
    // asked of the list and begins with the new project's insertion.
    home()->landingCV = landing;
    openEditorFromWhitenTile();
    EXPECT_EQ(landing->grid->calls, (std::vector<std::string>{"insert 0"})) << "the new project's cell comes first";
    // Raised by hand once the editor is open, so finding it false at the end shows that the way
    // back cleared it.
    core::UserDefaults::standard().setValue(AllProjectViewController::promoFlagKey, true);
    editor()->onBackButtonPressed();
    // Two seconds on the manual clock let both the pop and the zoom run out; the closing "show 0"
    // is logged only after the picture has zoomed into the cell.
    settle(2);
    EXPECT_EQ(stackKinds(), (std::vector<std::string>{"initial", "home"}));
    // The cell is refreshed and shown before the pop, then hidden while the picture zooms into it.
    EXPECT_EQ(landing->grid->calls, (std::vector<std::string>{"insert 0", "reload 0", "show 0", "hide 0", "show 0"}));
    EXPECT_FALSE(core::UserDefaults::standard().boolForKey(AllProjectViewController::promoFlagKey));
    test::settlePictureWrites();
    const auto project = ProjectManager::shared().activeProject();
    ASSERT_TRUE(project);
    for (const auto& file : {project->originalImagePath(), project->thumbImagePath(), project->projectImagePath()})
        EXPECT_TRUE(fs::exists(file)) << file;
}

TEST_F(AppShell, TooLittleFreeSpaceShowsTheStorageAlertAndNoPicker) {
    launch();
    // Replaces the fixture's 1 << 40 bytes (1 TiB) for the rest of this test: 10 << 20 is 10485760
    // bytes, or 10 MiB. It comes after the launch, so only the tile meets the full disk.
    test::ScopedFreeSpace full(std::uint64_t{10} << 20);
    home()->openWhitenTeeth();
    settle();
    auto alert = presentedOnHome<ui::AlertController>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "Not enough storage");
    EXPECT_EQ(alert->message(), "You can manage your storage in settings.");
    EXPECT_EQ(test::eventsNamed("Screen"), (std::vector<nlohmann::json>{{{"name", "home"}}})) << "no picker screen was shown";
    auto stored = ProjectManager::shared().allProjets();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->empty());
}

TEST_F(AppShell, TheDeleteSheetRemovesTheProjectsRowFilesAndCell) {
    launch();
    auto landing = std::make_shared<RecordingLanding>();
    home()->landingCV = landing;
    const auto project = projectBackFromTheEditor();
    ASSERT_TRUE(project);
    // The paths are taken while the project still exists, so the checks after the deletion do not
    // depend on what a deleted project answers.
    const std::vector<fs::path> files{project->originalImagePath(), project->thumbImagePath(), project->projectImagePath()};
    // Empties the landing's log only. The grid's log keeps the entries of the trip through the
    // editor, which is why just its last entry is checked further down.
    landing->calls.clear();

    auto sheet = home()->deleteProjectNo(0);
    settle();
    ASSERT_EQ(sheet->actions().size(), 2u);
    EXPECT_EQ(sheet->actions()[1].title, "Delete Project");
    sheet->tapAction(0);  // Cancel keeps everything
    settle();
    ASSERT_EQ(ProjectManager::shared().allProjets()->size(), 1u);

    // The first sheet has been answered, so deleting needs a new one; its action 1 is the "Delete
    // Project" checked above.
    sheet = home()->deleteProjectNo(0);
    settle();
    sheet->tapAction(1);
    settle();
    test::settlePictureWrites();
    EXPECT_TRUE(ProjectManager::shared().allProjets()->empty());
    for (const auto& file : files) EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_EQ(landing->grid->calls.back(), "delete 0");
    EXPECT_EQ(landing->calls, (std::vector<std::string>{"hide projects"})) << "no project left: no My Projects row";
    test::reopenStore();
    EXPECT_TRUE(ProjectManager::shared().allProjets()->empty()) << "the row is gone from the store";
}

TEST_F(AppShell, ReopeningAProjectWhoseOriginalIsMissingSaysSoAndStaysHome) {
    launch();
    const auto project = projectBackFromTheEditor();
    ASSERT_TRUE(project);
    const auto original = project->originalImagePath();
    // A new run: nothing of the project is in memory, and its original picture has gone.
    test::reopenStore();
    ProjectManager::shared().setProjects({});
    fs::remove(original);

    home()->presentNextControllerProjectNumber(0);
    settle();
    EXPECT_EQ(stackKinds(), (std::vector<std::string>{"initial", "home"}));
    auto alert = presentedOnHome<ui::AlertController>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "Could Not Open");
    // A failed opening has to take the loading HUD down as well as show the alert, or the HUD
    // would stay over the home screen.
    EXPECT_FALSE(LoadingHud::sharedEXT()->isShown());
}

TEST_F(AppShell, TheStartNewSheetOffersTheToolsAndACancelledPickStartsNothing) {
    launch();
    auto sheet = home()->btnCreateNewPressed();
    settle();
    std::vector<std::string> titles;
    for (const auto& action : sheet->actions()) titles.push_back(action.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Edit", "Smoothen Skin", "Whiten Teeth", "Apply Accessories",
                                                "Asthetic Filters", "Reshape Faces", "Cancel"}));
    EXPECT_EQ(test::eventsNamed("Clicked").back(),
              (nlohmann::json{{"button_name", "home-start_new"}, {"screen_name", "home"}}));
    // Action 0 is "Edit", the first of the titles compared above.
    sheet->tapAction(0);
    settle();
    auto picker = presentedOnHome<media::ImagePickerController>();
    ASSERT_TRUE(picker);
    picker->cancel();
    settle(2);
    EXPECT_EQ(stackKinds(), (std::vector<std::string>{"initial", "home"}));
    // Cancelling must leave neither a project nor a Project_started event, so a project may be
    // made only once a photo has been picked.
    EXPECT_TRUE(ProjectManager::shared().allProjets()->empty());
    EXPECT_TRUE(test::eventsNamed("Project_started").empty());
}

TEST_F(AppShell, APickedFileThatIsNotAPictureIsRefusedAndStartsNothing) {
    launch();
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the picker reads the folder. The picker does list the file, as pick() finds it by
    // name; it is the content that cannot be decoded.
    std::ofstream(pictures / "broken.jpg") << "not a picture at all";
    home()->openEditPhoto();
    settle();
    const auto picker = presentedOnHome<media::ImagePickerController>();
    ASSERT_TRUE(picker);
    pick("broken.jpg");
    // A function and not a value, because the alert comes some time after the pick: each poll
    // looks again at what the picker is presenting.
    const auto alert = [&] { return std::dynamic_pointer_cast<ui::AlertController>(picker->presentedViewController()); };
    ASSERT_TRUE(settleUntil([&] { return alert() != nullptr; }, 60));
    EXPECT_EQ(alert()->alertTitle(), "The selected image could not be opened.");
    EXPECT_EQ(presentedOnHome<media::ImagePickerController>(), picker) << "the picker stays under the alert";
    EXPECT_EQ(stackKinds(), (std::vector<std::string>{"initial", "home"}));
    EXPECT_TRUE(ProjectManager::shared().allProjets()->empty());
    EXPECT_TRUE(test::eventsNamed("Media_selected").empty());
}

TEST_F(AppShell, AMissingPicturesFolderIsSaidInThePickerWhichStillCancels) {
    launch();
    // Has to come before the picker opens, replacing the folder the fixture made; the fixture's
    // TearDown resets the browsed folder afterwards.
    media::PhotoLibrary::setBrowsedFolder(root.path() / "no such folder");
    home()->openEditPhoto();
    settle();
    auto picker = presentedOnHome<media::ImagePickerController>();
    ASSERT_TRUE(picker);
    // Only the folder's name is looked for, so the wording around it and the path before it may
    // vary.
    EXPECT_NE(picker->message().find("no such folder"), std::string::npos) << picker->message();
    picker->cancel();
    settle(2);
    EXPECT_FALSE(home()->presentedViewController());
    EXPECT_EQ(stackKinds(), (std::vector<std::string>{"initial", "home"}));
}

TEST_F(AppShell, AChosenArtworkIsKeptForTheEditorAndACancelledPickClearsItsFlag) {
    launch();
    // A small plain picture is enough, since the test looks at the file's presence and the flag,
    // never at the pixels.
    home()->selectedArtworkWithImage(test::solidPicture(40, 30, {0, 0, 255}));
    settle();
    const fs::path artwork = core::Paths::documents() / AllProjectViewController::promoFileName;
    EXPECT_TRUE(fs::exists(artwork));
    EXPECT_TRUE(core::UserDefaults::standard().boolForKey(AllProjectViewController::promoFlagKey));
    auto picker = presentedOnHome<media::ImagePickerController>();
    ASSERT_TRUE(picker) << "the artwork opens the picker";
    picker->cancel();
    settle(2);
    EXPECT_FALSE(core::UserDefaults::standard().boolForKey(AllProjectViewController::promoFlagKey));

    // A null picture means that nothing was chosen; the file saved by the first call has to go, or
    // the editor could find an artwork the user did not pick.
    home()->selectedArtworkWithImage(nullptr);
    settle();
    EXPECT_FALSE(fs::exists(artwork)) << "no choice leaves no artwork behind";
    EXPECT_FALSE(home()->presentedViewController()) << "and starts nothing";
}

TEST_F(AppShell, TheMenuIsTaggedAndOpensSettingsWhoseTutorialRowOpensTheTutorials) {
    launch();
    home()->drawerButtonPressed();
    settle();
    EXPECT_EQ(test::eventsNamed("Clicked").back(), (nlohmann::json{{"button_name", "home-menu"}, {"screen_name", "home"}}));
    const auto menu = std::dynamic_pointer_cast<ui::NavigationController>(home()->presentedViewController());
    ASSERT_TRUE(menu) << "the menu opens in a navigation stack of its own";
    // A borrowed pointer: the menu's stack owns the settings screen, so it may be used only while
    // the menu is alive and still holds that screen.
    auto* settings = dynamic_cast<SettingsViewController*>(menu->topViewController());
    ASSERT_TRUE(settings);
    // Calls the row's handler directly; the tap on the row itself is covered by the tutorials
    // title test below.
    settings->didSelectTutorial();
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<VQTutorialViewController>(settings->presentedViewController()))
        << "the tutorial list opens over the settings";
}

// Every label's text in the view and the views it holds.
void collectTexts(const ui::View& view, std::vector<std::string>& texts) {
    if (const auto* label = dynamic_cast<const ui::Label*>(&view)) texts.push_back(label->text());
    // Goes depth first, a view before its subviews, and does not skip hidden views, so text that
    // is not on screen at the moment is collected too.
    for (const auto& subview : view.subviews()) collectTexts(*subview, texts);
}

TEST_F(AppShell, TextTheUserReadsNamesThePellixProduct) {
    launch();
    std::vector<std::string> texts;
    collectTexts(home()->view(), texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Pellix"), texts.end()) << "the home screen's title";
    Rateus::sharedInstance().showRateUsAlertWithCompletion(nullptr, home().get());
    settle();
    const auto rate = presentedOnHome<ui::AlertController>();
    ASSERT_TRUE(rate);
    texts.push_back(rate->alertTitle());
    EXPECT_NE(rate->alertTitle().find("Pellix"), std::string::npos);
    texts.push_back(AppInfo::stringValueForKey(2));  // the display name, in the support mail's subject
    EXPECT_EQ(texts.back(), "Pellix");
    // By now the list holds the home screen's labels, the rating alert's title and the display
    // name, and none of them may contain the other name.
    for (const auto& text : texts) EXPECT_EQ(text.find("Sorvane"), std::string::npos) << text;
}

// Opened from the menu as a user does, the tutorial list shows its large "Tutorials" title whole,
// below its opaque top bar, on this phone with a notch.
TEST_F(AppShell, TheTutorialsTitleStandsWholeBelowTheTopBar) {
    launch();
    host->tap(test::centreInWindow(home()->btnSettings()));
    settle();
    const auto menu = std::dynamic_pointer_cast<ui::NavigationController>(home()->presentedViewController());
    ASSERT_TRUE(menu);
    auto* settings = dynamic_cast<SettingsViewController*>(menu->topViewController());
    ASSERT_TRUE(settings);
    auto& rows = *settings->settingsTableView;
    const core::Rect2D row = rows.rectForRow({0, 0});  // "Tutorial"
    // The row's centre is in the table's own coordinates; converting to a null view gives window
    // coordinates, which is what the host's tap takes.
    host->tap(rows.convertPointTo({row.midX(), row.midY()}, nullptr));
    settle();
    const auto tutorials = std::dynamic_pointer_cast<VQTutorialViewController>(settings->presentedViewController());
    ASSERT_TRUE(tutorials);
    const ui::Label& title = *tutorials->colViewTutorial->sectionHeader().labelHeader;
    EXPECT_EQ(title.text(), "Tutorials");
    // The title and the bar sit in different views, so both rectangles are brought to window
    // coordinates before their edges are compared.
    const core::Rect2D titleRect = title.convertRectTo(title.bounds(), nullptr);
    const core::Rect2D barRect = tutorials->topBar->convertRectTo(tutorials->topBar->bounds(), nullptr);
    EXPECT_GT(barRect.maxY(), host->window().safeAreaInsets().top) << "the bar stands below the notch";
    EXPECT_GE(titleRect.minY(), barRect.maxY()) << "the top bar covers the title";
    // Layout is in points and the rendered frame in pixels: at a scale of 3, for example, point
    // (20, 100) is pixel (60, 300).
    const double scale = host->profile().scale;
    const img::Bitmap frame = host->renderFrame();
    int dark = 0;
    // Takes one pixel for each point of the title's rectangle. Mat::at wants the row first, hence
    // y before x. Channel 1 is green in both BGRA and RGBA, so the test does not depend on the
    // channel order; a value below 100 counts as dark.
    for (double y = titleRect.minY(); y < titleRect.maxY(); y += 1)
        for (double x = titleRect.minX(); x < titleRect.maxX(); x += 1)
            if (frame.mat().at<cv::Vec4b>(static_cast<int>(y * scale), static_cast<int>(x * scale))[1] < 100) ++dark;
    // Asks for more than 100 dark samples, so a few stray ones do not pass for text; a title of
    // 200 by 30 points would give 6000 samples in all.
    EXPECT_GT(dark, 100) << "the title is not drawn";
    ASSERT_TRUE(host->writePNG(test::outputPath("tutorials-title.png")));
}

}  // namespace
}  // namespace pellix
