#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Console.hpp"
#include "platform/core/Files.hpp"
#include "platform/core/Paths.hpp"
#include "projects/MakeupProject.hpp"
#include "projects/ProjectManager.hpp"
#include "projects/ProjectType.hpp"
#include "projects/RectString.hpp"
#include "tests/projects/ProjectTestSupport.hpp"
#include "tests/support/HeldFileLock.hpp"
#include "tests/support/HeldQueue.hpp"
#include "tests/support/HeldStore.hpp"

namespace pellix {
namespace {

namespace fs = std::filesystem;
using test::pixelSize;
using test::settlePictureWrites;
using test::solidPicture;

class ProjectPicturesTest : public test::ProjectStoreFixture {
protected:
    std::shared_ptr<MakeupProject> newMakeupProject() {
        auto made = manager_.createProjectForType(ProjectTypeMakeup);
        EXPECT_TRUE(made.ok()) << made.error();
        return std::dynamic_pointer_cast<MakeupProject>(made.value());
    }
    std::shared_ptr<Project> newPlainProject() { return manager_.createProjectForType(ProjectTypePhotoEdit).value(); }
    // A project with its original and an edit saved, whose edited picture is green 50.
    std::shared_ptr<MakeupProject> projectWithAnEdit() {
        auto project = newMakeupProject();
        project->setOriginalImage(solidPicture(120, 160, {9, 9, 9}));
        settlePictureWrites();
        EXPECT_TRUE(project->saveEdit(solidPicture(120, 160, {0, 50, 0})).ok());
        return project;
    }
    // No temporary file or landing of a save is left in the folder.
    static void expectNothingLeftOfASave() {
        for (const auto& entry : fs::directory_iterator(core::Paths::documents()))
            EXPECT_FALSE(entry.path().filename().string().starts_with('.')) << entry.path() << " is left of a save";
    }

    ProjectManager manager_;
};

TEST_F(ProjectPicturesTest, FilesAreNamedAfterTheGuidInDocuments) {
    auto project = newMakeupProject();
    const std::string guid = project->dto()->guid();
    const fs::path documents = core::Paths::documents();
    EXPECT_EQ(project->originalImagePath(), documents / (guid + "_original.png"));
    EXPECT_EQ(project->thumbImagePath(), documents / (guid + "_thumb.png"));
    EXPECT_EQ(project->projectImagePath(), documents / (guid + "_project.png"));
    EXPECT_EQ(project->editedImagePath(), documents / (guid + "_edited.png"));
}

TEST_F(ProjectPicturesTest, StoredSizesFollowTheScreen) {
    struct Case {
        const char* name;
        ui::UserInterfaceIdiom idiom;
        core::Size2D screen;
        double scale;
        cv::Size thumb;
        cv::Size makeupProjectPicture;
    };
    // A 1200 × 1600-point picture: the thumbnail is a quarter per side, a makeup project picture a
    // third (a half on a pad), all in points at the screen's scale.
    const std::vector<Case> cases = {
        {"phone 3x", ui::UserInterfaceIdiom::phone, {414, 896}, 3, {900, 1200}, {1200, 1600}},
        {"phone 2x", ui::UserInterfaceIdiom::phone, {375, 667}, 2, {600, 800}, {800, 1067}},
        {"pad 2x", ui::UserInterfaceIdiom::pad, {768, 1024}, 2, {600, 800}, {1200, 1600}},
        {"no idiom 1x", ui::UserInterfaceIdiom::unspecified, {800, 600}, 1, {300, 400}, {400, 534}},
    };
    for (const auto& c : cases) {
        test::ScopedDevice device(c.idiom, c.screen, c.scale);
        auto makeup = newMakeupProject();
        auto plain = newPlainProject();
        const auto picture = solidPicture(1200, 1600, {50, 100, 150});
        makeup->setOriginalImage(picture);
        makeup->setThumbImage(picture);
        makeup->setProjectImage(picture);
        plain->setProjectImage(picture);
        ASSERT_TRUE(makeup->setEditedImage(picture).ok());
        settlePictureWrites();
        EXPECT_EQ(pixelSize(makeup->originalImagePath()), cv::Size(1200, 1600)) << c.name;
        EXPECT_EQ(pixelSize(makeup->editedImagePath()), cv::Size(1200, 1600)) << c.name;
        EXPECT_EQ(pixelSize(makeup->thumbImagePath()), c.thumb) << c.name;
        EXPECT_EQ(pixelSize(makeup->projectImagePath()), c.makeupProjectPicture) << c.name;
        EXPECT_EQ(pixelSize(plain->projectImagePath()), cv::Size(1200, 1600)) << c.name;

        // The synchronous writes size their pictures the same way.
        ASSERT_TRUE(makeup->saveThumbImageOnMain(picture).ok());
        ASSERT_TRUE(makeup->saveProjectImageOnMain(picture).ok());
        EXPECT_EQ(pixelSize(makeup->thumbImagePath()), c.thumb) << c.name;
        EXPECT_EQ(pixelSize(makeup->projectImagePath()), c.makeupProjectPicture) << c.name;
    }
}

TEST_F(ProjectPicturesTest, PicturesOfAnotherScaleAreSizedInPoints) {
    test::ScopedDevice device(ui::UserInterfaceIdiom::phone, {375, 667}, 3);
    auto project = newMakeupProject();
    const auto retina = solidPicture(1200, 1600, {0, 0, 0}, 2.0);  // 600 × 800 points
    project->setThumbImage(retina);
    project->setOriginalImage(retina);
    settlePictureWrites();
    EXPECT_EQ(pixelSize(project->thumbImagePath()), cv::Size(450, 600));
    EXPECT_EQ(pixelSize(project->originalImagePath()), cv::Size(1200, 1600));
}

TEST_F(ProjectPicturesTest, PicturesLoadOnDemandAndAgainAfterAMemoryWarning) {
    auto project = newMakeupProject();
    project->setOriginalImage(solidPicture(20, 10, {1, 2, 3}));
    ASSERT_TRUE(project->setEditedImage(solidPicture(20, 10, {4, 5, 6})).ok());
    settlePictureWrites();
    const auto cachedOriginal = project->originalImage();
    EXPECT_EQ(project->originalImage(), cachedOriginal);

    project->receivedMemoryWarning();
    const auto reloaded = project->originalImage();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded, cachedOriginal);
    EXPECT_EQ(reloaded->size(), (core::Size2D{20, 10}));
    ASSERT_NE(project->editedImage(), nullptr);

    // Clearing the edited picture touches only the cache.
    const auto edited = project->editedImage();
    EXPECT_FALSE(project->setEditedImage(nullptr).value());
    EXPECT_TRUE(fs::exists(project->editedImagePath()));
    EXPECT_NE(project->editedImage(), edited);
    EXPECT_EQ(project->editedImage()->size(), (core::Size2D{20, 10}));

    // A picture only kept in memory is gone after the warning.
    project->setInMemoryProjectImage(solidPicture(4, 4, {0, 0, 0}));
    project->receivedMemoryWarning();
    core::ConsoleCapture console;
    EXPECT_EQ(project->projectImage(), nullptr);
}

TEST_F(ProjectPicturesTest, OfTwoWritesOfOnePictureTheLaterOneWins) {
    auto project = newMakeupProject();
    const auto older = solidPicture(400, 400, {255, 0, 0});
    const auto newer = solidPicture(400, 400, {0, 255, 0});

    project->setThumbImage(older);
    project->setThumbImage(newer);
    settlePictureWrites();
    EXPECT_EQ(test::middlePixel(project->thumbImagePath())[1], 255);

    // The background write is still waiting when the synchronous one lands; it must not undo it.
    project->setThumbImage(older);
    ASSERT_TRUE(project->saveThumbImageOnMain(newer).ok());
    settlePictureWrites();
    EXPECT_EQ(test::middlePixel(project->thumbImagePath())[1], 255);

    std::vector<bool> outcomes;
    project->setProjectImage(newer, [&](const core::Result<bool>& r) { outcomes.push_back(r.value()); });
    ASSERT_TRUE(project->saveProjectImageOnMain(older).ok());
    settlePictureWrites();
    EXPECT_EQ(outcomes, std::vector<bool>{false});  // made moot by the later write
    EXPECT_EQ(test::middlePixel(project->projectImagePath())[0], 255);
}

TEST_F(ProjectPicturesTest, AWriteOnItsWayDoesNotBringBackARemovedProject) {
    auto project = newMakeupProject();
    project->setOriginalImage(solidPicture(64, 64, {1, 1, 1}));
    settlePictureWrites();
    project->setThumbImage(solidPicture(400, 400, {2, 2, 2}));
    const auto thumb = project->thumbImagePath();
    ASSERT_TRUE(manager_.removeActiveProject().value());
    settlePictureWrites();
    EXPECT_FALSE(fs::exists(thumb));
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(core::Paths::documents()))
        if (entry.path().extension() != ".sqlite" && entry.path().string().find(".sqlite-") == std::string::npos)
            left.push_back(entry.path());
    EXPECT_TRUE(left.empty()) << left.front();
}

TEST_F(ProjectPicturesTest, ABrokenOrMissingPictureIsAbsentWithAReasonAndTheRestLoads) {
    std::vector<std::string> guids;
    for (int i = 0; i < 3; ++i) {
        auto project = newMakeupProject();
        project->setOriginalImage(solidPicture(30, 20, {1, 2, 3}));
        project->setThumbImage(solidPicture(30, 20, {1, 2, 3}));
        guids.push_back(project->dto()->guid());
    }
    settlePictureWrites();
    const fs::path documents = core::Paths::documents();
    std::ofstream(documents / (guids[0] + "_thumb.png"), std::ios::trunc) << "\x89PNG\r\n\x1a\n garbage";
    fs::remove(documents / (guids[1] + "_thumb.png"));

    test::reopenStore();
    ProjectManager fresh;
    // The thumbnail a project lacks is made off the main thread: here it is not there yet.
    test::HeldQueue thumbnailsWait(core::DispatchQueue::named(ThumbnailMaker::queueLabel));
    const auto list = fresh.allProjets();
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list.value().size(), 3u);
    core::ConsoleCapture console;
    for (const auto& project : list.value()) {
        const auto& guid = project->dto()->guid();
        EXPECT_EQ(project->thumbImage() != nullptr, guid == guids[2]) << guid;
        EXPECT_NE(project->originalImage(), nullptr);
    }
    EXPECT_TRUE(console.contains("Project:: thumbnail picture unavailable: " +
                                 (documents / (guids[0] + "_thumb.png")).string()));
    EXPECT_TRUE(console.contains("Project:: thumbnail picture unavailable: cannot open image file " +
                                 (documents / (guids[1] + "_thumb.png")).string()));
}

TEST_F(ProjectPicturesTest, AFailedWriteIsReportedAndLeavesNothingBehind) {
    auto project = newMakeupProject();
    // A folder standing where the file goes makes every write of it fail, whoever runs the test.
    for (const auto& occupied : {project->thumbImagePath(), project->projectImagePath()})
        fs::create_directories(occupied / "occupied");
    std::optional<core::Result<bool>> reported;
    project->setThumbImage(solidPicture(40, 40, {9, 9, 9}), [&](const core::Result<bool>& r) { reported = r; });
    core::ConsoleCapture console;
    project->setProjectImage(solidPicture(40, 40, {9, 9, 9}));
    settlePictureWrites();
    const auto sync = project->saveThumbImageOnMain(solidPicture(40, 40, {9, 9, 9}));

    ASSERT_TRUE(reported.has_value());
    EXPECT_FALSE(reported->ok());
    EXPECT_NE(reported->error().find(project->thumbImagePath().string()), std::string::npos);
    EXPECT_FALSE(sync.ok());
    EXPECT_TRUE(console.contains("Project:: could not write " + project->projectImagePath().string()));
    for (const auto& entry : fs::directory_iterator(core::Paths::documents()))
        EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
}

// An edit saved without the window waiting: its three pictures land together and the project
// keeps them; a save asked for later that lands first makes it moot (the later edit stays); a save
// that cannot complete reports why and leaves the files as they were.
TEST_F(ProjectPicturesTest, AnEditSavedInTheBackgroundLandsWholeOrNotAtAll) {
    const auto older = solidPicture(120, 160, {200, 0, 0}), newer = solidPicture(120, 160, {0, 200, 0});
    struct Case {
        const char* name;
        std::function<void(MakeupProject&)> meanwhile;  // on the main thread, before the save lands
        bool landed;
        int editedGreen;  // of the edited picture on disk; -1 for none
    };
    const Case cases[] = {
        {"alone", [](MakeupProject&) {}, true, 0},
        {"a later save landed first", [&](MakeupProject& p) { ASSERT_TRUE(p.saveEdit(newer).ok()); }, false, 200},
        {"its file cannot be replaced",
         [](MakeupProject& p) { fs::create_directories(p.editedImagePath() / "occupied"); }, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto project = newMakeupProject();
        project->setOriginalImage(solidPicture(120, 160, {9, 9, 9}));
        settlePictureWrites();
        std::optional<core::Result<bool>> heard;
        project->saveEditInBackground(older, [&](const core::Result<bool>& saved) { heard = saved; });
        c.meanwhile(*project);
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return heard.has_value(); }, 60));
        EXPECT_EQ(heard->ok() && heard->value(), c.landed) << (heard->ok() ? "" : heard->error());
        if (c.editedGreen < 0) {
            EXPECT_FALSE(heard->ok());
            EXPECT_NE(heard->error().find(project->editedImagePath().string()), std::string::npos) << heard->error();
            EXPECT_FALSE(fs::exists(project->thumbImagePath())) << "no picture of a failed save stays";
            EXPECT_FALSE(fs::exists(project->projectImagePath()));
        } else {
            EXPECT_EQ(test::middlePixel(project->editedImagePath())[1], c.editedGreen);
            EXPECT_EQ(test::middlePixel(project->thumbImagePath())[1], c.editedGreen);
            EXPECT_EQ(test::middlePixel(project->projectImagePath())[1], c.editedGreen);
            EXPECT_EQ(project->editedImage(), c.landed ? older : newer) << "the project keeps what landed";
        }
        for (const auto& entry : fs::directory_iterator(core::Paths::documents()))
            EXPECT_FALSE(entry.path().filename().string().starts_with('.')) << entry.path() << " is left of the save";
    }
}

// A picture, or the store, another program holds locked is never waited for on the main thread. An
// edit saved in the background waits off it, with the edits after it behind it, and each lands in
// turn, its row with it, once the lock goes; a save at once fails, and so do the edits still
// waiting when the app ends, saying why. The same whether the set's first file is held, or a later
// one (the thumbnail), when the files before it were locked by the app's own try and must be let go
// for the next, or the store its row goes to, when every file was.
TEST_F(ProjectPicturesTest, AnEditWhosePictureOrStoreAnotherProgramHoldsLockedLandsWhenTheLockGoes) {
    const auto project = projectWithAnEdit();
    const auto editedGreen = [&] { return int(test::middlePixel(project->editedImagePath())[1]); };
    const auto storedRetouch = [&] { return test::storedRetouch(project->dto()->guid()); };
    // `hold` makes what another program holds; each holder's edits have a green of their own (`shade`).
    const auto waitFor = [&](const auto& hold, const std::string& why, int shade) {
        for (const bool lockGoes : {true, false}) {
            SCOPED_TRACE(lockGoes ? "the lock goes" : "the app ends first");
            project->updateRetouchApplied(false);
            ASSERT_TRUE(project->save().ok());
            const int before = editedGreen();
            const auto held = hold();
            ASSERT_TRUE(held->held());
            project->updateRetouchApplied(true);
            std::vector<std::pair<int, core::Result<bool>>> heard;  // each edit's green, in the order heard
            for (const int green : {100, 200})
                project->saveEditInBackground(
                    solidPicture(120, 160, {0, double(green + shade), 0}),
                    [&heard, green](const core::Result<bool>& saved) { heard.emplace_back(green, saved); });
            settlePictureWrites();  // written, and tried on the main queue
            EXPECT_TRUE(heard.empty()) << "the edits wait for the lock";
            EXPECT_EQ(editedGreen(), before);
            EXPECT_EQ(storedRetouch(), false) << "the row waits with its edit";
            const auto atOnce = project->saveEdit(solidPicture(120, 160, {0, 150, 0}));
            ASSERT_FALSE(atOnce.ok());
            EXPECT_NE(atOnce.error().find(why), std::string::npos) << atOnce.error();
            if (lockGoes) {
                held->release();
                ASSERT_TRUE(core::RunLoop::runUntil([&] { return heard.size() == 2; }, 60));
                for (const auto& [green, saved] : heard) EXPECT_TRUE(saved.ok() && saved.value()) << green;
                EXPECT_EQ(heard.front().first, 100) << "in the order asked for";
                EXPECT_EQ(editedGreen(), 200 + shade);
                EXPECT_EQ(storedRetouch(), true);
            } else {
                PictureFileWriter::shared().flushSets();
                ASSERT_EQ(heard.size(), 2u);
                for (const auto& [green, saved] : heard) {
                    ASSERT_FALSE(saved.ok()) << green;
                    EXPECT_NE(saved.error().find(why), std::string::npos) << saved.error();
                }
                EXPECT_EQ(editedGreen(), before);
                EXPECT_EQ(storedRetouch(), false);
            }
            if constexpr (requires { held->releasedByFailsafe(); }) {
                EXPECT_FALSE(held->releasedByFailsafe()) << "the main thread waited for the lock";
            }
            expectNothingLeftOfASave();
        }
    };
    const auto lockOf = [](const fs::path& file) { return [file] { return std::make_unique<test::HeldFileLock>(file); }; };
    const auto lockedBy = [](const fs::path& file) { return file.string() + ": another program holds it locked"; };
    {
        SCOPED_TRACE("the edited picture, first of the set (flock FILE sleep 15)");
        waitFor(lockOf(project->editedImagePath()), lockedBy(project->editedImagePath()), 0);
    }
    {
        SCOPED_TRACE("the thumbnail, a later file of the set");
        waitFor(lockOf(project->thumbImagePath()), lockedBy(project->thumbImagePath()), 10);
    }
    {
        SCOPED_TRACE("the store the row goes to (sqlite3 FILE 'BEGIN EXCLUSIVE; ...')");
        const auto store = support::ZVKeyedContext::storeFileForKey(kCoreDataModelsKey);
        waitFor([&] { return std::make_unique<test::HeldStore>(store); },
                "cannot save " + store.string() + ": another program holds it locked", 20);
    }
}

// What stands at a picture's name in place of the picture, a FIFO or a symbolic link (to a picture
// outside the app's folders), is neither waited on nor followed when an edit is saved: the save
// fails, says why as a failed save does, and leaves every file as it was, whether it is saved at
// once, in the background (as a step or an undo is) or as the app closes.
TEST_F(ProjectPicturesTest, AnEditWhosePictureIsAFifoOrALinkFailsAtOnceAndLeavesEveryFile) {
    const auto project = projectWithAnEdit();
    const fs::path edited = project->editedImagePath();
    const fs::path outside = core::Paths::documents().parent_path() / "outside.png";
    ASSERT_TRUE(solidPicture(120, 160, {0, 0, 90})->writePNG(outside));
    const auto bytesOf = [](const fs::path& file) { return core::readTextFile(file).value_or(""); };
    const std::string outsideBytes = bytesOf(outside), thumbBytes = bytesOf(project->thumbImagePath()),
                      projectBytes = bytesOf(project->projectImagePath());
    const auto saveAtOnce = [](MakeupProject& p, const img::ImagePtr& picture) { return p.saveEdit(picture); };
    const auto saveInBackground = [](MakeupProject& p, const img::ImagePtr& picture, bool closing) {
        std::optional<core::Result<bool>> heard;
        p.saveEditInBackground(picture, [&](const core::Result<bool>& saved) { heard = saved; });
        if (closing) PictureFileWriter::shared().flushSets();
        else settlePictureWrites();
        return heard.value_or(core::Result<bool>(core::Error{"the save was never heard of"}));
    };
    const struct {
        const char* name;
        std::function<core::Result<bool>(MakeupProject&, const img::ImagePtr&)> save;
    } saves[] = {
        {"at once", saveAtOnce},
        {"in the background", [&](MakeupProject& p, const img::ImagePtr& picture) { return saveInBackground(p, picture, false); }},
        {"as the app closes", [&](MakeupProject& p, const img::ImagePtr& picture) { return saveInBackground(p, picture, true); }},
    };
    const struct {
        const char* name;
        std::function<void()> plant;
        std::string kind;
    } planted[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(edited.c_str(), 0600), 0); }, "a FIFO"},
        {"a link out of the folder", [&] { fs::create_symlink(outside, edited); }, "a symbolic link"},
    };
    for (const auto& thing : planted) {
        {
            SCOPED_TRACE(std::string(thing.name) + ", read");
            fs::remove(edited);
            thing.plant();
            project->receivedMemoryWarning();
            core::ConsoleCapture console;
            EXPECT_EQ(project->editedImage(), nullptr) << "read through it";
            EXPECT_TRUE(console.contains("Project:: edited picture unavailable: " + edited.string() +
                                         " is not a regular file: it is " + thing.kind));
        }
        for (const auto& save : saves) {
            SCOPED_TRACE(std::string(thing.name) + ", saved " + save.name);
            fs::remove(edited);
            thing.plant();
            // Held open for writing here, so that a FIFO opened to be read never waits for a writer.
            const int writer = ::open(edited.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            const auto saved = save.save(*project, solidPicture(120, 160, {0, 100, 0}));
            if (writer >= 0) ::close(writer);
            ASSERT_FALSE(saved.ok()) << "the save went through";
            EXPECT_NE(saved.error().find(edited.string() + " is not a regular file: it is " + thing.kind),
                      std::string::npos)
                << saved.error();
            const auto status = fs::symlink_status(edited);
            EXPECT_TRUE(thing.kind == "a FIFO" ? fs::is_fifo(status) : fs::is_symlink(status)) << "it stays";
            EXPECT_EQ(bytesOf(outside), outsideBytes);
            EXPECT_EQ(bytesOf(project->thumbImagePath()), thumbBytes);
            EXPECT_EQ(bytesOf(project->projectImagePath()), projectBytes);
            expectNothingLeftOfASave();
        }
    }
}

// A new project whose row finds the store held by another program: its original is written, and its
// row waits off the main thread, the edits saved after it behind it; once the store is free the row
// is stored, then the edits, in that order.
TEST_F(ProjectPicturesTest, ANewProjectsRowThatFindsTheStoreHeldIsStoredOnceItIsFreeAheadOfItsEdits) {
    auto project = newMakeupProject();
    const std::string guid = project->dto()->guid();
    test::HeldStore held(support::ZVKeyedContext::storeFileForKey(kCoreDataModelsKey));
    ASSERT_TRUE(held.held());
    std::vector<std::string> heard;
    const auto hear = [&heard](std::string what) {
        return [&heard, what](const core::Result<bool>& saved) {
            heard.push_back(saved.ok() && saved.value() ? what : what + " not saved: " + saved.error());
        };
    };
    project->setOriginalImage(solidPicture(120, 160, {9, 9, 9}), hear("row"));
    settlePictureWrites();
    project->updateRetouchApplied(true);
    project->saveEditInBackground(solidPicture(120, 160, {0, 100, 0}), hear("edit"));
    settlePictureWrites();
    EXPECT_TRUE(heard.empty()) << "the row waits, and the edit behind it";
    EXPECT_TRUE(fs::exists(project->originalImagePath()));
    EXPECT_EQ(test::storedRetouch(guid), std::nullopt) << "no row is stored while the store is held";
    held.release();
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return heard.size() == 2; }, 60));
    EXPECT_EQ(heard, (std::vector<std::string>{"row", "edit"}));
    EXPECT_EQ(test::storedRetouch(guid), true);
    EXPECT_EQ(test::middlePixel(project->editedImagePath())[1], 100);
}

// An edit waiting for a lock keeps its place ahead of the edits saved after it, also when the next
// one could land first: here the other program puts a file of its own in place of the one it holds
// locked (as a program that saves by renaming does) between the first tries of the two edits. The
// older edit lands once the lock goes, and the newer one over it.
TEST_F(ProjectPicturesTest, AnEditWaitingForALockStaysAheadOfTheEditsSavedAfterIt) {
    const auto project = projectWithAnEdit();
    const fs::path edited = project->editedImagePath();
    test::HeldFileLock held(edited);
    ASSERT_TRUE(held.held());
    const auto putInPlaceByTheOtherProgram = [&] {
        const fs::path written = edited.parent_path() / "written-by-another-program.png";
        fs::copy_file(edited, written);
        fs::rename(written, edited);
    };
    std::vector<std::pair<int, core::Result<bool>>> heard;  // each edit's green, in the order heard
    const auto save = [&](int green) {
        project->saveEditInBackground(solidPicture(120, 160, {0, double(green), 0}),
                                      [&heard, green](const core::Result<bool>& saved) { heard.emplace_back(green, saved); });
    };
    // Each set, once written, asks the main queue for its try: the file is replaced between them.
    auto& sets = core::DispatchQueue::named(PictureFileWriter::setsQueueLabel);
    save(100);
    sets.async([&] { core::DispatchQueue::main().async(putInPlaceByTheOtherProgram); });
    save(200);
    sets.sync([] {});
    core::RunLoop::runUntilIdle();
    EXPECT_TRUE(heard.empty()) << "the newer edit waits behind the older one";
    held.release();
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return heard.size() == 2; }, 60));
    for (const auto& [green, saved] : heard) EXPECT_TRUE(saved.ok() && saved.value()) << green;
    EXPECT_EQ(heard.front().first, 100) << "in the order asked for";
    EXPECT_EQ(test::middlePixel(edited)[1], 200);
    EXPECT_FALSE(held.releasedByFailsafe()) << "the main thread waited for the lock";
}

TEST_F(ProjectPicturesTest, ARowWhoseGuidCannotNameAFileGetsNoFiles) {
    auto context = ProjectManager::getContext().value();
    ASSERT_TRUE(context->insert("MakeupDTO", {{"guid", "../../escape"}, {"projectType", 3}}).ok());
    ProjectManager fresh;
    auto project = std::dynamic_pointer_cast<MakeupProject>(fresh.allProjets().value().front());
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(project->originalImagePath().empty());
    std::optional<core::Result<bool>> written;
    project->setThumbImage(solidPicture(8, 8, {0, 0, 0}), [&](const core::Result<bool>& r) { written = r; });
    settlePictureWrites();
    ASSERT_TRUE(written.has_value());
    EXPECT_FALSE(written->ok());
    EXPECT_FALSE(project->saveEditedImageOnMain(solidPicture(8, 8, {0, 0, 0})).ok());
    core::ConsoleCapture console;
    EXPECT_EQ(project->thumbImage(), project->thumbImage());  // the cached copy
    project->receivedMemoryWarning();
    EXPECT_EQ(project->thumbImage(), nullptr);
    EXPECT_TRUE(console.contains("no row with a usable guid"));
    EXPECT_FALSE(fs::exists(root_.path() / "escape_thumb.png"));
}

TEST_F(ProjectPicturesTest, PicturesEncodedTogetherEachLandInTheirOwnFile) {
    // Waiting background writes are encoded in one go with a write on the main thread; each file
    // must still get its own picture.
    auto project = newMakeupProject();
    project->setOriginalImage(solidPicture(64, 48, {255, 0, 0}));
    project->setThumbImage(solidPicture(64, 48, {0, 255, 0}));
    project->setProjectImage(solidPicture(64, 48, {0, 0, 255}));
    ASSERT_TRUE(project->saveEditedImageOnMain(solidPicture(64, 48, {255, 255, 0})).ok());
    settlePictureWrites();
    const std::vector<std::pair<fs::path, cv::Vec4b>> expected = {
        {project->originalImagePath(), {255, 0, 0, 255}},
        {project->thumbImagePath(), {0, 255, 0, 255}},
        {project->projectImagePath(), {0, 0, 255, 255}},
        {project->editedImagePath(), {255, 255, 0, 255}},
    };
    for (const auto& [path, colour] : expected) EXPECT_EQ(test::middlePixel(path), colour) << path;
}

TEST_F(ProjectPicturesTest, BackgroundWritesSayWhereTheyLanded) {
    auto project = newMakeupProject();
    core::ConsoleCapture console;
    project->setOriginalImage(solidPicture(8, 8, {0, 0, 0}));
    settlePictureWrites();
    ASSERT_TRUE(project->saveThumbImageOnMain(solidPicture(8, 8, {0, 0, 0})).ok());
    EXPECT_TRUE(console.contains("Project::saveImageInBackground Write Successfull at " +
                                 project->originalImagePath().string()));
    EXPECT_TRUE(console.contains("Project::saveImageInMain Write Successfull"));
}

TEST(ProjectThumbSizeTest, GridCellsFitTheScreen) {
    struct Case {
        ui::UserInterfaceIdiom idiom;
        core::Size2D screen;
        double side;
    };
    const std::vector<Case> cases = {
        {ui::UserInterfaceIdiom::phone, {375, 667}, (375.0 - 30) / 2 * 3},
        {ui::UserInterfaceIdiom::phone, {320, 568}, 290},
        {ui::UserInterfaceIdiom::phone, {568, 320}, (568.0 - 30) / 2 * 2},
        {ui::UserInterfaceIdiom::pad, {768, 1024}, (768.0 - 50) / 4 * 3},
        {ui::UserInterfaceIdiom::unspecified, {320, 568}, (320.0 - 30) / 2 * 3},
    };
    for (const auto& c : cases) {
        test::ScopedDevice device(c.idiom, c.screen, 2);
        EXPECT_EQ(Project::GetThumbSize(), (core::Size2D{c.side, c.side})) << c.screen.width;
    }
}

TEST(RectStringTest, RectanglesRoundTripThroughTheirText) {
    const std::vector<std::pair<core::Rect2D, std::string>> cases = {
        {{{0, 0}, {375, 667}}, "{{0, 0}, {375, 667}}"},
        {{{-1.5, 2.25}, {0.1, 1e-3}}, "{{-1.5, 2.25}, {0.1, 0.001}}"},
    };
    for (const auto& [rect, text] : cases) {
        EXPECT_EQ(stringFromRect(rect), text);
        EXPECT_EQ(rectFromString(text), rect);
    }
    EXPECT_EQ(rectFromString("{{1,2},{3,4}}"), (core::Rect2D{{1, 2}, {3, 4}}));
    EXPECT_EQ(rectFromString("nonsense"), core::Rect2D{});
}

}  // namespace
}  // namespace pellix
