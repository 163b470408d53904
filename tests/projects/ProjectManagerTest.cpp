#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "platform/core/ApplicationNotifications.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/core/Files.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/Uuid.hpp"
#include "platform/image/ImageCodec.hpp"
#include "platform/ui/Application.hpp"
#include "platform/support/StoredDate.hpp"
#include "projects/MakeupProject.hpp"
#include "projects/ProjectManager.hpp"
#include "projects/ProjectType.hpp"
#include "projects/StorageSpace.hpp"
#include "projects/StrayPictureCheck.hpp"
#include "projects/StrayPictures.hpp"
#include "tests/projects/ProjectTestSupport.hpp"
#include "tests/support/HeldQueue.hpp"
#include "tests/support/PngChunk.hpp"
#include "tests/support/FileSizeLimit.hpp"
#include "tests/support/HeldStore.hpp"
#include "tests/support/ReadOnlyFolder.hpp"
#include "tests/support/TerminalCapture.hpp"

namespace pellix {
namespace {

namespace fs = std::filesystem;
using test::refuseInStore;
using test::ScopedFreeSpace;
using test::settlePictureWrites;

// A picture of noise: its PNG is about as large as its pixels, so a full disk shows.
img::ImagePtr noisePicture(int width, int height, int seed) {
    cv::Mat bgr(height, width, CV_8UC3), bgra;
    cv::RNG(static_cast<std::uint64_t>(seed)).fill(bgr, cv::RNG::UNIFORM, 0, 256);
    cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
    return img::Image::make(img::Bitmap(bgra));
}

// What a project's edit files hold: each file's size and hash, "folder" for a folder, "none" when absent.
std::vector<std::string> editFiles(const MakeupProject& project) {
    std::vector<std::string> files;
    for (const auto& path : {project.editedImagePath(), project.thumbImagePath(), project.projectImagePath()}) {
        const auto bytes = core::readTextFile(path);
        if (fs::is_directory(path)) files.push_back("folder");
        else if (!bytes) files.push_back("none");
        else files.push_back(std::to_string(bytes->size()) + " bytes, hash " +
                             std::to_string(std::hash<std::string>{}(*bytes)));
    }
    return files;
}

class ProjectManagerTest : public test::ProjectStoreFixture {
protected:
    // Creates a project as the new-project route does: type 3, then its original picture.
    static std::shared_ptr<Project> createWithPicture(ProjectManager& manager, cv::Scalar colour = {10, 20, 30}) {
        auto made = manager.createProjectForType(ProjectTypeMakeup);
        EXPECT_TRUE(made.ok()) << made.error();
        made.value()->setOriginalImage(test::solidPicture(32, 24, colour));
        settlePictureWrites();
        return made.value();
    }
    static std::vector<std::string> guids(const ProjectManager::ProjectList& list) {
        std::vector<std::string> out;
        for (const auto& p : list) out.push_back(p->dto()->guid());
        return out;
    }
    static ProjectManager::ProjectList listed(ProjectManager& manager) {
        auto list = manager.allProjets();
        EXPECT_TRUE(list.ok()) << list.error();
        return list.ok() ? list.value() : ProjectManager::ProjectList{};
    }
    // A fresh manager over the store as a new run would find it, once its check of the pictures
    // without a record has ended.
    static std::unique_ptr<ProjectManager> reopened() {
        test::reopenStore();
        auto manager = std::make_unique<ProjectManager>();
        test::settleStrayPictureChecks();
        return manager;
    }
    // The steps of a start's settling of pictures one after the other: how many projects were
    // recorded again.
    static core::Result<std::size_t> settleAllStrayPictures(fs::file_time_type settledBefore) {
        auto found = settleStrayPictures(*store(), core::Paths::documents(), settledBefore);
        if (!found) return core::Error{found.error()};
        std::vector<StrayProject> passed;
        for (const auto& project : found.value())
            if (checkStrayProject(project)) passed.push_back(project);
        auto recorded = recordStrayProjects(*store(), passed);
        if (!recorded) return core::Error{recorded.error()};
        return recorded.value().size();
    }
    static std::shared_ptr<support::ObjectContext> store() { return ProjectManager::getContext().value(); }
    // Two projects, each with an edit saved, as a landing's tests find them.
    struct TwoEdited {
        std::unique_ptr<ProjectManager> manager = std::make_unique<ProjectManager>();
        std::shared_ptr<MakeupProject> a, b;
        std::vector<std::string> projects;  // the guids listed
    };
    static TwoEdited twoEditedProjects() {
        TwoEdited made;
        made.a = std::dynamic_pointer_cast<MakeupProject>(createWithPicture(*made.manager, {10, 0, 0}));
        made.b = std::dynamic_pointer_cast<MakeupProject>(createWithPicture(*made.manager, {20, 0, 0}));
        EXPECT_TRUE(made.a && made.b);
        EXPECT_TRUE(made.a->saveEdit(noisePicture(30, 40, 1)).ok());
        EXPECT_TRUE(made.b->saveEdit(noisePicture(30, 40, 2)).ok());
        made.projects = guids(listed(*made.manager));
        return made;
    }
};

class RecordingListener : public ProjectStateChangeListener {
public:
    void projectCreatedWithImage(const img::ImagePtr&) override { ++created; }
    void projectDeleted() override { ++deleted; }
    void projectsRecovered(const std::vector<std::shared_ptr<Project>>& projects) override {
        recovered.push_back(projects);
    }
    int created = 0;
    int deleted = 0;
    std::vector<ProjectManager::ProjectList> recovered;  // each time told
};

TEST_F(ProjectManagerTest, CreatesListsNewestFirstAndReopens) {
    ProjectManager manager;
    EXPECT_TRUE(listed(manager).empty());
    std::vector<std::string> created;
    for (int i = 0; i < 3; ++i) created.insert(created.begin(), createWithPicture(manager)->dto()->guid());

    const auto list = listed(manager);
    EXPECT_EQ(guids(list), created);
    EXPECT_EQ(manager.activeProject(), list.front());

    auto fresh = reopened();
    const auto again = listed(*fresh);
    EXPECT_EQ(guids(again), created);
    for (const auto& project : again) {
        EXPECT_NE(std::dynamic_pointer_cast<MakeupProject>(project), nullptr);
        EXPECT_EQ(project->projectType(), ProjectTypeMakeup);
        ASSERT_NE(project->originalImage(), nullptr);
        EXPECT_EQ(project->originalImage()->size(), (core::Size2D{32, 24}));
    }
    EXPECT_EQ(fresh->projectAtIndex(2).value()->dto()->guid(), created[2]);
    EXPECT_EQ(fresh->projectAtIndex(3).value(), nullptr);
    EXPECT_EQ(fresh->projectAtIndex(-1).value(), nullptr);
}

TEST_F(ProjectManagerTest, RecordChangesReachTheStoreWhenSaved) {
    ProjectManager manager;
    auto project = std::dynamic_pointer_cast<MakeupProject>(createWithPicture(manager));
    ASSERT_NE(project, nullptr);
    project->setCanvasFrame({{0.5, 12}, {375, 667.25}});
    project->setPadding(0.1);
    project->setAppliedFilterNo(7);
    project->updateRetouchApplied(true);
    ASSERT_TRUE(manager.saveActiveProject().ok());

    auto fresh = reopened();
    auto reread = std::dynamic_pointer_cast<MakeupProject>(listed(*fresh).front());
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->getCanvasFrame(), (core::Rect2D{{0.5, 12}, {375, 667.25}}));
    EXPECT_EQ(reread->getPadding(), static_cast<double>(0.1f));
    EXPECT_TRUE(reread->isFilterApplied());
    EXPECT_EQ(reread->dto()->filterIndex(), 7);
    EXPECT_TRUE(reread->hasRetouchApplied());
    EXPECT_EQ(reread->dto()->strCanvasFrame(), "{{0.5, 12}, {375, 667.25}}");
}

TEST_F(ProjectManagerTest, RowTypesDecideTheProjectClass) {
    auto context = store();
    const auto now = std::chrono::system_clock::now();
    struct Row {
        const char* entity;
        int type;
        int secondsAgo;
        bool makeupClass;
    };
    const std::vector<Row> rows = {
        {"MakeupDTO", 3, 50, true},   {"ProjectDTO", 3, 40, true},  {"CollageDTO", 1, 30, false},
        {"ProjectDTO", 0, 20, false}, {"ProjectDTO", 2, 10, false}, {"ProjectDTO", 9, 0, false},
    };
    for (const auto& row : rows)
        ASSERT_TRUE(context
                        ->insert(row.entity,
                                 {{"guid", std::string(row.entity) + std::to_string(row.secondsAgo)},
                                  {"projectType", row.type},
                                  {"creationDate", support::storedDate(now - std::chrono::seconds(row.secondsAgo))}})
                        .ok());
    ASSERT_TRUE(context->save().ok());

    ProjectManager manager;
    const auto list = listed(manager);
    ASSERT_EQ(list.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[rows.size() - 1 - i];  // newest first
        EXPECT_EQ(list[i]->projectType(), static_cast<std::uint64_t>(row.type));
        EXPECT_EQ(std::dynamic_pointer_cast<MakeupProject>(list[i]) != nullptr, row.makeupClass) << row.entity;
    }
    // A type-3 row that is not a makeup row has no retouch flag to give.
    auto plainRow = std::dynamic_pointer_cast<MakeupProject>(list[4]);
    ASSERT_NE(plainRow, nullptr);
    plainRow->updateRetouchApplied(true);
    EXPECT_FALSE(plainRow->hasRetouchApplied());
}

TEST_F(ProjectManagerTest, CreatingBeforeTheListWasReadKeepsTheStoredProjects) {
    {
        ProjectManager first;
        createWithPicture(first);
        createWithPicture(first);
    }
    auto fresh = reopened();
    auto made = fresh->createProjectForType(ProjectTypeMakeup);
    ASSERT_TRUE(made.ok());
    const auto list = listed(*fresh);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.front(), made.value());
    EXPECT_EQ(fresh->activeProject(), made.value());
}

TEST_F(ProjectManagerTest, CreateNewProjectAndSetActiveProjectActAsTheirTwins) {
    ProjectManager manager;
    const auto first = createWithPicture(manager);
    const auto made = manager.createNewProject(test::solidPicture(4, 4, {1, 2, 3}), ProjectTypeMakeup);
    ASSERT_TRUE(made.ok()) << made.error();
    EXPECT_EQ(listed(manager).front(), made.value());
    EXPECT_EQ(manager.activeProject(), made.value());
    EXPECT_NE(std::dynamic_pointer_cast<MakeupProject>(made.value()), nullptr);
    EXPECT_EQ(manager.createNewProject({}, ProjectTypeCollage).value()->projectType(), ProjectTypeCollage);

    manager.setActiveProject(first);
    EXPECT_EQ(manager.activeProject(), first);
    // Held weakly: a project nobody else keeps is no longer active.
    auto loose = std::make_shared<Project>(nullptr);
    manager.setActiveProject(loose);
    EXPECT_EQ(manager.activeProject(), loose);
    loose.reset();
    EXPECT_EQ(manager.activeProject(), nullptr);
}

TEST_F(ProjectManagerTest, RemovingTakesTheRowAndThePicturesAndTellsTheListener) {
    ProjectManager manager;
    auto listener = std::make_shared<RecordingListener>();
    manager.setProjectStateChangeListener(listener);
    auto older = std::dynamic_pointer_cast<MakeupProject>(createWithPicture(manager));
    createWithPicture(manager);
    older->setThumbImage(test::solidPicture(32, 24, {1, 2, 3}));
    older->setProjectImage(test::solidPicture(32, 24, {1, 2, 3}));
    ASSERT_TRUE(older->setEditedImage(test::solidPicture(32, 24, {1, 2, 3})).ok());
    settlePictureWrites();
    const std::vector<fs::path> files = {older->originalImagePath(), older->thumbImagePath(), older->projectImagePath(),
                                         older->editedImagePath()};
    for (const auto& f : files) ASSERT_TRUE(fs::exists(f)) << f;

    for (long long outside : {2LL, -1LL}) EXPECT_FALSE(manager.removeProjectAtIndex(outside).value());
    EXPECT_EQ(listener->deleted, 0);

    ASSERT_TRUE(manager.removeProjectAtIndex(1).value());
    EXPECT_EQ(listener->deleted, 1);
    EXPECT_EQ(listed(manager).size(), 1u);
    for (const auto& f : files) EXPECT_FALSE(fs::exists(f)) << f;
    EXPECT_EQ(older->dto(), nullptr);
    EXPECT_EQ(listed(*reopened()).size(), 1u);
}

TEST_F(ProjectManagerTest, RemovingTheLastProjectEmptiesTheListForGood) {
    ProjectManager manager;
    createWithPicture(manager);
    ASSERT_TRUE(manager.removeActiveProject().value());
    EXPECT_EQ(manager.activeProject(), nullptr);
    EXPECT_TRUE(listed(manager).empty());
    EXPECT_FALSE(manager.removeActiveProject().value());
    EXPECT_TRUE(listed(*reopened()).empty());
}

TEST_F(ProjectManagerTest, StoreErrorsReachTheCaller) {
    ProjectManager manager;
    auto project = createWithPicture(manager);
    refuseInStore(
        "CREATE TRIGGER no_delete BEFORE DELETE ON ProjectDTO BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    const auto removed = manager.removeProjectAtIndex(0);
    ASSERT_FALSE(removed.ok());
    EXPECT_NE(removed.error().find("disk I/O error"), std::string::npos);
    EXPECT_EQ(listed(manager).size(), 1u);
    EXPECT_TRUE(fs::exists(project->originalImagePath()));
    EXPECT_NE(project->dto(), nullptr);

    refuseInStore(
        "CREATE TRIGGER no_insert BEFORE INSERT ON ProjectDTO BEGIN SELECT RAISE(ABORT, 'database or disk is full'); "
        "END");
    auto next = manager.createProjectForType(ProjectTypeMakeup);
    ASSERT_TRUE(next.ok());
    std::optional<core::Result<bool>> stored;
    next.value()->setOriginalImage(test::solidPicture(8, 8, {0, 0, 0}),
                                   [&](const core::Result<bool>& r) { stored = r; });
    settlePictureWrites();
    ASSERT_TRUE(stored.has_value());
    EXPECT_FALSE(stored->ok());
    EXPECT_NE(stored->error().find("database or disk is full"), std::string::npos);
}

// A save that fails takes back only what it changed: a new project still waiting for its original
// keeps its row, and is stored with the original, whether a removal's save failed or the start's
// settling of pictures without a row.
TEST_F(ProjectManagerTest, AFailedSaveTakesBackOnlyWhatItChanged) {
    const struct {
        const char* name;
        const char* refusal;
        std::function<core::Result<bool>(Project& stored)> failing;
    } cases[] = {
        {"a removal",
         "CREATE TRIGGER refuse BEFORE DELETE ON ProjectDTO BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END",
         [](Project& stored) { return stored.remove(); }},
        {"settling pictures without a row",
         "CREATE TRIGGER refuse BEFORE INSERT ON ProjectDTO BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END",
         [](Project&) -> core::Result<bool> {
             const auto stray = core::Paths::documents() / (core::makeUuidString() + "_original.png");
             const auto picture = test::solidPicture(8, 8, {1, 2, 3});
             EXPECT_TRUE(PictureFileWriter::shared().writeNow(picture, {}, stray, "test").ok());
             const auto later = fs::file_time_type::clock::now() + std::chrono::hours(1);
             const auto settled = settleAllStrayPictures(later);
             if (!settled) return core::Error{settled.error()};
             return true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectManager manager;
        const auto stored = createWithPicture(manager);
        const auto waiting = manager.createProjectForType(ProjectTypeMakeup).value();
        refuseInStore(c.refusal);
        const auto failed = c.failing(*stored);
        ASSERT_FALSE(failed.ok());
        EXPECT_NE(failed.error().find("disk I/O error"), std::string::npos) << failed.error();
        EXPECT_FALSE(store()->hasChanges()) << "what the failed save changed is taken back, all of it";
        refuseInStore("DROP TRIGGER refuse");
        std::optional<core::Result<bool>> kept;
        waiting->setOriginalImage(test::solidPicture(32, 24, {40, 50, 60}),
                                  [&](const core::Result<bool>& r) { kept = r; });
        settlePictureWrites();
        ASSERT_TRUE(kept.has_value());
        EXPECT_TRUE(kept->ok()) << kept->error();
        const auto after = guids(listed(*reopened()));
        for (const auto& project : {stored, waiting})
            EXPECT_NE(std::find(after.begin(), after.end(), project->dto()->guid()), after.end());
    }
}

// A damaged store, by the damage a failing disk or a stray write leaves: one page of its index,
// one page of its project rows, or a file that is no database at all. The store is set aside, a
// new one holds every project that still reads (with its values), every picture is kept (also at
// later starts, while the damaged copy lies there), and the notice says what was kept and where.
TEST_F(ProjectManagerTest, ADamagedStoreIsSetAsideWithItsPicturesAndWhatStillReadsIsRecovered) {
    const auto storeFile = [] { return support::ZVKeyedContext::storeFileForKey(kCoreDataModelsKey); };
    // Enough rows for the project table to take several pages.
    constexpr int count = 150;
    const struct {
        const char* name;
        std::function<bool(const std::string& guid)> damage;  // given a project's guid
        std::function<bool(std::size_t)> recovered;           // how many projects may come back
        const char* says;
    } cases[] = {
        {"a page of the index",
         [&](const std::string& guid) { return test::damageStorePageHolding(storeFile(), guid, 0x0A); },
         [](std::size_t n) { return n == count; }, "All 150 projects were recovered."},
        {"a page of project rows",
         [&](const std::string& guid) { return test::damageStorePageHolding(storeFile(), guid, 0x0D); },
         [](std::size_t n) { return n > 0 && n < count; }, "projects were recovered; some could not be read."},
        {"no database at all",
         [&](const std::string&) {
             return static_cast<bool>(std::ofstream(storeFile()) << "this is not a database, but it is long enough");
         },
         [](std::size_t n) { return n == 0; }, "No project could be read from it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempRoot root;
        const auto documents = core::Paths::documents();
        std::map<std::string, std::int64_t> filters;  // by guid
        std::vector<std::string> pictures;
        {
            auto context = store();
            for (int i = 0; i < count; ++i) {
                const std::string guid = core::makeUuidString();
                filters[guid] = i + 1;
                const nlohmann::json row = {{"guid", guid},
                                            {"creationDate", support::storedDate(std::chrono::system_clock::now())},
                                            {"projectType", ProjectTypeMakeup},
                                            {"filterIndex", i + 1},
                                            {"hasRetouchApplied", true}};
                ASSERT_TRUE(context->insert(MakeupDTO::entity, row).ok());
                for (const char* kind : {"_original.png", "_thumb.png", "_project.png", "_edited.png"})
                    pictures.push_back(guid + kind);
            }
            ASSERT_TRUE(context->save().ok());
        }
        const std::string orphan = "0123ABCD-0000-4000-8000-00000000CAFE_thumb.png";
        // Left by earlier runs an hour ago, so that the clean-up at start looks at them.
        const auto leave = [&](const std::string& name) { test::leavePicture(documents / name, std::chrono::hours(1)); };
        for (const auto& name : pictures) leave(name);
        leave(orphan);
        test::reopenStore();
        ASSERT_TRUE(c.damage(filters.begin()->first));

        const auto present = [&] {
            std::size_t found = 0;
            for (const auto& name : pictures) found += fs::exists(documents / name);
            return found;
        };
        auto manager = reopened();
        const auto list = listed(*manager);
        EXPECT_TRUE(c.recovered(list.size())) << list.size();
        for (const auto& project : list) {
            const auto makeup = std::dynamic_pointer_cast<MakeupProject>(project);
            ASSERT_TRUE(makeup);
            ASSERT_TRUE(filters.contains(makeup->dto()->guid()));
            EXPECT_EQ(makeup->dto()->filterIndex(), filters[makeup->dto()->guid()]);
            EXPECT_TRUE(makeup->hasRetouchApplied());
        }
        const auto notice = ProjectManager::storeNotice();
        ASSERT_TRUE(notice.has_value());
        EXPECT_NE(notice->find(c.says), std::string::npos) << *notice;
        if (!list.empty() && list.size() < count) {
            EXPECT_NE(notice->find(std::to_string(list.size()) + " projects were recovered"), std::string::npos) << *notice;
        }
        // The copy the notice names is all that was set aside: no log files beside it.
        const auto kept = support::ZVKeyedContext::damagedCopiesForKey(kCoreDataModelsKey);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_NE(notice->find("\"" + kept.front().string() + "\""), std::string::npos) << *notice;
        const auto setAside = [&] {
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(documents))
                if (entry.path().filename().string().starts_with(kCoreDataModelsKey + std::string(".damaged-")))
                    names.push_back(entry.path().filename().string());
            return names;
        };
        EXPECT_EQ(setAside(), std::vector<std::string>{kept.front().filename().string()});
        EXPECT_EQ(present(), pictures.size());

        // A later start over the new store: the recovered projects stay, and every picture waits
        // while the damaged copy lies there; the new store takes new projects and keeps them.
        manager.reset();
        manager = reopened();
        EXPECT_EQ(listed(*manager).size(), list.size());
        EXPECT_EQ(ProjectManager::storeNotice(), std::nullopt);
        EXPECT_EQ(present(), pictures.size());
        EXPECT_TRUE(fs::exists(documents / orphan));
        createWithPicture(*manager);
        manager.reset();

        // Once the user removed the damaged copy, the projects it could not give back return from
        // their pictures at the next start; a picture without its original stays as it is.
        fs::remove(kept.front());
        manager = reopened();
        EXPECT_EQ(listed(*manager).size(), count + 1u);
        EXPECT_EQ(present(), pictures.size());
        EXPECT_TRUE(fs::exists(documents / orphan));
        manager.reset();
        test::reopenStore();
    }
}

TEST_F(ProjectManagerTest, AReadOnlyFolderShowsEveryProjectAndSaysChangesCannotBeSaved) {
    {
        ProjectManager earlier;
        createWithPicture(earlier, {10, 20, 30});
        createWithPicture(earlier, {40, 50, 60});
    }
    test::reopenStore();  // the app closed cleanly: the store's log files are gone
    test::ScopedReadOnlyFolder readOnly(core::Paths::documents());
    ProjectManager manager;
    const auto list = manager.allProjets();
    ASSERT_TRUE(list.ok()) << list.error();
    ASSERT_EQ(list.value().size(), 2u);
    ASSERT_NE(list.value().front()->originalImage(), nullptr);
    EXPECT_EQ(list.value().front()->originalImage()->pixels()->mat().at<cv::Vec4b>(5, 5)[0], 40);

    const auto notice = ProjectManager::storeNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_NE(notice->find("changes cannot be saved"), std::string::npos) << *notice;
    const auto created = manager.createProjectForType(ProjectTypeMakeup);
    ASSERT_FALSE(created.ok());
    EXPECT_NE(created.error().find("cannot be saved"), std::string::npos) << created.error();
    auto project = std::dynamic_pointer_cast<MakeupProject>(list.value().front());
    project->setAppliedFilterNo(4);
    const auto saved = project->save();
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(saved.error().find("changes cannot be saved"), std::string::npos) << saved.error();
}

TEST_F(ProjectManagerTest, AStoreThatCannotBeOpenedSaysWhereAndRefusesANewProject) {
    const auto storeFile = support::ZVKeyedContext::storeFileForKey(kCoreDataModelsKey);
    fs::create_directories(storeFile);
    ProjectManager manager;
    EXPECT_FALSE(manager.allProjets().ok());
    const auto notice = manager.startNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice, ProjectManager::storeNotice());
    EXPECT_NE(notice->find("could not be opened"), std::string::npos) << *notice;
    EXPECT_NE(notice->find(storeFile.string()), std::string::npos) << *notice;
    const auto created = manager.createProjectForType(ProjectTypeMakeup);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error(), *notice);
    EXPECT_EQ(manager.activeProject(), nullptr);
}

// Another program holding the store (`sqlite3 CoreDataModels.sqlite 'BEGIN EXCLUSIVE; ...'`) is never
// waited for. The store keeps a write-ahead log, so a new run still lists every project while it is
// held, and only what writes the store fails at once, saying why. A program that switched the store
// to a rollback journal while the app was not running keeps out its readers too: the new run cannot
// open it and says so; once the other program lets go, the projects are listed.
TEST_F(ProjectManagerTest, AStoreAnotherProgramHoldsIsNeverWaitedForAndWhatCannotBeDoneSaysWhy) {
    const auto storeFile = support::ZVKeyedContext::storeFileForKey(kCoreDataModelsKey);
    const std::string held = "another program holds " + storeFile.string() + " locked";
    std::vector<std::string> made;
    {
        ProjectManager earlier;
        made = {createWithPicture(earlier, {10, 20, 30})->dto()->guid(),
                createWithPicture(earlier, {40, 50, 60})->dto()->guid()};
    }
    const std::vector<std::string> newestFirst(made.rbegin(), made.rend());
    {
        SCOPED_TRACE("held for writing");
        test::reopenStore();
        test::HeldStore other(storeFile);
        ASSERT_TRUE(other.held());
        ProjectManager manager;
        EXPECT_EQ(guids(listed(manager)), newestFirst);
        EXPECT_NE(manager.projects().front()->originalImage(), nullptr);
        EXPECT_EQ(manager.startNotice(), std::nullopt);
        const auto removed = manager.removeProjectAtIndex(0);
        ASSERT_FALSE(removed.ok());
        EXPECT_EQ(removed.error(), "cannot save " + storeFile.string() + ": another program holds it locked");
        EXPECT_EQ(guids(listed(manager)), newestFirst);
        other.release();
        ASSERT_TRUE(manager.removeProjectAtIndex(0).value());
        EXPECT_EQ(guids(listed(*reopened())), std::vector<std::string>{made.front()});
    }
    {
        SCOPED_TRACE("held with a rollback journal");
        test::reopenStore();
        test::HeldStore other(storeFile, test::HeldStore::Journal::rollback);
        ASSERT_TRUE(other.held());
        ProjectManager manager;
        const auto refused = manager.allProjets();
        ASSERT_FALSE(refused.ok());
        EXPECT_NE(refused.error().find(held), std::string::npos) << refused.error();
        const auto notice = manager.startNotice();
        ASSERT_TRUE(notice.has_value());
        EXPECT_NE(notice->find("could not be opened"), std::string::npos) << *notice;
        EXPECT_NE(notice->find(held), std::string::npos) << *notice;
        other.release();
        EXPECT_EQ(guids(listed(manager)), std::vector<std::string>{made.front()});
        EXPECT_EQ(ProjectManager::storeNotice(), std::nullopt);
    }
}

TEST_F(ProjectManagerTest, AProjectWhoseOriginalFoundNoRoomIsNeverStoredWithoutIt) {
    ProjectManager manager;
    const auto kept = createWithPicture(manager);
    auto made = manager.createProjectForType(ProjectTypeMakeup);
    ASSERT_TRUE(made.ok());
    const auto project = made.value();
    std::optional<core::Result<bool>> written;
    {
        test::ScopedFileSizeLimit full(1);
        project->setOriginalImage(test::solidPicture(64, 48, {1, 2, 3}),
                                  [&](const core::Result<bool>& r) { written = r; });
        settlePictureWrites();
    }
    ASSERT_TRUE(written.has_value());
    EXPECT_FALSE(written->ok());

    // Later saves, the one on going to the background among them, leave the new row out.
    core::NotificationCenter::defaultCenter().post(core::applicationDidEnterBackgroundNotification);
    ASSERT_TRUE(manager.saveActiveProject().ok());
    EXPECT_EQ(guids(listed(*reopened())), std::vector<std::string>{kept->dto()->guid()});

    // With room again, the same project is stored with its picture.
    ProjectManager again;
    auto retried = again.createProjectForType(ProjectTypeMakeup).value();
    retried->setOriginalImage(test::solidPicture(64, 48, {1, 2, 3}), [&](const core::Result<bool>& r) { written = r; });
    settlePictureWrites();
    ASSERT_TRUE(written->ok()) << written->error();
    const auto list = listed(*reopened());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NE(list.front()->originalImage(), nullptr);
}

// A save of an edit that cannot complete, however it fails, leaves the project as it was before
// it: its pictures (none on a first save, the earlier edit's after one), its stored row, and no
// temporary file; with the obstacle gone, the same save keeps everything.
TEST_F(ProjectManagerTest, AnEditThatCannotBeSavedLeavesTheProjectAsItWas) {
    ProjectManager manager;
    const struct {
        const char* name;
        std::function<std::shared_ptr<void>(ProjectManagerTest&, MakeupProject&)> obstacle;  // gone when released
        const char* says;
    } obstacles[] = {
        {"a full disk",
         [](ProjectManagerTest&, MakeupProject&) { return std::make_shared<test::ScopedFileSizeLimit>(100'000); },
         "File too large"},
        {"a picture that cannot take its place",
         [](ProjectManagerTest&, MakeupProject& project) {
             fs::remove(project.projectImagePath());
             fs::create_directories(project.projectImagePath());
             return std::shared_ptr<void>(nullptr, [path = project.projectImagePath()](void*) { fs::remove(path); });
         },
         "cannot keep"},
        {"a row that cannot be stored",
         [](ProjectManagerTest&, MakeupProject&) {
             refuseInStore("CREATE TRIGGER no_update BEFORE UPDATE ON MakeupDTO BEGIN SELECT RAISE(ABORT, 'database or "
                           "disk is full'); END");
             return std::shared_ptr<void>(nullptr, [](void*) { refuseInStore("DROP TRIGGER no_update"); });
         },
         "database or disk is full"},
    };
    for (const bool earlierEdit : {false, true})
        for (const auto& c : obstacles) {
            SCOPED_TRACE(std::string(c.name) + (earlierEdit ? ", after an earlier edit" : ", the first save"));
            auto project = std::dynamic_pointer_cast<MakeupProject>(createWithPicture(manager));
            ASSERT_TRUE(project);
            if (earlierEdit) {
                ASSERT_TRUE(project->saveEdit(noisePicture(300, 400, 1)).ok());
            }
            project->updateRetouchApplied(true);
            const std::string guid = project->dto()->guid();
            const auto edit = noisePicture(300, 400, 2);
            {
                const auto obstacle = c.obstacle(*this, *project);
                const auto before = editFiles(*project);
                const auto saved = project->saveEdit(edit);
                ASSERT_FALSE(saved.ok());
                EXPECT_NE(saved.error().find(c.says), std::string::npos) << saved.error();
                EXPECT_EQ(editFiles(*project), before);
                EXPECT_EQ(test::storedRetouch(guid), std::optional<bool>(false));
                for (const auto& entry : fs::directory_iterator(core::Paths::documents()))
                    EXPECT_NE(entry.path().extension(), ".partial") << entry.path();
            }
            ASSERT_TRUE(project->saveEdit(edit).ok());
            EXPECT_EQ(test::storedRetouch(guid), std::optional<bool>(true));
            const auto stored = img::Image::load(project->editedImagePath());
            ASSERT_TRUE(stored) << stored.error();
            EXPECT_EQ(cv::norm(stored.value()->pixels()->mat(), edit->pixels()->mat(), cv::NORM_INF), 0);
            EXPECT_TRUE(fs::exists(project->thumbImagePath()));
            EXPECT_TRUE(fs::is_regular_file(project->projectImagePath()));
        }
}

// Two windows of the app on one store: a project deleted in one while the other has it open. A
// step's save in the background writes nothing for it; the save on closing keeps the edit as a
// project again, original included; without the original in memory it says why and leaves no
// picture behind.
TEST_F(ProjectManagerTest, AnEditOfAProjectDeletedInAnotherWindowIsKeptAsAProjectAgain) {
    const auto storeFile = support::ZVKeyedContext::storeFileForKey(kCoreDataModelsKey);
    for (const bool originalInMemory : {true, false}) {
        SCOPED_TRACE(originalInMemory ? "original in memory" : "original dropped");
        ProjectManager manager;
        const auto project = std::dynamic_pointer_cast<MakeupProject>(createWithPicture(manager, {40, 50, 60}));
        ASSERT_TRUE(project);
        ASSERT_TRUE(project->saveEdit(noisePicture(300, 400, 1)).ok());
        const std::string deletedGuid = project->dto()->guid();
        const auto ofDeleted = [&] {
            std::size_t found = 0;
            for (const auto& entry : fs::directory_iterator(core::Paths::documents()))
                found += entry.path().filename().string().starts_with(deletedGuid);
            return found;
        };
        {
            // The other window: a connection of its own to the same store file.
            auto other = support::ObjectContext::open(projectStoreModel(), storeFile);
            ASSERT_TRUE(other.ok()) << other.error();
            auto row = support::ZVCoreObject::readByGuid<MakeupDTO>(deletedGuid, *other.value());
            ASSERT_TRUE(row.ok() && row.value());
            ASSERT_TRUE(MakeupProject(row.value()).remove().value());
        }
        ASSERT_EQ(ofDeleted(), 0u);
        std::optional<core::Result<bool>> stepSaved;
        project->saveEditInBackground(noisePicture(300, 400, 3), [&](const core::Result<bool>& r) { stepSaved = r; });
        settlePictureWrites();
        ASSERT_TRUE(stepSaved.has_value());
        ASSERT_FALSE(stepSaved->ok());
        EXPECT_NE(stepSaved->error().find("deleted in another window"), std::string::npos) << stepSaved->error();
        EXPECT_EQ(ofDeleted(), 0u) << "no picture that no row names";
        if (!originalInMemory) project->receivedMemoryWarning();

        const auto edit = noisePicture(300, 400, 2);
        const auto saved = project->saveEdit(edit);
        if (!originalInMemory) {
            ASSERT_FALSE(saved.ok());
            EXPECT_NE(saved.error().find("deleted in another window"), std::string::npos) << saved.error();
            EXPECT_EQ(ofDeleted(), 0u);
            continue;
        }
        ASSERT_TRUE(saved.ok()) << saved.error();
        EXPECT_EQ(guids(listed(manager)).front(), deletedGuid);
        // A new run, here or in the other window, finds the edit kept with the original it was made from.
        auto next = reopened();
        ASSERT_EQ(guids(listed(*next)), std::vector<std::string>{deletedGuid});
        const auto again = std::dynamic_pointer_cast<MakeupProject>(listed(*next).front());
        EXPECT_EQ(test::middlePixel(again->originalImagePath())[0], 40);
        const auto stored = img::Image::load(again->editedImagePath());
        ASSERT_TRUE(stored) << stored.error();
        EXPECT_EQ(cv::norm(stored.value()->pixels()->mat(), edit->pixels()->mat(), cv::NORM_INF), 0);
        EXPECT_TRUE(fs::exists(again->thumbImagePath()));
        EXPECT_TRUE(fs::exists(again->projectImagePath()));
        ASSERT_TRUE(next->removeProjectAtIndex(0).value());
        next.reset();
        test::reopenStore();
    }
}

// The rows of the store file that name the guid, counted through a connection of its own.
std::size_t storedRowsNamed(const std::string& guid) {
    auto reader = support::ObjectContext::open(projectStoreModel(), support::ZVKeyedContext::storeFileForKey(kCoreDataModelsKey));
    if (!reader) return 0;
    const auto rows = support::ZVCoreObject::readUsing<ProjectDTO>(
        *reader.value(), {}, [&](support::FetchRequest& request) { request.match = support::AttributeMatch{"guid", guid}; });
    return rows ? rows.value().size() : 0;
}

// A name stands for one project. Three windows: one deletes a project the other two have open, and
// both keep their edits: the second keeps its edit in the row the first kept again, never a row
// of its own. A store that holds two rows of one name (a row copied) keeps the pictures until the
// last of them goes.
TEST_F(ProjectManagerTest, ANameStandsForOneProjectAndItsPicturesStayUntilItsLastRowGoes) {
    const auto storeFile = support::ZVKeyedContext::storeFileForKey(kCoreDataModelsKey);
    ProjectManager manager;
    const auto project = std::dynamic_pointer_cast<MakeupProject>(createWithPicture(manager, {40, 50, 60}));
    ASSERT_TRUE(project->saveEdit(noisePicture(300, 400, 1)).ok());
    const std::string guid = project->dto()->guid();
    const auto openIn = [&](support::ObjectContext& window) {
        auto row = support::ZVCoreObject::readByGuid<MakeupDTO>(guid, window);
        EXPECT_TRUE(row.ok() && row.value());
        auto opened = std::make_shared<MakeupProject>(row.value());
        EXPECT_NE(opened->originalImage(), nullptr);
        return opened;
    };
    auto third = support::ObjectContext::open(projectStoreModel(), storeFile);
    ASSERT_TRUE(third.ok()) << third.error();
    const auto inThird = openIn(*third.value());
    {
        auto deleting = support::ObjectContext::open(projectStoreModel(), storeFile);
        ASSERT_TRUE(deleting.ok()) << deleting.error();
        ASSERT_TRUE(openIn(*deleting.value())->remove().value());
    }
    ASSERT_TRUE(project->saveEdit(noisePicture(300, 400, 2)).ok());
    inThird->updateRetouchApplied(true);
    const auto lastEdit = noisePicture(300, 400, 3);
    ASSERT_TRUE(inThird->saveEdit(lastEdit).ok());
    EXPECT_EQ(storedRowsNamed(guid), 1u);
    EXPECT_EQ(test::storedRetouch(guid), std::optional<bool>(true)) << "the row holds the last edit's values";
    EXPECT_EQ(cv::norm(img::Image::load(inThird->editedImagePath()).value()->pixels()->mat(), lastEdit->pixels()->mat(),
                       cv::NORM_INF),
              0);

    // The same row twice in the store, as a copy made by hand leaves it: two tiles of one project.
    {
        auto row = support::ZVCoreObject::readByGuid<MakeupDTO>(guid, *store());
        ASSERT_TRUE(row.ok() && row.value());
        ASSERT_TRUE(store()->insert(MakeupDTO::entity, {{"guid", guid},
                                                        {"creationDate", row.value()->value("creationDate")},
                                                        {"projectType", ProjectTypeMakeup}})
                        .ok());
        ASSERT_TRUE(store()->save().ok());
    }
    ASSERT_EQ(storedRowsNamed(guid), 2u);
    const std::vector<fs::path> pictures = {project->originalImagePath(), project->thumbImagePath(),
                                            project->projectImagePath(), project->editedImagePath()};
    auto next = reopened();
    ASSERT_EQ(guids(listed(*next)), (std::vector<std::string>{guid, guid}));
    ASSERT_TRUE(next->removeProjectAtIndex(0).value());
    for (const auto& file : pictures) EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_NE(std::dynamic_pointer_cast<MakeupProject>(listed(*next).front())->originalImage(), nullptr);
    // A later start (the removal an hour behind) still shows the other row's project whole.
    next.reset();
    for (const auto& file : pictures) fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    next = reopened();
    ASSERT_EQ(guids(listed(*next)), std::vector<std::string>{guid});
    for (const auto& file : pictures) EXPECT_TRUE(fs::exists(file)) << file;
    ASSERT_TRUE(next->removeProjectAtIndex(0).value());
    for (const auto& file : pictures) EXPECT_FALSE(fs::exists(file)) << file;
    next.reset();
    test::reopenStore();
}

TEST_F(ProjectManagerTest, HalfWrittenFilesOfAnEarlierRunAreRemovedAndBlockNoWrite) {
    ProjectManager first;
    const auto project = createWithPicture(first);
    // What a run killed in the middle of its writes leaves: temporary files named by its own counts.
    const auto documents = core::Paths::documents();
    const std::string thumb = project->thumbImagePath().filename().string();
    for (int ticket = 1; ticket <= 3000; ++ticket)
        std::ofstream(documents / ("." + thumb + "." + std::to_string(ticket) + ".partial")) << "half";
    std::ofstream(documents / "notes.partial") << "not ours";

    std::optional<core::Result<bool>> written;
    project->setThumbImage(test::solidPicture(64, 48, {1, 2, 3}), [&](const core::Result<bool>& r) { written = r; });
    settlePictureWrites();
    ASSERT_TRUE(written.has_value());
    EXPECT_TRUE(written->ok()) << written->error();

    // Another instance of the app, still writing: its file is open and locked.
    const std::string writing = "." + thumb + ".0123ABCD-0000-4000-8000-00000000BEEF-1.partial";
    std::ofstream(documents / writing) << "half";
    const int held = ::open((documents / writing).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ProjectManager next;  // as the app starts
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(documents))
        if (entry.path().extension() == ".partial") left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{writing, "notes.partial"}));
    ::close(held);
}

// A landing an ended run left is acted on only where it names pictures of one project, each once,
// beside the temporary files and second names its run gives them: a damaged or foreign one that
// names any other file (the store, another project's pictures) is left with every file, and the
// console says so.
TEST_F(ProjectManagerTest, ALandingThatNamesWhatNoSetOfOneProjectWritesIsLeftWithEveryFile) {
    auto [manager, a, b, projects] = twoEditedProjects();
    ASSERT_TRUE(a && b);
    const fs::path storeFile = support::ZVKeyedContext::storeFileForKey(kCoreDataModelsKey);
    // Names as an ended run gives them; the landing's missing temporary files say its pictures moved.
    const std::string run = "0123ABCD-0000-4000-8000-00000000DEAD";
    const auto name = [](const fs::path& file) { return file.filename().string(); };
    const auto partial = [&](const fs::path& file) { return "." + name(file) + "." + run + "-7.partial"; };
    const auto secondName = [&](const fs::path& file) {
        return file.parent_path() / ("." + name(file) + "." + run + "-7-kept.partial");
    };
    const fs::path edited = a->editedImagePath();
    const struct {
        const char* names;
        std::vector<std::string> lines;  // file, temporary file, second name
        std::vector<fs::path> intact;
        std::vector<fs::path> left = {};  // files the ended run left, each a copy of a's edited picture
    } cases[] = {
        {"the store", {name(storeFile) + "\t" + partial(storeFile) + "\t"}, {storeFile}},
        {"another project's original",
         {name(a->editedImagePath()) + "\t" + partial(a->editedImagePath()) + "\t",
          name(b->originalImagePath()) + "\t" + partial(b->originalImagePath()) + "\t"},
         {a->editedImagePath(), b->originalImagePath()}},
        {"another project's edited picture as the second name",
         {name(a->editedImagePath()) + "\t" + partial(a->editedImagePath()) + "\t" + name(b->editedImagePath())},
         {a->editedImagePath(), b->editedImagePath()}},
        {"another project's original as the temporary file",
         {name(a->editedImagePath()) + "\t" + name(b->originalImagePath()) + "\t"},
         {a->editedImagePath(), b->originalImagePath()}},
        // Walked back from the end, the second line would put the picture before back and the
        // first would then remove it as a new picture.
        {"one picture twice",
         {name(edited) + "\t" + partial(edited) + "\t",
          name(edited) + "\t" + partial(edited) + "\t" + name(secondName(edited))},
         {edited, secondName(edited)},
         {secondName(edited)}},
        // Putting the set back would remove it as a temporary file, and with it the only copy of
        // the picture before.
        {"a second name as the temporary file",
         {name(edited) + "\t" + name(secondName(edited)) + "\t"},
         {edited, secondName(edited)},
         {secondName(edited)}},
    };
    // The file now at a name, or none: a file removed or another put in its place shows.
    const auto fileAt = [](const fs::path& file) -> std::optional<ino_t> {
        struct stat status {};
        return ::lstat(file.c_str(), &status) == 0 ? std::optional(status.st_ino) : std::nullopt;
    };
    const fs::path landing = core::Paths::documents() / ("." + run + "-7.landing");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        std::map<fs::path, std::optional<ino_t>> before;
        for (const auto& file : c.left) fs::copy_file(edited, file);
        for (const auto& file : c.intact) before[file] = fileAt(file);
        {
            std::ofstream out(landing);
            out << "pellix picture set\n";
            // The files' numbers, which no name-level refusal reaches.
            for (const auto& line : c.lines) out << line << "\t0\t0\n";
            out << "end\n";
        }
        core::ConsoleCapture console;
        manager.reset();
        manager = reopened();
        for (const auto& [file, was] : before) {
            ASSERT_TRUE(was.has_value()) << file;
            EXPECT_EQ(fileAt(file), was) << file;
        }
        EXPECT_TRUE(fs::exists(landing)) << "the landing is left";
        EXPECT_TRUE(console.contains(landing.string() + " and the files it names are left as they are"));
        manager.reset();
        manager = reopened();
        EXPECT_EQ(guids(listed(*manager)), projects) << "every project and its row stay";
        fs::remove(landing);
        for (const auto& file : c.left) fs::remove(file);
    }
    manager.reset();
    test::reopenStore();
}

// A landing whose names are those its run gives, but whose files are not those its run wrote or
// kept: a second name that is another project's picture by a hard link, or a symbolic link out of
// the folder, or a picture at its place that is not the one the run's temporary file became.
// Putting the set back would show another project's picture, put a link in the picture's place or
// remove the picture; instead every file stays, the landing too, and a warning says why, at the
// console's default level.
TEST_F(ProjectManagerTest, ALandingWhoseFilesLeadElsewhereIsLeftWithEveryFile) {
    auto [manager, a, b, projects] = twoEditedProjects();
    ASSERT_TRUE(a && b);
    const fs::path edited = a->editedImagePath(), others = b->editedImagePath();
    const fs::path outside = core::Paths::documents().parent_path() / "outside.png";
    ASSERT_TRUE(noisePicture(30, 40, 3)->writePNG(outside));
    // Names as an ended run gives them, no temporary file left (the pictures moved), no row recorded.
    const std::string run = "0123ABCD-0000-4000-8000-00000000DEAD";
    const fs::path partial = edited.parent_path() / ("." + edited.filename().string() + "." + run + "-7.partial");
    const fs::path kept = edited.parent_path() / ("." + edited.filename().string() + "." + run + "-7-kept.partial");
    const auto number = [](const fs::path& file) {
        struct stat status {};
        return ::stat(file.c_str(), &status) == 0 ? std::to_string(status.st_ino) : std::string("0");
    };
    const fs::path landing = core::Paths::documents() / ("." + run + "-7.landing");
    const auto line = [&](const fs::path& second, const std::string& written, const std::string& before) {
        return edited.filename().string() + "\t" + partial.filename().string() + "\t" +
               (second.empty() ? "" : second.filename().string()) + "\t" + written + "\t" + before;
    };
    const struct {
        const char* name;
        std::function<void()> plant;  // the second name the ended run left
        std::function<std::string()> landingLine;
        std::string why;
    } cases[] = {
        {"the second name a hard link to another project's picture", [&] { fs::create_hard_link(others, kept); },
         [&] { return line(kept, number(edited), number(others)); }, kept.string() + " has 2 names"},
        {"the second name a symbolic link out of the folder", [&] { fs::create_symlink(outside, kept); },
         [&] { return line(kept, number(edited), number(outside)); }, kept.string() + " is not a regular file"},
        {"no second name, the picture in place not the one the run wrote", [] {},
         [&] { return line({}, number(others), "0"); },
         edited.string() + " is not the file the set wrote or kept there"},
        // As an earlier version wrote its landings, without the files' numbers to check them by.
        {"no second name, and no numbers of the files", [] {},
         [&] { return edited.filename().string() + "\t" + partial.filename().string() + "\t"; },
         landing.string() + " is not a landing of pictures"},
    };
    // The file at a name and a hash of its bytes, or none: a file removed, moved or changed shows.
    const auto fileAt = [](const fs::path& file) -> std::optional<std::pair<ino_t, std::size_t>> {
        struct stat status {};
        if (::lstat(file.c_str(), &status) != 0) return std::nullopt;
        const std::string bytes = S_ISREG(status.st_mode) ? core::readTextFile(file).value_or("") : "";
        return std::pair(status.st_ino, std::hash<std::string>{}(bytes));
    };
    const core::LogLevel level = core::logLevel();
    core::setLogLevel(core::LogLevel::info);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        std::map<fs::path, std::optional<std::pair<ino_t, std::size_t>>> before;
        for (const auto& file : {edited, others, outside, kept}) before[file] = fileAt(file);
        {
            std::ofstream out(landing);
            out << "pellix picture set\n" << c.landingLine() << "\nend\n";
        }
        test::TerminalCapture terminal;
        manager.reset();
        manager = reopened();
        terminal.release();
        for (const auto& [file, was] : before) EXPECT_EQ(fileAt(file), was) << file;
        EXPECT_TRUE(fs::exists(landing)) << "the landing is left";
        EXPECT_NE(terminal.text().find(landing.string() + " and the files it names are left as they are: " + c.why),
                  std::string::npos)
            << terminal.text();
        EXPECT_EQ(guids(listed(*manager)), projects) << "every project and its row stay";
        fs::remove(landing);
        fs::remove(kept);
    }
    core::setLogLevel(level);
    manager.reset();
    test::reopenStore();
}

// At start only the pictures of projects the store deleted go (a removal cut short between the
// row and its files); a project found only as pictures comes back, and nothing else is touched.
TEST_F(ProjectManagerTest, OnlyPicturesOfDeletedProjectsGoAtStartAndUnrecordedProjectsComeBack) {
    const auto documents = core::Paths::documents();
    const std::string unrecorded = "0123ABCD-0000-4000-8000-00000000CAFE";
    const std::string thumbOnly = "0123ABCD-0000-4000-8000-00000000F00D_thumb.png";
    const std::vector<std::string> others = {"holiday.png", "Accessoris_Promo.png", thumbOnly,
                                             "0123abcd-0000-4000-8000-00000000cafe_original.png",
                                             unrecorded + "_original.png.bak", unrecorded + "_notes.png"};
    // Left by an earlier run an hour ago; a picture written a moment ago may be another window's new project.
    const auto write = [&](const std::vector<std::string>& names) {
        for (const auto& name : names) test::leavePicture(documents / name, std::chrono::hours(1));
    };
    const auto present = [&](const std::vector<std::string>& names) {
        std::vector<std::string> found;
        for (const auto& name : names)
            if (fs::exists(documents / name)) found.push_back(name);
        return found;
    };
    std::vector<fs::path> kept;
    std::vector<std::string> ofDeleted, ofDeletedKeptAgain;
    std::string keptGuid;
    {
        ProjectManager first;
        const auto project = createWithPicture(first);
        project->setThumbImage(test::solidPicture(8, 6, {1, 2, 3}));
        keptGuid = project->dto()->guid();
        const auto deleted = createWithPicture(first);
        deleted->setThumbImage(test::solidPicture(8, 6, {1, 2, 3}));
        settlePictureWrites();
        for (const auto& file : {project->originalImagePath(), project->thumbImagePath()})
            if (fs::exists(file)) kept.push_back(file);
        for (const auto& file : {deleted->originalImagePath(), deleted->thumbImagePath()})
            ofDeleted.push_back(file.filename().string());
        ASSERT_TRUE(first.removeProjectAtIndex(0).value());
        const auto keptAgain = createWithPicture(first);
        ofDeletedKeptAgain.push_back(keptAgain->originalImagePath().filename().string());
        ASSERT_TRUE(first.removeProjectAtIndex(0).value());
    }
    ASSERT_EQ(kept.size(), 2u);
    write(ofDeleted);  // what a removal cut short after its row leaves
    // A name that holds a project picture's name within it names no project picture: such a file
    // beside a deleted project's pictures stays, and one of a guid that has no original (alone
    // or beside a real one) makes no project.
    const std::string deletedGuid = ofDeleted.front().substr(0, 36), lone = "0123ABCD-0000-4000-8000-00000000B0B0";
    const std::vector<std::string> lookalikes = {deletedGuid + "_original.png.bak", deletedGuid + "_thumb.png~",
                                                 lone + "_original.png.bak", "copy of " + lone + "_original.png"};
    write(lookalikes);
    write({unrecorded + "_original.png", unrecorded + "_edited.png"});
    write(others);
    const std::string making = "0123ABCD-0000-4000-8000-00000000BEEF_original.png";
    test::leavePicture(documents / making, std::chrono::seconds(0));
    // Written a moment ago: another window may be keeping its edit of that project again.
    test::leavePicture(documents / ofDeletedKeptAgain.front(), std::chrono::seconds(0));

    auto manager = reopened();  // as the app starts
    EXPECT_EQ(present(ofDeleted), std::vector<std::string>{});
    EXPECT_EQ(present(ofDeletedKeptAgain), ofDeletedKeptAgain);
    EXPECT_EQ(present(others), others);
    EXPECT_EQ(present(lookalikes), lookalikes);
    EXPECT_TRUE(fs::exists(documents / making));
    for (const auto& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(guids(listed(*manager)), (std::vector<std::string>{keptGuid, unrecorded}));
    const auto notice = manager->startNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_NE(notice->find("1 project was found without a record"), std::string::npos) << *notice;

    // The deletion whose pictures waited stays on record: once they are older, a later start takes
    // them, and the deleted project does not come back.
    manager.reset();
    for (const auto& name : ofDeletedKeptAgain)
        fs::last_write_time(documents / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
    manager = reopened();
    EXPECT_EQ(present(ofDeletedKeptAgain), std::vector<std::string>{});
    EXPECT_EQ(guids(listed(*manager)), (std::vector<std::string>{keptGuid, unrecorded}));

    // A damaged store is moved aside with its projects: their pictures wait for its copy.
    manager.reset();
    test::reopenStore();
    std::ofstream(support::ZVKeyedContext::storeFileForKey(kCoreDataModelsKey)) << "this is not a database at all";
    write(ofDeleted);
    manager = reopened();
    ASSERT_TRUE(ProjectManager::storeNotice().has_value());
    EXPECT_EQ(present(ofDeleted), ofDeleted);
    for (const auto& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
}

// Only a regular file that decodes whole as a picture is taken for a project's original: junk of
// every kind under an original's name, a picture cut short or damaged too (only its header reads,
// or a huge size it states), makes no project, is left as it is and is said on the console, and it
// blocks nothing: a picture beside it still comes back.
TEST_F(ProjectManagerTest, JunkNamedLikeAnOriginalMakesNoProjectAndIsLeftAsItIs) {
    const auto documents = core::Paths::documents();
    const auto guidOf = [](int n) {
        return "0123ABCD-0000-4000-8000-0000000000" + std::string(n < 10 ? "0" : "") + std::to_string(n);
    };
    const auto original = [&](int n) { return documents / (guidOf(n) + "_original.png"); };
    struct Junk {
        const char* kind;
        std::function<void(const fs::path&)> make;
        std::function<bool(const fs::path&)> isAsMade;
    };
    const auto held = [](const char* kind, const std::vector<std::uint8_t>& bytes) {
        return Junk{kind, [bytes](const fs::path& f) { test::writeBytes(f, bytes); },
                    [bytes](const fs::path& f) { return test::bytesOf(f) == bytes; }};
    };
    const Junk junk[] = {
        {"a text file", [](const fs::path& f) { std::ofstream(f) << "not a picture"; },
         [](const fs::path& f) { return core::readTextFile(f) == "not a picture"; }},
        {"an empty file", [](const fs::path& f) { std::ofstream{f}; },
         [](const fs::path& f) { return fs::is_regular_file(f) && fs::file_size(f) == 0; }},
        held("a PNG cut short in its header", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H'}),
        {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
         [](const fs::path& f) { return fs::is_symlink(f) && fs::read_symlink(f) == "/dev/zero"; }},
        {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         [](const fs::path& f) { return fs::is_fifo(f); }},
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); },
         [](const fs::path& f) { return fs::exists(f / "inside"); }},
        held("a PNG header stating 20000 x 20000 and no pixels", test::pngClaiming(20000, 20000)),
        held("a PNG header and garbage", test::pngHeaderAndGarbage()),
        held("a JPEG cut in its pixels", test::cutJpeg()),
        held("a PNG without its IEND chunk", test::pngWithoutItsEnd()),
    };
    int n = 0;
    for (const auto& j : junk) j.make(original(++n));
    const int picture = ++n;
    test::leavePicture(original(picture), std::chrono::hours(1));

    core::ConsoleCapture console;
    // Everything there counts as settled, whatever times a link or a device carries.
    const auto recovered = settleAllStrayPictures(fs::file_time_type::clock::now());
    ASSERT_TRUE(recovered.ok()) << recovered.error();
    EXPECT_EQ(recovered.value(), 1u);
    n = 0;
    for (const auto& j : junk) {
        SCOPED_TRACE(j.kind);
        EXPECT_TRUE(j.isAsMade(original(++n)));
        EXPECT_TRUE(console.contains(guidOf(n) + " is not recorded again"));
    }
    // A picture cut short is found so without its pixels decoded.
    EXPECT_TRUE(console.contains("PNG data ends before its IEND chunk"));
    auto manager = reopened();
    EXPECT_EQ(guids(listed(*manager)), std::vector<std::string>{guidOf(picture)});
    manager.reset();
    test::reopenStore();
}

// A project recovered from its pictures is dated by when its original was written, whatever was
// written for it later, and takes its place in the list by that.
TEST_F(ProjectManagerTest, ARecoveredProjectIsDatedByItsOriginal) {
    const auto documents = core::Paths::documents();
    const std::string a = "0123ABCD-0000-4000-8000-00000000000A", b = "0123ABCD-0000-4000-8000-00000000000B";
    test::leavePicture(documents / (a + "_original.png"), std::chrono::hours(5));
    test::leavePicture(documents / (b + "_original.png"), std::chrono::hours(4));
    test::leavePicture(documents / (a + "_edited.png"), std::chrono::hours(2));
    auto manager = reopened();
    EXPECT_EQ(guids(listed(*manager)), (std::vector<std::string>{b, a}));
    manager.reset();
    test::reopenStore();
}

// A picture larger than any a project keeps, left as a project's original (a whole 20000 x 20000
// PNG, 1.6 GB decoded) or as its edit: the start's check keeps it in its file fitted to the size a
// picked photo is kept at, so that opening the project reads what opening a picked photo's does.
// A picture put larger in a stored project's file later is read fitted as well.
TEST_F(ProjectManagerTest, APictureLargerThanAProjectKeepsIsFittedToAPickedPhotosSize) {
    const auto documents = core::Paths::documents();
    const std::string largeOriginal = "0123ABCD-0000-4000-8000-00000000B160", largeEdit = "0123ABCD-0000-4000-8000-00000000B161";
    const fs::path original = documents / (largeOriginal + "_original.png"), edited = documents / (largeEdit + "_edited.png");
    test::writeBytes(original, test::flatPng(20000, 20000, 40, 80, 200));
    test::writeBytes(edited, test::flatPng(2400, 4800, 40, 80, 200));
    fs::last_write_time(original, fs::file_time_type::clock::now() - std::chrono::hours(2));
    fs::last_write_time(edited, fs::file_time_type::clock::now() - std::chrono::hours(1));
    test::leavePicture(documents / (largeOriginal + "_edited.png"), std::chrono::hours(1));
    test::leavePicture(documents / (largeEdit + "_original.png"), std::chrono::hours(3));

    auto manager = reopened();
    const auto list = listed(*manager);
    ASSERT_EQ(guids(list), (std::vector<std::string>{largeOriginal, largeEdit}));
    const struct {
        fs::path file;
        cv::Size fitted;
    } fittedFiles[] = {{original, {2048, 2048}}, {edited, {1024, 2048}}};
    for (const auto& [file, fitted] : fittedFiles) {
        SCOPED_TRACE(file.filename().string());
        const auto stated = img::readPictureDimensions(file);
        ASSERT_TRUE(stated.ok()) << stated.error();
        ASSERT_EQ(cv::Size(int(stated->width), int(stated->height)), fitted);
        EXPECT_EQ(test::middlePixel(file), cv::Vec4b(200, 80, 40, 255));
    }
    const auto size = [](const img::ImagePtr& picture) {
        return picture ? cv::Size(picture->pixelWidth(), picture->pixelHeight()) : cv::Size();
    };
    const auto project = [&](std::size_t n) { return std::dynamic_pointer_cast<MakeupProject>(list[n]); };
    EXPECT_EQ(size(project(0)->originalImage()), cv::Size(2048, 2048));
    EXPECT_EQ(size(project(0)->editedImage()), cv::Size(8, 6)) << "a picture within the size stays as it is";
    EXPECT_EQ(size(project(1)->originalImage()), cv::Size(8, 6));
    EXPECT_EQ(size(project(1)->editedImage()), cv::Size(1024, 2048));

    test::writeBytes(project(1)->originalImagePath(), test::flatPng(3000, 1500, 10, 20, 30));
    project(1)->receivedMemoryWarning();
    EXPECT_EQ(size(project(1)->originalImage()), cv::Size(2048, 1024));
    manager.reset();
    test::reopenStore();
}

// The start checks the pictures without a record off the main thread: while the check goes on the
// list is read without them and a new project is made, nothing is said, and the app's end leaves
// them as they are (the next start checks again). Once a check ends, they join the list where
// their dates put them, with thumbnails made, the listener is told, and the notice says how many.
TEST_F(ProjectManagerTest, PicturesWithoutARecordAreCheckedWhileTheAppGoesOn) {
    const auto documents = core::Paths::documents();
    std::string stored;
    {
        ProjectManager first;
        stored = createWithPicture(first)->dto()->guid();
    }
    const std::string older = "0123ABCD-0000-4000-8000-0000000000A1", newer = "0123ABCD-0000-4000-8000-0000000000A2";
    test::leavePicture(documents / (older + "_original.png"), std::chrono::hours(3));
    test::leavePicture(documents / (newer + "_original.png"), std::chrono::hours(2));
    const auto left = test::bytesOf(documents / (older + "_original.png"));
    {
        test::HeldQueue check(core::DispatchQueue::named(StrayPictureCheck::queueLabel));
        test::reopenStore();
        ProjectManager ending;
        EXPECT_EQ(guids(listed(ending)), std::vector<std::string>{stored});
        core::NotificationCenter::defaultCenter().post(ui::applicationWillTerminateNotification);
        check.release();
        test::settleStrayPictureChecks();
        EXPECT_EQ(guids(listed(ending)), std::vector<std::string>{stored});
        EXPECT_EQ(ending.startNotice(), std::nullopt);
    }
    for (const auto& guid : {older, newer}) EXPECT_EQ(test::bytesOf(documents / (guid + "_original.png")), left);

    test::HeldQueue check(core::DispatchQueue::named(StrayPictureCheck::queueLabel));
    test::reopenStore();
    ProjectManager manager;
    const auto listener = std::make_shared<RecordingListener>();
    manager.setProjectStateChangeListener(listener);
    EXPECT_EQ(guids(listed(manager)), std::vector<std::string>{stored});
    const auto made = createWithPicture(manager)->dto()->guid();
    EXPECT_EQ(manager.startNotice(), std::nullopt) << "nothing is said while the check goes on";
    EXPECT_TRUE(listener->recovered.empty());

    check.release();
    test::settleStrayPictureChecks();
    EXPECT_EQ(guids(manager.projects()), (std::vector<std::string>{made, stored, newer, older}));
    ASSERT_EQ(listener->recovered.size(), 1u);
    auto told = guids(listener->recovered.front());
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (std::vector<std::string>{older, newer}));
    const auto notice = manager.startNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_NE(notice->find("2 projects were found without a record"), std::string::npos) << *notice;
    settlePictureWrites();
    for (const auto& guid : {older, newer}) EXPECT_TRUE(fs::exists(documents / (guid + "_thumb.png"))) << guid;
    EXPECT_EQ(guids(listed(*reopened())), (std::vector<std::string>{made, stored, newer, older}));
    test::reopenStore();
}

// A store emptied or removed while the pictures of saved projects lie beside it: every project
// comes back from its pictures, newest first by when its original was written, with its edit and
// a thumbnail, and the user is told once how many.
TEST_F(ProjectManagerTest, AnEmptiedOrRemovedStoreGetsItsProjectsBackFromTheirPictures) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> lose;
    } cases[] = {
        {"emptied", [](const fs::path& file) { std::ofstream(file, std::ios::trunc); }},
        {"removed", [](const fs::path& file) { fs::remove(file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempRoot root;
        std::vector<std::string> newestFirst;
        std::vector<fs::path> files;
        {
            ProjectManager earlier;
            for (int i = 0; i < 3; ++i) {
                const auto project = std::dynamic_pointer_cast<MakeupProject>(
                    createWithPicture(earlier, {10.0 * i, 20, 30}));
                // The last one was never edited: it has no thumbnail yet.
                if (i < 2) {
                    ASSERT_TRUE(project->saveEdit(test::solidPicture(32, 24, {5, 5, 50.0 * i})).ok());
                }
                newestFirst.insert(newestFirst.begin(), project->dto()->guid());
                for (const auto& file : {project->originalImagePath(), project->thumbImagePath(),
                                         project->projectImagePath(), project->editedImagePath()})
                    if (fs::exists(file)) files.push_back(file);
            }
        }
        ASSERT_EQ(files.size(), 2 * 4 + 1u);
        // Saved hours ago, the first one earliest, its original written first.
        for (std::size_t i = 0; i < files.size(); ++i)
            fs::last_write_time(files[i], fs::file_time_type::clock::now() - std::chrono::hours(10) +
                                              std::chrono::minutes(static_cast<int>(i)));
        test::reopenStore();
        const auto storeFile = support::ZVKeyedContext::storeFileForKey(kCoreDataModelsKey);
        for (const char* log : {"-wal", "-shm"}) fs::remove(storeFile.string() + log);
        c.lose(storeFile);

        auto manager = reopened();
        for (const auto& file : files) EXPECT_TRUE(fs::exists(file)) << file;
        const auto list = listed(*manager);
        settlePictureWrites();  // the missing thumbnail is made off the main thread
        EXPECT_EQ(guids(list), newestFirst);
        for (const auto& project : list) {
            const auto makeup = std::dynamic_pointer_cast<MakeupProject>(project);
            ASSERT_TRUE(makeup);
            EXPECT_NE(makeup->originalImage(), nullptr);
            EXPECT_NE(makeup->thumbImage(), nullptr);
        }
        EXPECT_NE(std::dynamic_pointer_cast<MakeupProject>(list.back())->editedImage(), nullptr);
        EXPECT_EQ(test::middlePixel(list.back()->thumbImagePath())[2], 0);
        const auto notice = manager->startNotice();
        ASSERT_TRUE(notice.has_value());
        EXPECT_NE(notice->find("3 projects were found without a record"), std::string::npos) << *notice;

        manager.reset();
        manager = reopened();
        EXPECT_EQ(guids(listed(*manager)), newestFirst);
        EXPECT_EQ(manager->startNotice(), std::nullopt);
        manager.reset();
        test::reopenStore();
    }
}

TEST_F(ProjectManagerTest, DisplayNamesIconsAndSavableContentFollowTheType) {
    ProjectManager manager;
    EXPECT_EQ(manager.getActiveProjectDisplayName(), std::nullopt);
    struct Case {
        std::uint64_t type;
        std::optional<std::string> name;
        std::string icon;
    };
    const std::vector<Case> cases = {{0, "---", "ALL_project_Pomwick"},
                                     {1, "", "ALL_project_collage"},
                                     {2, "", "ALL_project_photoedit"},
                                     {3, "Sorvane", ""},
                                     {4, std::nullopt, ""}};
    for (const auto& c : cases) {
        auto project = manager.createProjectForType(c.type).value();
        EXPECT_EQ(manager.getActiveProjectDisplayName(), c.name) << c.type;
        EXPECT_EQ(ProjectManager::getProjectIcon(c.type), c.icon) << c.type;
    }

    auto makeup = std::dynamic_pointer_cast<MakeupProject>(manager.projectAtIndex(1).value());
    ASSERT_TRUE(makeup->setEditedImage(test::solidPicture(6, 4, {9, 9, 9})).ok());
    EXPECT_EQ(manager.getSavableContent(*makeup)->size(), (core::Size2D{6, 4}));
    EXPECT_TRUE(fs::exists(makeup->editedImagePath()));
    auto photoEdit = manager.projectAtIndex(2).value();
    photoEdit->setInMemoryProjectImage(test::solidPicture(5, 5, {1, 1, 1}));
    EXPECT_EQ(manager.getSavableContent(*photoEdit)->size(), (core::Size2D{5, 5}));
    core::ConsoleCapture console;
    EXPECT_EQ(photoEdit->projectImage(), nullptr);  // the cached copy went and no file was written
    EXPECT_EQ(manager.getSavableContent(*manager.projectAtIndex(0).value()), nullptr);  // type 4
}

class CountingDelegate : public ProjectBackgroundSaveDelegate {
public:
    explicit CountingDelegate(std::shared_ptr<MakeupProject> project) : project_(std::move(project)) {}
    core::Result<bool> beforeBackgroundSave() override {
        ++calls;
        return project_->saveThumbImageOnMain(test::solidPicture(40, 40, {5, 5, 5}));
    }
    int calls = 0;

private:
    std::shared_ptr<MakeupProject> project_;
};

TEST_F(ProjectManagerTest, GoingToTheBackgroundSavesPicturesThenTheStore) {
    ProjectManager manager;
    auto project = std::dynamic_pointer_cast<MakeupProject>(createWithPicture(manager));
    auto delegate = std::make_shared<CountingDelegate>(project);
    manager.setBackgroundSaveDelegate(delegate);
    project->setAppliedFilterNo(3);

    core::NotificationCenter::defaultCenter().post(core::applicationDidEnterBackgroundNotification);
    EXPECT_EQ(delegate->calls, 1);
    EXPECT_TRUE(fs::exists(project->thumbImagePath()));
    EXPECT_EQ(std::dynamic_pointer_cast<MakeupProject>(listed(*reopened()).front())->dto()->filterIndex(), 3);
}

TEST_F(ProjectManagerTest, GoingToTheBackgroundWithNothingOpenStillSavesTheStore) {
    {
        ProjectManager first;
        createWithPicture(first);
    }
    auto fresh = reopened();
    auto project = std::dynamic_pointer_cast<MakeupProject>(listed(*fresh).front());
    project->updateRetouchApplied(true);
    EXPECT_EQ(fresh->activeProject(), nullptr);
    core::NotificationCenter::defaultCenter().post(core::applicationDidEnterBackgroundNotification);
    EXPECT_TRUE(std::dynamic_pointer_cast<MakeupProject>(listed(*reopened()).front())->hasRetouchApplied());
}

TEST_F(ProjectManagerTest, MemoryWarningsMakeEveryProjectReadItsFilesAgain) {
    ProjectManager manager;
    auto project = createWithPicture(manager, {200, 0, 0});
    ASSERT_EQ(project->originalImage()->pixels()->mat().at<cv::Vec4b>(5, 5)[0], 200);
    // Another picture lands in the file behind the project's back.
    ASSERT_TRUE(test::solidPicture(32, 24, {0, 0, 200})->writePNG(project->originalImagePath()).ok());
    EXPECT_EQ(project->originalImage()->pixels()->mat().at<cv::Vec4b>(5, 5)[0], 200);

    core::NotificationCenter::defaultCenter().post(core::applicationDidReceiveMemoryWarningNotification);
    EXPECT_EQ(project->originalImage()->pixels()->mat().at<cv::Vec4b>(5, 5)[2], 200);
}

TEST(FreeSpaceRuleTest, MoreThan200WholeMebibytesAreNeeded) {
    constexpr std::uint64_t MiB = 1 << 20;
    const std::vector<std::pair<std::optional<std::uint64_t>, bool>> cases = {
        {std::nullopt, false}, {0, false},          {200 * MiB, false},   {201 * MiB - 1, false},
        {201 * MiB, true},     {210'763'776, true}, {50'000 * MiB, true},
    };
    for (const auto& [bytes, enough] : cases) EXPECT_EQ(minimumFreeSpaceToSave(bytes), enough) << bytes.value_or(0);
}

TEST_F(ProjectManagerTest, AFullDiskRefusesANewProjectWithTheStorageAlert) {
    {
        ScopedFreeSpace full(200 * (1 << 20) + 12345);
        EXPECT_FALSE(ProjectManager::spaceAvailableToSaveProject());
        const auto beforePicker = storageAlertForNewProject(StorageCheckPoint::beforePicker);
        ASSERT_TRUE(beforePicker.has_value());
        EXPECT_EQ(beforePicker->title, "Not enough storage");
        EXPECT_EQ(beforePicker->message, "You can manage your storage in settings.");
        const auto beforeEditor = storageAlertForNewProject(StorageCheckPoint::beforeEditor);
        ASSERT_TRUE(beforeEditor.has_value());
        EXPECT_EQ(beforeEditor->title, "Not enough storage");
        EXPECT_EQ(beforeEditor->message, "Your project contents may not save properly.");
    }
    {
        ScopedFreeSpace unknown(std::nullopt);
        EXPECT_TRUE(storageAlertForNewProject(StorageCheckPoint::beforePicker).has_value());
    }
    ScopedFreeSpace roomy(201 * (1 << 20));
    EXPECT_TRUE(ProjectManager::spaceAvailableToSaveProject());
    EXPECT_FALSE(storageAlertForNewProject(StorageCheckPoint::beforeEditor).has_value());
}

TEST_F(ProjectManagerTest, TheFreeSpaceIsThatOfTheDocumentsVolume) {
    std::vector<fs::path> asked;
    StorageSpace::setReader([&](const fs::path& folder) {
        asked.push_back(folder);
        return std::optional<std::uint64_t>(std::uint64_t{300} << 20);
    });
    const bool enough = ProjectManager::spaceAvailableToSaveProject();
    StorageSpace::setReader(nullptr);
    EXPECT_TRUE(enough);
    EXPECT_EQ(asked, std::vector<fs::path>{core::Paths::documents()});
}

}  // namespace
}  // namespace pellix
