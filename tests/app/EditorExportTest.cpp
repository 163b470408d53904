// Save, share, back and the saves before the background, through the screen's own buttons; the
// export manager's outcomes and the review prompt.
#include <fstream>

#include "app/AppStoreReview.hpp"
#include "foundation/AlertManager.hpp"
#include "foundation/SpaceChecker.hpp"
#include "platform/core/ApplicationNotifications.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/core/Paths.hpp"
#include "platform/host/HostNotifications.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/media/Authorization.hpp"
#include "platform/media/PhotoLibrary.hpp"
#include "platform/media/SavedPhotosAlbum.hpp"
#include "tests/app/EditorFixture.hpp"
#include "tests/support/FileSizeLimit.hpp"
#include "tests/support/ScopedEnvironment.hpp"

using namespace pellix;
namespace fs = std::filesystem;

namespace {

// The tests open the editor on a portrait, press a button or post a notification, and then compare
// what is left behind (album files, the project, alerts, the navigation stack) with the picture
// the editor held. Two pictures serve as the measure: container().compareImageRef, the applied
// one, and drawnBytes(), which includes pending strokes. Two clocks are in play: settle() steps
// the manual clock that drives animations, while waitFor() and settlePictureWrites() wait for work
// on other threads, so a file should be read only after the right one. Permission, the space
// reader and the review token are process-wide, which is why the fixture resets them around the
// tests.
constexpr std::uint64_t MiB = 1024 * 1024;

class EditorExport : public test::EditorFixture {
public:
    void SetUp() override {
        EditorFixture::SetUp();
        // The third save in the first test shows that the prompt is not repeated once it has been
        // made. Without this reset, a test run earlier in the same process could use it up, and
        // the second save would count no request.
        AppStoreReview::resetOnceTokenForTesting();
        media::MediaAuthorization::setStatus(media::MediaService::photoLibrary, media::AuthorizationStatus::authorized);
    }
    void TearDown() override {
        // Both settings are also restored inside the loop of outcomes, but a failed ASSERT leaves
        // that loop early. Resetting them here keeps a full disk or a refused permission from
        // reaching the next test.
        SpaceChecker::setSpaceReader(nullptr);
        media::MediaAuthorization::setStatus(media::MediaService::photoLibrary, media::AuthorizationStatus::authorized);
        EditorFixture::TearDown();
    }
    // A missing album folder, or a plain file standing in its place, sets ec, and the loop then
    // ends at once with an empty list instead of throwing. A count can therefore be taken before
    // the first save has made the folder.
    static std::vector<fs::path> savedPhotos() {
        std::vector<fs::path> found;
        std::error_code ec;
        const fs::path album = core::Paths::pictures() / media::SavedPhotosAlbum::albumName;
        for (fs::directory_iterator it(album, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".png") found.push_back(it->path());
        return found;
    }
    // The label that shows an alert's message, and its lines as it lays them out.
    static const ui::Label* messageLabel(ui::AlertController& alert) {
        // Depth first with an explicit stack, so the last subview is visited first. The label is
        // found by its text, and the returned pointer belongs to the alert's view tree: keep the
        // alert alive while using it. Null means no label carries the message.
        std::vector<ui::View*> views{&alert.view()};
        while (!views.empty()) {
            ui::View* view = views.back();
            views.pop_back();
            if (const auto* label = dynamic_cast<ui::Label*>(view); label && label->text() == alert.message()) return label;
            for (const auto& subview : view->subviews()) views.push_back(subview.get());
        }
        return nullptr;
    }
    // The layout is computed afresh from the label's present bounds, so the alert has to be
    // settled first or the lines will not be those on the screen.
    static std::vector<ui::TextLine> linesOf(const ui::Label& label) {
        return ui::TextLayout(label.text(), label.font(), label.bounds().width(), label.numberOfLines(), label.lineBreakMode())
            .lines();
    }
    // The reader ignores its path and gives the pair (4 × bytes, bytes): for 201 MiB that is 804
    // MiB and 201 MiB. It stays in force until another reader is set or nullptr clears it.
    static void freeSpace(std::uint64_t bytes) {
        SpaceChecker::setSpaceReader([bytes](const fs::path&) { return FileSystemSpace{bytes * 4, bytes}; });
    }
    // Taps save and lets the write, the overlay and the review check run.
    void save() { tapSaveAndWait(); }
    // Compares counts, not names or contents, with the number noteSaved() stored last; call
    // noteSaved() just before the save. A file overwritten in place would not be noticed.
    bool savedPhotosChanged() { return savedPhotos().size() != before_; }
    void noteSaved() { before_ = savedPhotos().size(); }

private:
    std::size_t before_ = 0;
};

}  // namespace

TEST_F(EditorExport, SaveWritesTheAppliedPictureToThePhotoLibraryAndAsksForAReviewOnTheSecondSaveOnly) {
    open(test::portraitImage());
    // The request counter runs on for the whole process, so only the difference from this start
    // value means anything here.
    const int reviews = media::ReviewRequest::requestsMade();
    for (int save = 1; save <= 3; ++save) {
        SCOPED_TRACE(save);
        noteSaved();
        // The loop variable hides the method of the same name, hence this->.
        this->save();
        // The album must start empty and grow by one file per save; a save that wrote over the
        // previous picture would fail on the second turn.
        ASSERT_EQ(savedPhotos().size(), static_cast<std::size_t>(save));
        EXPECT_TRUE(screen->view().isUserInteractionEnabled());
        EXPECT_EQ(core::UserDefaults::standard().integerForKey(AppStoreReview::savedImageCountKey), save);
        // Expected differences are 0, 1 and 1 after saves 1, 2 and 3: the second save asks, and
        // the third must not ask again.
        EXPECT_EQ(media::ReviewRequest::requestsMade() - reviews, save >= 2 ? 1 : 0);
    }
    ASSERT_TRUE(screen->exportManager->lastSavedFile);
    auto written = img::Image::load(*screen->exportManager->lastSavedFile);
    ASSERT_TRUE(written);
    // PNG is lossless, so the decoded file can be compared byte for byte with the applied picture.
    EXPECT_EQ(test::pixelBytes(*written), test::pixelBytes(container().compareImageRef));
}

// After a save, the card says where the picture went, whole, and stays long enough to read it.
TEST_F(EditorExport, TheSavedCardSaysWhereThePictureWent) {
    open(test::portraitImage());
    tap(*screen->btnSave);
    // Sharing ownership lets the card be examined after the screen has removed it, as the last
    // check does.
    std::shared_ptr<SaveSuccessView> card;
    ASSERT_TRUE(waitFor([&] {
        // The wait itself runs on the system clock, so the predicate has to step the manual clock
        // for animations to move. Steps of 0.05 s are short enough to catch the card soon after it
        // appears.
        settle(0.05);
        for (const auto& view : screen->view().subviews())
            if (auto found = std::dynamic_pointer_cast<SaveSuccessView>(view)) card = found;
        return card != nullptr;
    }, 60)) << "no card after the save";
    settle(2);  // faded in, still held
    ASSERT_TRUE(screen->exportManager->lastSavedFile);
    const fs::path saved = *screen->exportManager->lastSavedFile;
    ASSERT_TRUE(card->placeLabel());
    const ui::Label& place = *card->placeLabel();
    EXPECT_EQ(place.text(), AlertManager::placeText(saved));
    EXPECT_NE(place.text().find(saved.filename().string()), std::string::npos) << "the file's own name is said";
    EXPECT_FALSE(place.isHidden());
    EXPECT_GT(card->layer().presentation().opacity, 0.9) << "still shown while the user reads it";
    // A height of 1e6 is in effect no limit, so this is the height the whole text needs at the
    // label's real width. The half point allowed below absorbs rounding.
    const core::Size2D needed = place.sizeThatFits({place.bounds().width(), 1e6});
    EXPECT_LE(needed.height, place.bounds().height() + 0.5) << "the place is cut";
    writeScreen("editor-saved-card.png");
    settle(3);
    EXPECT_FALSE(card->superview()) << "the card goes";
}

TEST_F(EditorExport, EverySaveOutcomeGivesTheScreenItsTouchesBack) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* alertTitle;  // none: the save succeeds
    };
    // The first two rows bracket the room a save needs: 201 MiB is enough, 200 MiB and 7 bytes is
    // not. The album row must stay last, since it deletes the album and leaves a file in its place
    // that nothing in the loop removes; a successful save placed after it would fail.
    const Case cases[] = {
        {"just enough room", [] { freeSpace(201 * MiB); }, nullptr},
        {"full disk", [] { freeSpace(200 * MiB + 7); }, "Not enough storage"},
        {"permission refused",
         [] { media::MediaAuthorization::setStatus(media::MediaService::photoLibrary, media::AuthorizationStatus::denied); },
         "Permission Denied!"},
        {"album cannot be written",
         [] {
             // A file where the album's folder should be: the write fails as on a read-only disk.
             const fs::path album = core::Paths::pictures() / media::SavedPhotosAlbum::albumName;
             fs::remove_all(album);
             // The temporary stream is closed at the end of the statement, so the file is in place
             // before the save begins. The folder has to go first, because a directory cannot be
             // opened for writing.
             std::ofstream(album) << "in the way";
         },
         "Could Not Save"},
    };
    open(test::portraitImage());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        noteSaved();
        save();
        // save() gives up after 600 turns without complaint, so this check is what turns a screen
        // left blocked into a failure.
        EXPECT_TRUE(screen->view().isUserInteractionEnabled());
        const auto alert = shownAlert();
        if (!c.alertTitle) {
            EXPECT_FALSE(alert);
            EXPECT_TRUE(savedPhotosChanged());
        } else {
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->alertTitle(), c.alertTitle);
            writeScreen(std::string("editor-save-") + c.name + ".png");
            // The alert has to be gone before the next case, whose tap on save is meant for the
            // screen beneath it.
            alert->tapAction(0);
            settle();
        }
        SpaceChecker::setSpaceReader(nullptr);
        media::MediaAuthorization::setStatus(media::MediaService::photoLibrary, media::AuthorizationStatus::authorized);
    }
}

// With a tool's strokes pending, each button hands out what the screen shows: the strokes are
// applied first, as the tool's done applies them, and become a project step.
TEST_F(EditorExport, SaveShareAndBackApplyAToolsPendingStrokesFirst) {
    struct Case {
        const char* name;
        std::function<void(EditorExport&)> press;
        std::function<img::ImagePtr(EditorExport&)> handedOut;
    };
    // A missing or unreadable file becomes a null picture, which pixelBytes() turns into an empty
    // list, so it shows up as a failed comparison and not as a null dereference.
    const auto loaded = [](const std::optional<fs::path>& file) -> img::ImagePtr {
        if (!file) return nullptr;
        auto picture = img::Image::load(*file);
        return picture ? *picture : nullptr;
    };
    const Case cases[] = {
        {"save",
         [](EditorExport& t) {
             t.screen->onSaveButtonPressed();
             for (int turn = 0; turn < 600 && !t.screen->view().isUserInteractionEnabled(); ++turn) {
                 // The predicate is never true, so this just runs the main queue for 0.05 s of
                 // real time. Together with the 0.5 s step below, 600 turns allow about 30 s of
                 // real time for the write and 300 s of manual time for the overlay.
                 t.waitFor([] { return false; }, 0.05);
                 t.settle(0.5);
             }
         },
         [&](EditorExport& t) { return loaded(t.screen->exportManager->lastSavedFile); }},
        {"share",
         [](EditorExport& t) {
             t.screen->shareButtonPressed(t.screen->btnShare.get());
             t.settle();
             const auto sheet = t.shownAlert();
             // A failed ASSERT here returns from the lambda alone; the loop goes on and the
             // comparison of the handed-out picture fails as well.
             ASSERT_TRUE(sheet);
             sheet->tapAction(1);  // Save Copy
             t.settle();
         },
         [&](EditorExport& t) { return loaded(t.screen->lastSharedFile); }},
        {"back",
         [](EditorExport& t) {
             t.screen->onBackButtonPressed();
             t.settle();
             test::settlePictureWrites();
         },
         [](EditorExport& t) {
             const auto project = activeMakeupProject();
             return project ? project->editedImage() : nullptr;
         }},
    };
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);  // the home screen beneath
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(test::portraitImage());
        const auto before = test::pixelBytes(container().compareImageRef);
        openTool(FeatureIndex::Face, Tool::Reshape);
        stroke({0.45, 0.35}, {0.55, 0.35});
        ASSERT_TRUE(container().hasChanges());
        // Taken before the press, because the press applies the strokes and closes the tool.
        const auto shown = test::drawnBytes(canvas());
        // Without a visible change, the comparison below could pass on a picture that never
        // received the strokes.
        ASSERT_NE(shown, before);
        c.press(*this);
        EXPECT_EQ(menu().activeTool(), Tool::None);
        EXPECT_EQ(test::pixelBytes(c.handedOut(*this)), shown);
        // Share ends with an alert of its own, which must be closed before the next case opens its
        // screen.
        if (auto alert = shownAlert()) {
            alert->tapAction(0);
            settle();
        }
    }
}

// An edit that cannot be kept in the project (a full disk) leaves the project as it was: no
// edited picture, no project picture, the stored row as before. The user is told in an alert and
// the screen stays: back does not leave, and a close of the window is refused once.
TEST_F(EditorExport, AnEditThatCannotBeKeptLeavesTheProjectAsItWasAndSaysSo) {
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);  // the home screen beneath
    bool closeRefused = false;
    const struct {
        const char* name;
        std::function<void(EditorExport&)> save;
        const char* says;
    } cases[] = {
        {"back", [](EditorExport& t) { t.tap(*t.screen->btnBack); }, "The project is as it was before."},
        {"the app going to the background",
         [](EditorExport&) {
             core::NotificationCenter::defaultCenter().post(core::applicationDidEnterBackgroundNotification);
         },
         "The project is as it was before."},
        {"closing the window",
         [&](EditorExport&) {
             const auto request = std::make_shared<host::WindowCloseRequest>();
             core::NotificationCenter::defaultCenter().post(host::windowWillCloseNotification, nullptr,
                                                            {{host::windowCloseRequestKey, request}});
             // The flag is read straight after post(), so the refusal has to be made inside the
             // observer's call; one made on a later turn would be missed.
             closeRefused = request->refused;
         },
         "Close the window again to leave without this edit."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(test::portraitImage());
        // Writes started by opening the project must finish first, or the size limit below would
        // hit them instead of the save under test.
        test::settlePictureWrites();
        const auto project = activeMakeupProject();
        ASSERT_TRUE(project);
        project->updateRetouchApplied(true);  // as the retouch tool marks it
        {
            // Files may not grow beyond 64 KiB inside this block, which makes the picture's write
            // fail. The limit ends with the block, so the screenshot below can be written.
            test::ScopedFileSizeLimit full(64 * 1024);
            c.save(*this);
        }
        settle();
        const auto alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitle(), "Could Not Save");
        // This is the system's own text for the failed write, so the alert passes on the cause as
        // well as the outcome.
        EXPECT_NE(alert->message().find("File too large"), std::string::npos) << alert->message();
        EXPECT_NE(alert->message().find(c.says), std::string::npos) << alert->message();
        writeScreen(std::string("editor-not-saved-") + c.name + ".png");
        for (const auto& path : {project->editedImagePath(), project->projectImagePath(), project->thumbImagePath()})
            EXPECT_FALSE(fs::exists(path)) << path;
        // The mark was set to true on the project above, yet the stored row must still say false.
        // An empty optional would fail too, so the row has to exist.
        EXPECT_EQ(test::storedRetouch(project->dto()->guid()), std::optional<bool>(false));
        EXPECT_EQ(navigation->topViewController(), screen.get()) << "the screen stays";
        alert->tapAction(0);
        settle();
        // The user leaves without the edit; the next case opens a screen of its own.
        navigation->popToRootViewController(false);
        screen.reset();
        settle();
    }
    EXPECT_TRUE(closeRefused);
}

TEST_F(EditorExport, ShareSavesACopyWhenAskedAndOtherwiseNothing) {
    open(test::portraitImage());
    tap(*screen->btnShare);
    settle();
    auto sheet = shownAlert();
    ASSERT_TRUE(sheet);
    writeScreen("editor-share-sheet.png");
    sheet->tapAction(0);  // Cancel
    settle();
    // Cancelling must record no file; the check comes before the second tap, which does save one.
    EXPECT_FALSE(screen->lastSharedFile);
    tap(*screen->btnShare);
    settle();
    sheet = shownAlert();
    ASSERT_TRUE(sheet);
    sheet->tapAction(1);  // Save Copy
    settle();
    ASSERT_TRUE(screen->lastSharedFile);
    EXPECT_TRUE(fs::exists(*screen->lastSharedFile));
    const auto said = shownAlert();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->alertTitle(), "Saved a Copy");
}

// Share says where the copy will go, and then where it went, as the save's card says where a save
// went: under the home folder from "~". The sheet's words wrap between them, its folder whole on
// a line; the answer's place stands on one line. Clicked through the screen's buttons.
TEST_F(EditorExport, ShareSaysWhereTheCopyGoesAsSaveDoesWithItsFolderWhole) {
    const fs::path home = core::Paths::pictures().parent_path();
    test::ScopedEnvironment atHome({{"HOME", home.string()}});
    // With a home of /tmp/u, the file /tmp/u/Pictures/Shared/a.png becomes
    // ~/Pictures/Shared/a.png. HOME is pointed at the same folder, so the app's own shortening can
    // be held against this one.
    const auto shortForm = [&](const fs::path& file) { return "~/" + file.lexically_relative(home).string(); };
    open(test::portraitImage());
    save();
    ASSERT_TRUE(screen->exportManager->lastSavedFile);
    EXPECT_EQ(AlertManager::placeText(*screen->exportManager->lastSavedFile), shortForm(*screen->exportManager->lastSavedFile))
        << "the form the save's card shows";

    tap(*screen->btnShare);
    settle();
    const auto sheet = shownAlert();
    ASSERT_TRUE(sheet);
    const std::string folder = shortForm(core::Paths::pictures() / "Shared");
    EXPECT_EQ(sheet->message(), "This desktop has no share services. Save a copy of the picture in " + folder + "?");
    const ui::Label* sheetText = messageLabel(*sheet);
    ASSERT_TRUE(sheetText);
    const auto sheetLines = linesOf(*sheetText);
    ASSERT_GE(sheetLines.size(), 2u);
    // The last line must be as wide as the folder and its question mark alone: a folder broken
    // across lines would leave it narrower, and words before the folder would make it wider.
    EXPECT_NEAR(sheetLines.back().width, sheetText->font().width(folder + "?"), 1) << "the folder whole on the last line";
    writeScreen("editor-share-sheet-place.png");

    ASSERT_TRUE(sheet->buttonForAction(1));
    tap(*sheet->buttonForAction(1));  // Save Copy
    settle();
    ASSERT_TRUE(screen->lastSharedFile);
    const auto said = shownAlert();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->alertTitle(), "Saved a Copy");
    EXPECT_EQ(said->message(), shortForm(*screen->lastSharedFile));
    const ui::Label* saidText = messageLabel(*said);
    ASSERT_TRUE(saidText);
    EXPECT_EQ(linesOf(*saidText).size(), 1u) << "the place on one line";
    writeScreen("editor-share-saved-place.png");
}

TEST_F(EditorExport, BackKeepsTheEditedPictureInTheProjectAndLeaves) {
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);  // the home screen beneath
    open(test::portraitImage());
    openTool(FeatureIndex::Face, Tool::Reshape);
    stroke({0.45, 0.35}, {0.55, 0.35});
    // Done applies the strokes, so compareImageRef read below already holds the edit.
    menu().btnDone(nullptr);
    settle();
    const auto edited = test::pixelBytes(container().compareImageRef);
    // Fetched before leaving, so the checks after back look at this same project whatever is
    // active by then.
    const auto project = activeMakeupProject();
    ASSERT_TRUE(project);
    tap(*screen->btnBack);
    settle();
    test::settlePictureWrites();
    EXPECT_NE(navigation->topViewController(), screen.get());
    EXPECT_FALSE(screen->projectUndoManager().canUndo());
    ASSERT_TRUE(project->editedImage()) << "the edit stays with the project";
    EXPECT_EQ(test::pixelBytes(project->editedImage()), edited);
    EXPECT_TRUE(fs::exists(project->editedImagePath()));
    EXPECT_TRUE(project->projectImage());
    EXPECT_TRUE(project->thumbImage());
}

TEST_F(EditorExport, BackWithoutAProjectStays) {
    open(test::portraitImage());
    // Back has no project to keep the picture in, and the test requires it to stay rather than
    // drop the edit.
    ProjectManager::shared().setActiveProject(nullptr);
    tap(*screen->btnBack);
    settle();
    EXPECT_EQ(navigation->topViewController(), screen.get());
}

TEST_F(EditorExport, GoingToTheBackgroundSavesTheAppliedPictureNotPendingStrokes) {
    open(test::portraitImage());
    openTool(FeatureIndex::Face, Tool::Reshape);
    stroke({0.45, 0.35}, {0.55, 0.35});
    menu().btnDone(nullptr);
    settle();
    const auto applied = test::pixelBytes(container().compareImageRef);
    openTool(FeatureIndex::Face, Tool::Reshape);
    // This second stroke stays pending. Unlike save, share and back, going to the background must
    // leave it out, so the stored file has to match the picture after the first stroke.
    stroke({0.3, 0.6}, {0.4, 0.7});
    ASSERT_TRUE(container().hasChanges());
    ui::Application::shared().enterBackground();
    test::settlePictureWrites();
    ui::Application::shared().becomeActive();
    const auto project = activeMakeupProject();
    ASSERT_TRUE(project);
    // Read from disk and not from the project's memory, since the file is what would survive the
    // app being ended.
    auto stored = img::Image::load(project->editedImagePath());
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ(test::pixelBytes(*stored), applied);
    EXPECT_TRUE(fs::exists(project->thumbImagePath()));
    EXPECT_TRUE(fs::exists(project->projectImagePath()));
}
