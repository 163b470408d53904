// The tutorial catalogue and the tutorial list: the built-in records, the database's list, the
// card a tool opens on, and the centred card that downloads its video, then plays it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <opencv2/core.hpp>

#include "app/AppDelegate.hpp"
#include "app/SingleTutorialViewController.hpp"
#include "app/VQTutorialManager.hpp"
#include "app/VQTutorialRouter.hpp"
#include "app/VQTutorialViewController.hpp"
#include "foundation/AppStoryboard.hpp"
#include "foundation/RetryShowing.hpp"
#include "platform/core/UserDefaults.hpp"
#include "content/UnZipper.hpp"
#include "platform/cloud/LocationAllowList.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Paths.hpp"
#include "platform/media/VideoAsset.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Screen.hpp"
#include "tests/app/AppShellFixture.hpp"
#include "tests/app/EditorFixture.hpp"
#include "tests/app/TutorialContent.hpp"
#include "tests/content/ZipWriting.hpp"
#include "tests/support/FileSizeLimit.hpp"
#include "tests/platform/cloud/JsonDocumentServer.hpp"

namespace pellix {
namespace {

namespace fs = std::filesystem;

class TutorialScreensTest : public ::testing::Test {
protected:
    test::TempRoot root;
    core::ScopedManualClock clock;
    test::TutorialContent content;
    std::unique_ptr<host::HeadlessHost> host = std::make_unique<host::HeadlessHost>(ui::DeviceProfile::phone());
    std::shared_ptr<ui::ViewController> home = std::make_shared<ui::ViewController>();

    void SetUp() override {
        AppDelegate::registerStoryboards();
        host->launch();
        host->window().setRootViewController(home);
    }
    void TearDown() override {
        if (home->presentedViewController()) home->dismiss(false);
    }

    // The list's card at the row, once its movie plays (it starts a tenth of a second after the
    // list opened).
    std::shared_ptr<VQTutorialColViewCell> playingCard(VQTutorialColView& list, int row) {
        host->advance(0.1);
        auto card = std::static_pointer_cast<VQTutorialColViewCell>(list.cellForItem({0, row}));
        EXPECT_TRUE(card && core::RunLoop::runUntil([&] { return card->playerView->isPlayerActive; }));
        return card;
    }

    // The answers of the server's 404 that reached a card, each with its details on the console.
    static int notFoundAnswers(const core::ConsoleCapture& console) {
        return console.count("DownloadCheck: Download Failed: the server answered HTTP 404");
    }

    // Heal's card in a list opened on it, once it says why its video did not come. The list asks
    // for the centred card's video once or, when the first answer comes between its two looks at
    // the middle, twice: all that is over once no download goes on and every one the server was
    // asked for has answered the card.
    std::shared_ptr<VQTutorialColViewCell> failedHealCard(VQTutorialViewController& screen,
                                                          const core::ConsoleCapture& console) {
        host->advance(0.1);
        auto card = std::static_pointer_cast<VQTutorialColViewCell>(screen.colViewTutorial->cellForItem({0, 2}));
        if (!card) return nullptr;
        const auto& heal = *screen.colViewTutorial->getTutorialInfoForIndex(2)->videoDownloader;
        EXPECT_TRUE(core::RunLoop::runUntil([&] {
            return !heal.isDownloadGoingOn() && card->isDownloadFailureShown() &&
                   notFoundAnswers(console) >= static_cast<int>(content.server->paths().size());
        }));
        return card;
    }

    std::shared_ptr<VQTutorialViewController> openList(std::optional<std::string> type) {
        support::ZVObjectPtr record;
        if (type) {
            record = std::make_shared<support::ZVObject>();
            record->setValue(*type, RouteKey::tutorial);
        }
        std::make_shared<VQTutorialRouter>()->routingViewController(*home, record);
        auto screen = std::dynamic_pointer_cast<VQTutorialViewController>(home->presentedViewController());
        host->advance(0.05);  // presented; the centred card is not started yet
        host->window().layoutIfNeeded();
        return screen;
    }
};

TEST_F(TutorialScreensTest, TheCatalogueHoldsTheElevenBuiltInsInTheirOrder) {
    struct Row {
        const char* header;
        const char* id;
        const char* description;
        const char* thumbnail;
    };
    const Row rows[] = {
        {"Smooth", "TutorialVideo01", "Brush on edgy skins to make it smooth. Use Smoother for even better photos.",
         "smooth_thumb.jpg"},
        {"Whiten", "TutorialVideo02", "Drag finger on your teeth for a brighter smile.", "whiten_thumb.jpg"},
        {"Heal", "TutorialVideo03", "Swipe on your skin to remove acne or spots. Use Eraser to control it precisely.",
         "heal_thumb.jpg"},
        {"Reshape", "TutorialVideo04", "Tap and drag to reshape your facial structure. Use Refine for smaller changes.",
         "reshape_thumb.jpg"},
        {"Accessories", "TutorialVideo11",
         "Use your fingers to resize and rotate an accessory to put it where it fits the best.", "accessories_thumb.jpg"},
        {"Face", "TutorialVideo07", "Adjust the slider to put a smile, widen face & reshape the jaw of your face.",
         "face_thumb.jpg"},
        {"Eyes", "TutorialVideo08", "Change the slider to adjust the size, width, height & distance of your eyes.",
         "eyes_thumb.jpg"},
        {"Nose", "TutorialVideo09",
         "Change the slider value to adjust the size, width, lift & sharpen the tip of your nose.", "nose_thumb.jpg"},
        {"Lips", "TutorialVideo10", "Adjust the slider value to set the size, height & width of your lips.",
         "lips_thumb.jpg"},
        {"Lens Blur", "TutorialVideo05", "Use slider to blur out the edges of your photo. Use Vignette for finer results.",
         "lens_blur_thumb.jpg"},
        {"Adjust", "TutorialVideo06", "Change slider value to apply adjusting features to make your photo perfect.",
         "adjust_thumb.jpg"}};
    auto& manager = VQTutorialManager::sharedInstance();
    const auto first = manager.getTutorialInfo();
    manager.loadDemoData();
    const auto list = manager.getTutorialInfo();
    ASSERT_EQ(list->size(), std::size(rows)) << "loaded again, not added to";
    EXPECT_EQ(first->size(), std::size(rows)) << "a list handed out earlier stays as it was";
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& info = *(*list)[i];
        const Row& row = rows[i];
        SCOPED_TRACE(row.header);
        EXPECT_EQ(info.strHeader, row.header);
        EXPECT_EQ(info.uuidString, row.id);
        EXPECT_TRUE(info.boolVideoContent);
        EXPECT_EQ(info.strDesc, row.description);
        ASSERT_TRUE(info.videoDownloader && info.imgThumbnail);
        const auto thumbnail = img::Image::load(*core::Bundle::path(row.thumbnail));
        ASSERT_TRUE(thumbnail);
        EXPECT_TRUE(test::samePixels(*info.imgThumbnail, *thumbnail.value())) << "the row's own thumbnail";
        EXPECT_EQ(info.imgBackgroundThumbnail, info.imgThumbnail);
        EXPECT_EQ(info.urlVideoPath, (core::Paths::documents() / "TutorialVideos" / (info.uuidString + ".mov")).string());
    }
}

TEST_F(TutorialScreensTest, TheDatabasesListIsReadByPosition) {
    const std::string base = content.server->baseURL();
    const auto entry = [&](const char* header, const char* video) {
        return cloud::DatabaseValue{{"videoUrl", base + "Tutorials/" + video}, {"thumbnailUrl", base + "Tutorials/lips.png"},
                                    {"header", header}, {"description", "d"}, {"contentTypeVideo", "YES"}};
    };
    struct Case {
        const char* what;
        cloud::DatabaseValue value;
        std::vector<std::string> headers;  // empty: no list
    };
    cloud::DatabaseValue lowerCase = {{"tutorial00", entry("A", "a.mp4")}};
    lowerCase["tutorial00"]["contentTypeVideo"] = "yes";
    const Case cases[] = {
        {"three from 00", {{"tutorial00", entry("A", "a.mp4")}, {"tutorial01", entry("B", "b.mp4")}, {"tutorial02", entry("C", "c.mp4")}},
         {"A", "B", "C"}},
        {"three from 01", {{"tutorial01", entry("B", "b.mp4")}, {"tutorial02", entry("C", "c.mp4")}, {"tutorial03", entry("D", "d.mp4")}},
         {"", "B", "C"}},
        {"none", cloud::DatabaseValue::object(), {}},
        {"lower-case yes", lowerCase, {"A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto list = VQTutorialManager::tutorialInfoFromValue(c.value);
        ASSERT_EQ(list.has_value(), !c.headers.empty());
        if (!list) continue;
        std::vector<std::string> headers;
        for (const auto& info : *list) headers.push_back(info->strHeader);
        EXPECT_EQ(headers, c.headers);
        EXPECT_EQ(list->back()->boolVideoContent, std::string(c.what) != "lower-case yes");
    }
    // A location the database names outside the content server is not taken.
    const auto foreign = VQTutorialManager::tutorialInfoFromValue(
        {{"tutorial00", {{"videoUrl", "file:///etc/passwd"}, {"header", "X"}, {"contentTypeVideo", "YES"}}}});
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->front()->urlVideoPath, std::nullopt);
}

TEST_F(TutorialScreensTest, TheDatabasesListReplacesACopyAndTellsSo) {
    test::JsonDocumentServer database(cloud::DatabaseValue{
        {"Tutorial", {{"tutorial00", {{"header", "Only"}, {"description", "d"}, {"contentTypeVideo", "YES"}}}}}});
    auto& manager = VQTutorialManager::sharedInstance();
    const auto before = manager.getTutorialInfo();
    int told = 0;
    auto token = core::NotificationCenter::defaultCenter().addObserver(tutorialInfoDidChangeNotification,
                                                                       [&](const core::Notification&) { ++told; });
    manager.fetchTutorialInfo(cloud::Database::forURL(database.url()).value());
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return told > 0; }));
    EXPECT_EQ(manager.getTutorialInfo()->size(), 1u);
    EXPECT_EQ(manager.getTutorialInfo()->front()->strHeader, "Only");
    EXPECT_EQ(before->size(), 11u) << "the list a screen holds does not change under it";
}

// A frame of a movie as a thumbnail, never wider than the screen; a picture redrawn at a size.
TEST_F(TutorialScreensTest, AMoviesFrameMakesAThumbnailNoWiderThanTheScreen) {
    const auto clip = core::Bundle::path("splash_video_main.mp4");
    ASSERT_TRUE(clip);
    const auto frame = VQTutorialManager::getThumnailFrom(*clip, 0.5, true);
    ASSERT_TRUE(frame);
    const double screenWidth = ui::Screen::main().bounds().width();
    EXPECT_LE(frame->size().width, screenWidth + 1e-9);
    const auto asset = media::VideoAsset::open(*clip);
    ASSERT_TRUE(asset);
    const core::Size2D natural = asset.value()->naturalSize();
    EXPECT_NEAR(frame->size().width / frame->size().height, natural.width / natural.height, 0.01) << "the shape kept";
    EXPECT_EQ(VQTutorialManager::getThumnailFrom("/nonexistent.mov", 0, false), nullptr);
    const auto resized = VQTutorialManager::imageResize(*frame, {40, 30});
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->size(), (core::Size2D{40, 30}));
    EXPECT_EQ(resized->scale(), ui::Screen::main().scale());
}

// Which card a tool's name opens the list on: the first header that occurs in the name.
TEST_F(TutorialScreensTest, AToolsNameOpensTheListOnItsCard) {
    const std::pair<std::optional<std::string>, int> cases[] = {
        {"Lips", 8}, {"Tavro_Eyes", 6}, {"AdjustMain", 10}, {"Accessories_size", 4},
        {"Lens Blur", 9}, {"Lip", 0}, {"Hair", 0}, {std::nullopt, 0}};
    for (const auto& [type, row] : cases) {
        SCOPED_TRACE(type.value_or("none"));
        auto screen = openList(type);
        ASSERT_TRUE(screen && screen->colViewTutorial);
        EXPECT_EQ(screen->type, type);
        EXPECT_EQ(screen->modalPresentationStyle, ui::ModalPresentationStyle::overCurrentContext);
        EXPECT_EQ(screen->colViewTutorial->centredRow(), row);
        home->dismiss(false);
    }
}

// The list moves under the finger with no scroll bar, and springs back past its ends.
TEST_F(TutorialScreensTest, TheListShowsNoScrollBarAsTheFingerMovesIt) {
    auto screen = openList(std::string("Nose"));
    auto& list = *screen->colViewTutorial;
    EXPECT_TRUE(list.alwaysBounceVertical);
    const double before = list.contentOffset().y;
    const core::Point2D centre = test::centreInWindow(list);
    double time = 0;
    host->pointer().press(centre, time);
    for (int step = 1; step <= 4; ++step) host->pointer().drag({centre.x, centre.y - 30.0 * step}, time += 0.02);
    EXPECT_GT(list.contentOffset().y, before) << "the finger moved it";
    EXPECT_EQ(list.scrollIndicator(0), nullptr);
    EXPECT_EQ(list.scrollIndicator(1), nullptr);
    host->pointer().release({centre.x, centre.y - 120}, time += 0.02);
}

// The centred card's movie is missing: its spinner turns while the archive downloads, then the
// movie plays in the card; one card plays at a time.
TEST_F(TutorialScreensTest, TheCentredCardDownloadsThenPlaysOneCardAtATime) {
    auto screen = openList(std::string("Nose"));
    auto& list = *screen->colViewTutorial;
    host->advance(0.1);
    auto card = std::static_pointer_cast<VQTutorialColViewCell>(list.cellForItem({0, 7}));
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isActivityIndicatorShown() || fs::exists(UnZipper::getUnzipDestinationWithUuid("TutorialVideo09")));
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return card->playerView->isPlayerActive; }));
    EXPECT_FALSE(card->isActivityIndicatorShown());
    EXPECT_FALSE(card->playerView->isHidden());
    EXPECT_TRUE(fs::exists(UnZipper::getUnzipDestinationWithUuid("TutorialVideo09")));

    list.setPlayerFor({0, 8});
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return !card->playerView->isPlayerActive; }));
    EXPECT_TRUE(card->playerView->isHidden()) << "the card that played is paused and hidden";
    EXPECT_EQ(list.indexPathPrevious(), (ui::IndexPath{0, 8}));
}

TEST_F(TutorialScreensTest, AFailedDownloadStopsTheSpinner) {
    content.server->answerWith(500);
    content.server->holdAfter(0);
    auto screen = openList(std::string("Heal"));
    host->advance(0.1);
    auto card = std::static_pointer_cast<VQTutorialColViewCell>(screen->colViewTutorial->cellForItem({0, 2}));
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isActivityIndicatorShown());
    content.server->release();
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return !card->isActivityIndicatorShown(); }));
    EXPECT_TRUE(card->playerView->isHidden());
    EXPECT_FALSE(fs::exists(UnZipper::getUnzipDestinationWithUuid("TutorialVideo03")));
}

// The reasons a download fails, each said on the centred card over its picture in place of the
// spinner, in a sentence a user understands, the details on the console; a tap on the card, once
// the fault is mended, downloads the movie and plays it. An archive that unpacks to a movie that
// cannot be played (a link recorded on a DOS host, written as the file of its target's name) is
// such a failure too, and so is one that holds the movie's name over and over.
TEST_F(TutorialScreensTest, AFailedDownloadSaysWhyOnTheCardAndATapTriesAgain) {
    core::ConsoleCapture console;
    // The Heal tutorial's archive, served from a folder of this test's own.
    const fs::path archive = root.path() / "served/TutorialVideos/TutorialVideo03.zip";
    fs::create_directories(archive.parent_path());
    fs::copy_file(content.server->root() / "TutorialVideos/TutorialVideo03.zip", archive);
    std::string whole;
    {
        std::ifstream in(archive, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    test::ArchiveServer server(root.path() / "served");
    test::ScopedContentServer served(server.baseURL());
    const std::string unreachable = [&] { return test::ArchiveServer(root.path()).baseURL(); }();  // stopped as it goes
    std::unique_ptr<test::ScopedContentServer> elsewhere;
    const auto heal = VQTutorialManager::sharedInstance().getTutorialInfo()->at(2);
    const auto useDownloader = [&](std::optional<std::uint64_t> maximumBytes) {
        Downloader::Settings settings;
        settings.connection = &content.connection;
        settings.maximumBytes = maximumBytes;
        heal->videoDownloader = Downloader::initWithUuid(heal->uuidString, settings);
    };
    const auto writeArchive = [&](const std::string& bytes) { std::ofstream(archive, std::ios::binary) << bytes; };
    std::unique_ptr<test::ScopedFileSizeLimit> fullDisk;
    struct Case {
        const char* name;
        std::function<void()> arrange, mend;
        const char* sentence;
        std::string detail;  // on the console
    };
    const Case cases[] = {
        {"no-connection",
         [&] {
             elsewhere = std::make_unique<test::ScopedContentServer>(unreachable);
             useDownloader(std::nullopt);
         },
         [&] {
             elsewhere.reset();
             useDownloader(std::nullopt);
         },
         "No connection to the server.", unreachable + "TutorialVideos/TutorialVideo03.zip failed"},
        {"http-error", [&] { server.answerWith(404); }, [&] { server.answerWith(200); }, "It is not on the server.",
         "HTTP 404"},
        {"past-its-cap", [&] { useDownloader(4096); }, [&] { useDownloader(std::nullopt); },
         "The file on the server is too large.", "more than"},
        {"full-disk", [&] { fullDisk = std::make_unique<test::ScopedFileSizeLimit>(16 * 1024); }, [&] { fullDisk.reset(); },
         "There is not enough room on the disk.", "File too large"},
        {"not-an-archive", [&] { writeArchive("<html><body>Moved</body></html>"); }, [&] { writeArchive(whole); },
         "The server sent a damaged file.", "is not a zip archive"},
        {"a-link-from-a-dos-host",
         [&] {
             fs::remove(archive);
             test::writeZip(archive, {{.name = "TutorialVideo03.mov", .bytes = "/etc/passwd", .isLink = true, .fromDos = true}});
         },
         [&] { writeArchive(whole); }, "The server sent a damaged file.", "cannot be played"},
        {"one-name-over-and-over",
         [&] {
             fs::remove(archive);
             test::writeZip(archive, std::vector<test::ZipEntry>(2000, {.name = "TutorialVideo03.mov", .bytes = "not a movie"}));
         },
         [&] { writeArchive(whole); }, "The server sent a damaged file.", "\"TutorialVideo03.mov\" more than once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useDownloader(std::nullopt);
        c.arrange();
        auto screen = openList(std::string("Heal"));
        host->advance(0.1);
        auto card = std::static_pointer_cast<VQTutorialColViewCell>(screen->colViewTutorial->cellForItem({0, 2}));
        ASSERT_TRUE(card);
        const bool failed = core::RunLoop::runUntil([&] { return card->isDownloadFailureShown(); });
        fullDisk.reset();  // nothing else of the test is written on a full disk
        ASSERT_TRUE(failed) << "the card says nothing of the failure";
        host->advance(0.5);
        const img::Bitmap frame = host->renderFrame(1);
        ASSERT_TRUE(img::Image::make(img::Bitmap(frame))->writePNG(test::outputPath(std::string("tutorial_failed_") + c.name + ".png")));
        EXPECT_FALSE(card->isActivityIndicatorShown());
        EXPECT_EQ(card->lblDownloadFailure->text(),
                  std::string("This video could not be downloaded.\n") + c.sentence + "\n\nTap to try again.");
        EXPECT_TRUE(console.contains(c.detail)) << "the details are not on the console";
        // What the user reads lies over the card's picture, in sight.
        const core::Rect2D text = card->lblDownloadFailure->convertRectTo(card->lblDownloadFailure->bounds(), nullptr);
        const core::Rect2D picture = card->imgThumbnail->convertRectTo(card->imgThumbnail->bounds(), nullptr);
        EXPECT_TRUE(picture.contains(text.origin) && picture.contains({text.maxX(), text.maxY()}));
        EXPECT_LT(text.midY(), host->window().bounds().maxY());

        c.mend();
        host->tap({text.midX(), text.midY()});
        EXPECT_FALSE(card->isDownloadFailureShown());
        EXPECT_TRUE(card->isActivityIndicatorShown() || card->playerView->isPlayerActive) << "the tap tries again";
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return card->playerView->isPlayerActive; })) << "the second try plays";
        EXPECT_FALSE(card->isActivityIndicatorShown());
        home->dismiss(false);
        host->advance(0.5);
        fs::remove(UnZipper::getUnzipDestinationWithUuid("TutorialVideo03"));
    }
}

// A tap on a card that says why its video did not come shows the spinner in place of the sentence
// until the server answers, however long it holds the answer, and a moment at least when the
// failure comes straight back, so that the try is seen.
TEST_F(TutorialScreensTest, ATappedFailedCardShowsItIsTryingUntilTheAnswerComes) {
    core::ConsoleCapture console;
    content.server->answerWith(404);
    auto screen = openList(std::string("Heal"));
    const auto card = failedHealCard(*screen, console);
    ASSERT_TRUE(card && card->isDownloadFailureShown());
    const auto answers = [&] { return notFoundAnswers(console); };
    const std::string said = "This video could not be downloaded.\nIt is not on the server.\n\nTap to try again.";
    EXPECT_EQ(card->lblDownloadFailure->text(), said);
    const int first = answers();
    const std::size_t asked = content.server->paths().size();
    EXPECT_GE(first, 1);
    const core::Rect2D text = card->lblDownloadFailure->convertRectTo(card->lblDownloadFailure->bounds(), nullptr);
    const auto trying = [&] { return card->isActivityIndicatorShown() && !card->isDownloadFailureShown(); };

    content.server->holdAfter(0);
    host->tap({text.midX(), text.midY()});
    EXPECT_TRUE(trying()) << "the tap shows no try";
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return content.server->paths().size() == asked + 1; }));
    host->advance(2 * RetryShowing::minimumSeconds);
    EXPECT_TRUE(trying()) << "no answer yet";
    content.server->release();
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return card->isDownloadFailureShown(); }));
    EXPECT_FALSE(card->isActivityIndicatorShown());
    EXPECT_EQ(answers(), first + 1);

    host->tap({text.midX(), text.midY()});
    EXPECT_TRUE(trying());
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return answers() == first + 2; }));
    EXPECT_TRUE(trying()) << "a failure straight back hides the try";
    host->advance(RetryShowing::minimumSeconds);
    EXPECT_TRUE(card->isDownloadFailureShown());
    EXPECT_FALSE(card->isActivityIndicatorShown());
    EXPECT_EQ(card->lblDownloadFailure->text(), said);
    EXPECT_EQ(content.server->paths().size(), asked + 2);
}

// A failure that comes straight back after a tap waits for the spinner to be seen; when the card
// moves on before then (to another tutorial, or asking again as the app comes back), it is dropped,
// not shown a moment later over what the card shows by then.
TEST_F(TutorialScreensTest, AFailureHeldForTheSpinnerIsDroppedWhenTheCardMovesOn) {
    core::ConsoleCapture console;
    content.server->answerWith(404);
    struct Case {
        const char* what;
        std::function<void(VQTutorialViewController&, VQTutorialColViewCell&)> moveOn;
        bool asksAgain;  // the card shows a spinner until the server, held, answers
    };
    const Case cases[] = {
        {"another tutorial on the card",
         [](VQTutorialViewController& screen, VQTutorialColViewCell& card) {
             card.show(screen.colViewTutorial->getTutorialInfoForIndex(3));
         },
         false},
        {"the app coming back",
         [&](VQTutorialViewController&, VQTutorialColViewCell&) {
             const std::size_t asked = content.server->paths().size();
             content.server->holdAfter(0);
             auto& app = ui::Application::shared();
             app.enterBackground();
             app.becomeActive();
             ASSERT_TRUE(core::RunLoop::runUntil([&] { return content.server->paths().size() == asked + 1; }));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = openList(std::string("Heal"));
        const auto card = failedHealCard(*screen, console);
        ASSERT_TRUE(card && card->isDownloadFailureShown());
        const int first = notFoundAnswers(console);
        const core::Rect2D text = card->lblDownloadFailure->convertRectTo(card->lblDownloadFailure->bounds(), nullptr);
        host->tap({text.midX(), text.midY()});
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return notFoundAnswers(console) == first + 1; }));
        ASSERT_FALSE(card->isDownloadFailureShown()) << "the failure straight back is held for the spinner";

        ASSERT_NO_FATAL_FAILURE(c.moveOn(*screen, *card));
        host->advance(2 * RetryShowing::minimumSeconds);
        EXPECT_FALSE(card->isDownloadFailureShown()) << "the failure held back shows after all";
        EXPECT_EQ(card->isActivityIndicatorShown(), c.asksAgain);
        if (c.asksAgain) {
            content.server->release();
            ASSERT_TRUE(core::RunLoop::runUntil([&] { return notFoundAnswers(console) == first + 2; }));
            EXPECT_TRUE(card->isDownloadFailureShown()) << "its own answer shows";
        }
        home->dismiss(false);
        host->advance(0.5);
    }
}

// A card whose download failed keeps saying why while it stays in the middle, however many small
// wheel steps stop the list over it: it asks the server again when tapped, when it comes back to
// the middle after another card was there, or when the app comes back.
TEST_F(TutorialScreensTest, AFailedCardAsksAgainWhenTappedOrCentredAnewNotAtEachWheelStep) {
    content.server->answerWith(404);
    auto screen = openList(std::string("Whiten"));  // the card above Heal's
    auto& list = *screen->colViewTutorial;
    host->advance(0.1);
    const auto asked = [&] {
        const auto paths = content.server->paths();
        return std::count_if(paths.begin(), paths.end(), [](const std::string& path) {
            return path.find("TutorialVideo03") != std::string::npos;
        });
    };
    // Runs until no card's download goes on and what they said has reached the cards: a download
    // ends on its own queue before its answer reaches the main queue, where the card's spinner goes.
    const auto settle = [&] {
        ASSERT_TRUE(core::RunLoop::runUntil([&] {
            for (int row = 0; row < list.numberOfItems(0); ++row) {
                if (list.getTutorialInfoForIndex(row)->videoDownloader->isDownloadGoingOn()) return false;
                const auto cell = std::dynamic_pointer_cast<VQTutorialColViewCell>(list.cellForItem({0, row}));
                if (cell && cell->isActivityIndicatorShown()) return false;
            }
            return true;
        }));
        core::RunLoop::runUntilIdle();
    };
    const core::Point2D over = test::centreInWindow(list);
    const auto wheelTo = [&](int row, double notches) {
        for (int step = 0; step < 40 && list.centredRow() != row; ++step) {
            host->wheel(over, {0, notches});
            settle();
        }
        ASSERT_EQ(list.centredRow(), row);
    };
    settle();
    wheelTo(2, -1);
    auto heal = std::static_pointer_cast<VQTutorialColViewCell>(list.cellForItem({0, 2}));
    ASSERT_TRUE(heal);
    ASSERT_TRUE(heal->isDownloadFailureShown());
    EXPECT_EQ(asked(), 1);
    for (int step = 0; step < 3; ++step) {
        host->wheel(over, {0, -1});
        ASSERT_EQ(list.centredRow(), 2);
        EXPECT_TRUE(heal->isDownloadFailureShown()) << "the failure text stays in sight";
        EXPECT_FALSE(heal->isActivityIndicatorShown());
        settle();
    }
    EXPECT_EQ(asked(), 1) << "asked again at a wheel step";

    const core::Rect2D text = heal->lblDownloadFailure->convertRectTo(heal->lblDownloadFailure->bounds(), nullptr);
    host->tap({text.midX(), text.midY()});
    host->advance(RetryShowing::minimumSeconds);  // the failure coming back waits for the spinner to be seen
    settle();
    EXPECT_EQ(asked(), 2) << "a tap asks again";
    ASSERT_TRUE(heal->isDownloadFailureShown());

    wheelTo(3, -1);  // on past Heal to Reshape's card, in small steps
    EXPECT_EQ(asked(), 2);
    wheelTo(2, 1);  // and back
    EXPECT_EQ(asked(), 3) << "centred anew after another card, it asks again";
    auto& app = ui::Application::shared();
    app.enterBackground();
    app.becomeActive();
    settle();
    EXPECT_EQ(asked(), 4) << "the app coming back asks again";
    host->advance(0.5);
    ASSERT_TRUE(img::Image::make(host->renderFrame(1))->writePNG(test::outputPath("tutorial_failed_centred_anew.png")));
}

// Minimising stops the clip where it stands, so nothing plays while the window is away;
// restoring goes on with the card that shows it. A card paused because another took over stays
// paused.
TEST_F(TutorialScreensTest, MinimisingPausesTheClipAndRestoringGoesOnWithTheShownOne) {
    auto screen = openList(std::string("Lips"));
    auto& list = *screen->colViewTutorial;
    auto card = playingCard(list, 8);
    ASSERT_TRUE(card);
    auto& app = ui::Application::shared();
    app.enterBackground();
    EXPECT_FALSE(card->playerView->isPlayerActive);
    const double stopped = card->playerView->getCurrentTime();
    host->advance(1);
    EXPECT_EQ(card->playerView->getCurrentTime(), stopped) << "the clip stands still while minimised";
    app.becomeActive();
    EXPECT_TRUE(card->playerView->isPlayerActive) << "the shown clip goes on";

    list.setPlayerFor({0, 7});
    ASSERT_TRUE(card->playerView->isHidden());
    app.enterBackground();
    app.becomeActive();
    EXPECT_FALSE(card->playerView->isPlayerActive) << "a hidden clip is not started again";
}

// A quick minimise and restore while the centred card downloads: the restore comes before the stop
// has ended, the transfer resumes once it has, and the card's spinner stops when its movie plays.
TEST_F(TutorialScreensTest, AQuickMinimiseAndRestoreDuringADownloadEndsWithTheMoviePlaying) {
    content.server->holdAfter(4096);
    auto screen = openList(std::string("Heal"));
    host->advance(0.1);
    auto card = std::static_pointer_cast<VQTutorialColViewCell>(screen->colViewTutorial->cellForItem({0, 2}));
    ASSERT_TRUE(card);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return content.server->isHolding(); }));
    EXPECT_TRUE(card->isActivityIndicatorShown());
    auto& app = ui::Application::shared();
    app.enterBackground();
    app.becomeActive();
    content.server->release();
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return card->playerView->isPlayerActive; }));
    EXPECT_FALSE(card->isActivityIndicatorShown());
    EXPECT_EQ(content.server->ranges().size(), 2u) << "stopped, then resumed";
}

// A finger on a card that is not centred sinks it a little; once it has, that card plays and the
// centred one stops. Lifting the finger brings the card back.
TEST_F(TutorialScreensTest, PressingACardSinksItAndPlaysIt) {
    auto screen = openList(std::string("Lips"));
    auto& list = *screen->colViewTutorial;
    auto centred = playingCard(list, 8);
    ASSERT_TRUE(centred);
    auto pressed = std::static_pointer_cast<VQTutorialColViewCell>(list.cellForItem({0, 9}));
    ASSERT_TRUE(pressed) << "the next card shows below the centred one";
    const core::Rect2D shown = pressed->convertRectTo(pressed->bounds(), nullptr);
    const core::Rect2D window = host->window().bounds();
    const core::Point2D at{shown.midX(), std::min(shown.minY() + 20, window.maxY() - 4)};
    ASSERT_LT(shown.minY() + 4, window.maxY());
    host->pointer().press(at, core::Clock::current().now());
    host->advance(0.3);
    EXPECT_NEAR(pressed->layer().presentation().transform.a, 0.95, 1e-6) << "sunk while the finger is down";
    EXPECT_EQ(list.indexPathPrevious(), (ui::IndexPath{0, 9})) << "and the touched card is the one started";
    EXPECT_FALSE(centred->playerView->isPlayerActive);
    EXPECT_TRUE(centred->playerView->isHidden());
    host->pointer().release(at, core::Clock::current().now());
    host->advance(0.3);
    EXPECT_NEAR(pressed->layer().presentation().transform.a, 1, 1e-6);
}

// A card that does not play shows its poster as the clip would show its first frame: the picture
// filling the card's picture area, with nothing of an enlarged copy beside or around it.
TEST_F(TutorialScreensTest, ACardAtRestShowsItsPictureFillingItsPlace) {
    content.server->answerWith(500);  // nothing downloads, so no card plays
    auto screen = openList(std::string("Lips"));
    auto& list = *screen->colViewTutorial;
    host->advance(1);  // presented, and the centred card's download has failed
    auto card = std::static_pointer_cast<VQTutorialColViewCell>(list.cellForItem({0, 9}));
    ASSERT_TRUE(card) << "the next card shows below the centred one";
    ASSERT_TRUE(card->playerView->isHidden());
    const img::ImagePtr poster = list.getTutorialInfoForIndex(9)->imgThumbnail;
    ASSERT_TRUE(poster);
    const img::Bitmap frame = host->renderFrame(1);
    ASSERT_TRUE(img::Image::make(img::Bitmap(frame))->writePNG(test::outputPath("tutorial_list_card_at_rest.png")));
    // Where each point of the card's picture area lies on the poster when it fills the area.
    const core::Rect2D area = card->imgThumbnail->convertRectTo(card->imgThumbnail->bounds(), nullptr);
    const core::Size2D picture = poster->size();
    const double fill = std::max(area.width() / picture.width, area.height() / picture.height);
    const img::Bitmap posterPixels = poster->uprightBitmap();
    const double bottom = std::min(area.maxY(), host->window().bounds().maxY());
    ASSERT_GT(bottom - area.minY(), 40) << "too little of the card in sight";
    double difference = 0;
    int points = 0;
    for (double y = area.minY() + 2; y < bottom - 2; y += 7)
        for (double x = area.minX() + 2; x < area.maxX() - 2; x += 7) {
            const double px = ((x - area.midX()) / fill + picture.width / 2) * poster->scale();
            const double py = ((y - area.midY()) / fill + picture.height / 2) * poster->scale();
            const cv::Vec4b want = posterPixels.mat().at<cv::Vec4b>(static_cast<int>(py), static_cast<int>(px));
            const cv::Vec4b shown = frame.mat().at<cv::Vec4b>(static_cast<int>(y), static_cast<int>(x));
            for (int c = 0; c < 3; ++c) difference += std::abs(int(want[c]) - int(shown[c]));
            points += 3;
        }
    EXPECT_LT(difference / points, 6) << "the card's picture area does not show its poster filling it";
}

// With the centred card's movie on disk, the other cards' downloads are toggled each time a card
// is centred: a running one stops keeping what came, and the next time it goes on.
TEST_F(TutorialScreensTest, CentringACardThatCanPlayTogglesTheOtherDownloads) {
    const auto clip = core::Bundle::path("splash_video_loop.mp4");
    ASSERT_TRUE(clip);
    fs::copy_file(*clip, UnZipper::getUnzipDestinationWithUuid("TutorialVideo10"));  // Lips is there
    content.server->holdAfter(4096);
    auto screen = openList(std::string("Nose"));
    auto& list = *screen->colViewTutorial;
    host->advance(0.1);
    const auto nose = list.getTutorialInfoForIndex(7)->videoDownloader;
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return content.server->isHolding(); }));
    ASSERT_TRUE(nose->isDownloadGoingOn());
    // The server holding has sent its bytes; the download keeps what came once the answer reaches it.
    const auto resumeKey = *nose->urlDownloading() + "_data";
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return core::UserDefaults::suite("DownloaderNewQuillon").hasKey(resumeKey); }));

    list.scrollToItem("Lips");
    host->advance(0.2);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return !nose->isDownloadGoingOn(); })) << "stopped for the card that plays";
    EXPECT_TRUE(core::UserDefaults::suite("DownloaderNewQuillon").hasKey(resumeKey));

    content.server->release();
    list.activeNearestCellToCenter();
    EXPECT_TRUE(nose->isDownloadGoingOn()) << "and goes on at the next centring";
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return fs::exists(UnZipper::getUnzipDestinationWithUuid("TutorialVideo09")); }));
    EXPECT_EQ(content.server->ranges().back().rfind("bytes=", 0), 0u) << "from the bytes that came";
}

// A list from the database reaches the list that shows the catalogue, and a card whose tutorial
// has a picture location shows the picture once it came, and keeps it.
TEST_F(TutorialScreensTest, ANewCatalogueListReachesTheScreenWithItsPictures) {
    const std::string base = content.server->baseURL();
    test::JsonDocumentServer database(cloud::DatabaseValue{
        {"Tutorial",
         {{"tutorial00", {{"header", "Lips"}, {"description", "d"}, {"thumbnailUrl", base + "Tutorials/lips.png"},
                          {"contentTypeVideo", "YES"}}},
          {"tutorial01", {{"header", "Eyes"}, {"description", "e"}, {"contentTypeVideo", "YES"}}}}}});
    auto screen = openList(std::nullopt);
    auto& list = *screen->colViewTutorial;
    EXPECT_EQ(list.numberOfItems(0), 11);
    VQTutorialManager::sharedInstance().fetchTutorialInfo(cloud::Database::forURL(database.url()).value());
    ASSERT_TRUE(core::RunLoop::runUntil([&] { list.layoutIfNeeded(); return list.numberOfItems(0) == 2; }));
    auto card = std::static_pointer_cast<VQTutorialColViewCell>(list.cellForItem({0, 0}));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->txtHeader->text(), "Lips");
    const auto record = list.getTutorialInfoForIndex(0);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return card->imgThumbnail->image() != nullptr; }));
    EXPECT_EQ(record->imgThumbnail, card->imgThumbnail->image()) << "kept with the record";
    EXPECT_EQ(card->imgViewBackground->image(), record->imgThumbnail);
    EXPECT_EQ(record->imgBackgroundThumbnail, record->imgThumbnail);
    EXPECT_GT(record->imgThumbnail->pixelWidth(), 0);
}

// The tutorial storyboard makes each screen under each of its names.
TEST_F(TutorialScreensTest, TheTutorialStoryboardMakesBothScreensByName) {
    const std::pair<const char*, bool> names[] = {{"VQTutorialViewController", true},
                                                  {"VQTutorialViewController~iPad", true},
                                                  {"SingleTutorialViewController", false},
                                                  {"SingleTutorialViewController-ipad", false}};
    const auto& storyboard = AppStoryboard::load("VQTutorialMain");
    for (const auto& [name, list] : names) {
        SCOPED_TRACE(name);
        const auto screen = storyboard.viewControllerByStoryboardID(name);
        EXPECT_EQ(std::dynamic_pointer_cast<VQTutorialViewController>(screen) != nullptr, list);
        EXPECT_EQ(std::dynamic_pointer_cast<SingleTutorialViewController>(screen) != nullptr, !list);
    }
}

// The single tutorial screen, made as the editor makes it and presented over the home screen.
class SingleTutorialTest : public TutorialScreensTest {
protected:
    std::shared_ptr<SingleTutorialViewController> showSingle(const std::string& type) {
        auto screen = std::dynamic_pointer_cast<SingleTutorialViewController>(
            AppStoryboard::load("VQTutorialMain").viewControllerByStoryboardID("SingleTutorialViewController"));
        if (!screen) return nullptr;
        screen->type = type;
        screen->modalPresentationStyle = ui::ModalPresentationStyle::overCurrentContext;
        home->present(screen, true);
        host->advance(0.5);  // presented and appeared
        host->window().layoutIfNeeded();
        return screen;
    }
};

// A tool's name shows the first tutorial whose header occurs in it; no such tutorial, an empty
// card that plays nothing.
TEST_F(SingleTutorialTest, AToolsNameShowsItsTutorialInOneCard) {
    const std::pair<const char*, const char*> cases[] = {
        {"Lips", "Lips"}, {"Tavro_Eyes", "Eyes"}, {"Accessories", "Accessories"}, {"Hair", nullptr}};
    for (const auto& [type, header] : cases) {
        SCOPED_TRACE(type);
        content.server->answerWith(500);  // only what the card shows at once is looked at here
        auto screen = showSingle(type);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->type, std::optional<std::string>(type));
        ASSERT_EQ(screen->tutorialInfo != nullptr, header != nullptr);
        EXPECT_EQ(screen->txtHeader->text(), header ? header : "");
        if (header) {
            EXPECT_EQ(screen->imgThumbnail->image(), screen->tutorialInfo->imgThumbnail);
        }
        const core::Rect2D card = screen->container->frame();
        EXPECT_NEAR(card.height(), card.width() * 375 / 320, 0.5);
        const core::Rect2D shown = screen->view().bounds();
        EXPECT_TRUE(card.minX() >= 0 && card.minY() >= 0 && card.maxX() <= shown.maxX() && card.maxY() <= shown.maxY())
            << "the card lies on the screen";
        if (!header) {
            EXPECT_TRUE(screen->playerView->isHidden());
            EXPECT_FALSE(screen->isActivityIndicatorShown());
        }
        home->dismiss(false);
    }
}

// The card's close button lies on the card, a dark disc with a white cross that a finger takes
// whole, and a click on it closes the card.
TEST_F(SingleTutorialTest, TheCloseButtonStandsOnTheCardReadsOnItAndClosesIt) {
    content.server->answerWith(500);  // the poster is what the button stands on
    auto screen = showSingle("Accessories");
    ASSERT_TRUE(screen && screen->tutorialInfo);
    host->advance(0.5);
    const img::Bitmap frame = host->renderFrame(1);
    ASSERT_TRUE(img::Image::make(img::Bitmap(frame))->writePNG(test::outputPath("single_tutorial_close.png")));
    const core::Rect2D card = screen->container->convertRectTo(screen->container->bounds(), nullptr);
    const core::Rect2D button = screen->btnClose->convertRectTo(screen->btnClose->bounds(), nullptr);
    EXPECT_TRUE(card.contains(button.origin) && card.contains({button.maxX(), button.maxY()}))
        << "the close button is not on the card";
    EXPECT_GE(std::min(button.width(), button.height()), 40) << "too small a target";
    // The cross: light pixels, as tall as a third of the button or more, on a dark disc.
    const cv::Mat drawn = frame.mat()(cv::Rect(int(button.minX()), int(button.minY()), int(button.width()), int(button.height())));
    int top = drawn.rows, bottom = -1;
    for (int y = 0; y < drawn.rows; ++y)
        for (int x = 0; x < drawn.cols; ++x) {
            const cv::Vec4b p = drawn.at<cv::Vec4b>(y, x);
            if (p[0] > 220 && p[1] > 220 && p[2] > 220) top = std::min(top, y), bottom = std::max(bottom, y);
        }
    EXPECT_GE(bottom - top, drawn.rows / 3) << "the cross is too small to see";
    const cv::Vec4b disc = drawn.at<cv::Vec4b>(drawn.rows / 2, drawn.cols / 6);  // beside the cross, inside the disc
    EXPECT_LT(disc[0] + disc[1] + disc[2], 3 * 110) << "the cross does not stand on a dark disc";

    host->tap({button.midX(), button.midY()});
    host->advance(1);
    EXPECT_FALSE(home->presentedViewController()) << "a click on the button closes the card";
}

// The movie is not on disk: the spinner turns while it downloads, then it plays in the card with
// frames from the decoder; a failed download stops the spinner and leaves the thumbnail.
TEST_F(SingleTutorialTest, AMissingMovieIsDownloadedThenPlays) {
    auto screen = showSingle("Lips");
    ASSERT_TRUE(screen && screen->tutorialInfo);
    EXPECT_TRUE(screen->isActivityIndicatorShown() || screen->playerView->isPlayerActive);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return screen->playerView->isPlayerActive; }));
    EXPECT_FALSE(screen->isActivityIndicatorShown());
    EXPECT_FALSE(screen->playerView->isHidden());
    EXPECT_TRUE(fs::exists(UnZipper::getUnzipDestinationWithUuid("TutorialVideo10")));
    host->advance(0.5);
    const img::Bitmap frame = host->renderFrame(1);
    ASSERT_TRUE(img::Image::make(img::Bitmap(frame))->writePNG(test::outputPath("single_tutorial_lips.png")));
    EXPECT_GE(screen->playerView->playerLayer().displayedFrame(), 1) << "frames from the decoder were drawn";
    screen->playerReachEnd();
    EXPECT_TRUE(screen->playerView->isPlayerActive) << "the clip loops";
}

TEST_F(SingleTutorialTest, AFailedDownloadStopsTheSpinner) {
    content.server->answerWith(500);
    auto screen = showSingle("Nose");
    ASSERT_TRUE(screen && screen->tutorialInfo);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return !screen->isActivityIndicatorShown(); }));
    EXPECT_TRUE(screen->playerView->isHidden());
    EXPECT_FALSE(screen->playerView->isPlayerActive);
    EXPECT_FALSE(fs::exists(UnZipper::getUnzipDestinationWithUuid("TutorialVideo09")));
}

// The single card says why its movie did not come, in a sentence (the details on the console),
// and goes on saying it under the wheel; a tap on it tries again, the spinner showing until the
// answer and a moment at least.
TEST_F(SingleTutorialTest, AFailedDownloadSaysWhyOnTheCardAndATapTriesAgain) {
    core::ConsoleCapture console;
    content.server->answerWith(503);
    auto screen = showSingle("Nose");
    ASSERT_TRUE(screen && screen->tutorialInfo);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return screen->isDownloadFailureShown(); }));
    EXPECT_FALSE(screen->isActivityIndicatorShown());
    EXPECT_EQ(screen->lblDownloadFailure->text(),
              "This video could not be downloaded.\nThe server could not send it.\n\nTap to try again.");
    EXPECT_TRUE(console.contains("HTTP 503 for " + content.server->baseURL() + "TutorialVideos/TutorialVideo09.zip"));
    host->advance(0.5);
    ASSERT_TRUE(img::Image::make(host->renderFrame(1))->writePNG(test::outputPath("single_tutorial_failed.png")));

    const core::Rect2D text = screen->lblDownloadFailure->convertRectTo(screen->lblDownloadFailure->bounds(), nullptr);
    for (int step = 0; step < 8; ++step) {
        host->wheel({text.midX(), text.midY()}, {0, -1});
        host->advance(0.1);
    }
    EXPECT_TRUE(screen->isDownloadFailureShown()) << "the wheel over the card hid why";
    EXPECT_EQ(content.server->paths().size(), 1u) << "the wheel over the card asked again";

    const auto answers = [&] { return console.count("DownloadCheck: Download Failed"); };
    const int before = answers();
    host->tap({text.midX(), text.midY()});
    EXPECT_FALSE(screen->isDownloadFailureShown());
    EXPECT_TRUE(screen->isActivityIndicatorShown()) << "the card shows it is trying";
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return answers() > before; }));
    EXPECT_TRUE(screen->isActivityIndicatorShown()) << "a failure straight back hides the try";
    host->advance(RetryShowing::minimumSeconds);
    EXPECT_TRUE(screen->isDownloadFailureShown());
    EXPECT_FALSE(screen->isActivityIndicatorShown());

    content.server->answerWith(200);
    host->tap({text.midX(), text.midY()});
    EXPECT_FALSE(screen->isDownloadFailureShown());
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return screen->playerView->isPlayerActive; })) << "the next try plays";
    EXPECT_EQ(content.server->paths().size(), 3u);
    EXPECT_TRUE(fs::exists(UnZipper::getUnzipDestinationWithUuid("TutorialVideo09")));
}

// A movie on disk that cannot be played (what an archive of one name over and over unpacked to)
// is said on the single card as a damaged download, not a thumbnail left as if nothing were
// wrong; it is removed, and a tap downloads it anew and plays it.
TEST_F(SingleTutorialTest, AMovieThatCannotBePlayedIsSaidAndATapDownloadsItAnew) {
    core::ConsoleCapture console;
    const fs::path movie = UnZipper::getUnzipDestinationWithUuid("TutorialVideo10");
    std::ofstream(movie, std::ios::binary) << "not a movie";
    auto screen = showSingle("Lips");
    ASSERT_TRUE(screen && screen->tutorialInfo);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return screen->isDownloadFailureShown(); }));
    EXPECT_FALSE(screen->isActivityIndicatorShown());
    EXPECT_TRUE(screen->playerView->isHidden());
    EXPECT_EQ(screen->lblDownloadFailure->text(),
              "This video could not be downloaded.\nThe server sent a damaged file.\n\nTap to try again.");
    EXPECT_TRUE(console.contains(movie.string() + " cannot be played"));
    EXPECT_FALSE(fs::exists(movie)) << "what cannot be played is kept";
    EXPECT_TRUE(content.server->paths().empty()) << "nothing downloaded yet";

    const core::Rect2D text = screen->lblDownloadFailure->convertRectTo(screen->lblDownloadFailure->bounds(), nullptr);
    host->tap({text.midX(), text.midY()});
    EXPECT_FALSE(screen->isDownloadFailureShown());
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return screen->playerView->isPlayerActive; })) << "the try plays";
    EXPECT_EQ(content.server->paths().size(), 1u);
    EXPECT_FALSE(screen->isActivityIndicatorShown());
}

// Shown once per tool's name: the flag is set before the screen is presented.
TEST_F(SingleTutorialTest, ATutorialIsPresentedOncePerTool) {
    content.server->answerWith(500);
    auto& defaults = core::UserDefaults::standard();
    ASSERT_FALSE(defaults.boolForKey("Smooth"));
    SingleTutorialViewController::presentOnce(*home, "Smooth");
    EXPECT_TRUE(defaults.boolForKey("Smooth"));
    auto screen = std::dynamic_pointer_cast<SingleTutorialViewController>(home->presentedViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->type, std::optional<std::string>("Smooth"));
    EXPECT_EQ(screen->modalPresentationStyle, ui::ModalPresentationStyle::overCurrentContext);
    screen->btnClosePressed();
    host->advance(1);
    ASSERT_FALSE(home->presentedViewController()) << "the close button dismisses it";
    SingleTutorialViewController::presentOnce(*home, "Smooth");
    EXPECT_FALSE(home->presentedViewController()) << "not a second time";
    SingleTutorialViewController::presentOnce(*home, "Heal");
    EXPECT_TRUE(std::dynamic_pointer_cast<SingleTutorialViewController>(home->presentedViewController())) << "another tool's is";
}

// The editor's "?" of a tool opens the list on that tool's card, which downloads and plays: the
// frames on screen come from the decoder.
class EditorTutorialTest : public test::EditorFixture {
protected:
    // Made once the editor is open: the accessory catalogue keeps the content server it first
    // meets for the rest of the process, and that must not be this test's passing server.
    std::unique_ptr<test::TutorialContent> content;
    void TearDown() override {
        EditorFixture::TearDown();
        content.reset();
    }
};

TEST_F(EditorTutorialTest, TheQuestionMarkOfLipsOpensItsCardAndItPlays) {
    openWithMasks(test::portraitImage());
    content = std::make_unique<test::TutorialContent>();
    openTool(FeatureIndex::Glimora, Tool::Tavro_Lip);
    tap(menu().btnTutorial());
    settle(0.5);
    auto screen = std::dynamic_pointer_cast<VQTutorialViewController>(navigation->presentedViewController());
    ASSERT_TRUE(screen) << "the tutorial list is presented";
    EXPECT_EQ(screen->type, std::optional<std::string>("Lips"));
    EXPECT_EQ(screen->colViewTutorial->centredRow(), 8);
    auto card = std::static_pointer_cast<VQTutorialColViewCell>(screen->colViewTutorial->cellForItem({0, 8}));
    ASSERT_TRUE(card);
    ASSERT_TRUE(waitFor([&] { return card->playerView->isPlayerActive; }, 60));
    settle(0.5);
    const img::Bitmap frame = host->renderFrame(1);
    ASSERT_TRUE(img::Image::make(img::Bitmap(frame))->writePNG(test::outputPath("tutorial_list_lips.png")));
    EXPECT_GE(card->playerView->playerLayer().displayedFrame(), 1) << "frames from the decoder were drawn";
    const core::Rect2D shown = card->playerView->convertRectTo(card->playerView->bounds(), nullptr);
    const cv::Mat region = frame.mat()(cv::Rect(int(shown.minX()) + 4, int(shown.minY()) + 4, 32, 32));
    const cv::Scalar mean = cv::mean(region);
    EXPECT_GT(mean[0] + mean[1] + mean[2], 60) << "the card shows the movie, not black";
}

}  // namespace
}  // namespace pellix
