#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Paths.hpp"
#include "projects/MakeupProject.hpp"
#include "projects/ProjectManager.hpp"
#include "projects/ProjectType.hpp"
#include "projects/StoredEntities.hpp"
#include "tests/projects/ProjectTestSupport.hpp"

namespace pellix {
namespace {

namespace fs = std::filesystem;
using test::SharedRoot;
using test::settlePictureWrites;
using test::solidPicture;

// In the child a failed step ends it with a plain exit, which the parent sees as a failure.
void mustHold(const core::Result<bool>& step) {
    if (!step.ok() || !step.value()) std::_Exit(3);
}

std::shared_ptr<Project> savedProject(ProjectManager& manager, cv::Scalar colour) {
    auto project = manager.createProjectForType(ProjectTypeMakeup).value();
    project->setOriginalImage(solidPicture(64, 48, colour));
    project->setThumbImage(solidPicture(64, 48, colour));
    settlePictureWrites();
    return project;
}

struct CrashCase {
    const char* name;
    // Runs in the child, which dies at its end.
    std::function<void(ProjectManager&)> untilTheCrash;
    // The originals' blue values of the projects the store must list afterwards, newest first.
    std::vector<int> survivors;
};

void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.name; }

const std::vector<CrashCase> kCases = {
    {"NewProjectBeforeItsPictureWasWritten",
     [](ProjectManager& m) {
         savedProject(m, {10, 0, 0});
         m.createProjectForType(ProjectTypeMakeup).value()->setOriginalImage(solidPicture(64, 48, {20, 0, 0}));
     },
     {10}},
    {"NewProjectAfterItsPictureLandedButBeforeItsRow",
     [](ProjectManager& m) {
         savedProject(m, {10, 0, 0});
         auto fresh = m.createProjectForType(ProjectTypeMakeup).value();
         mustHold(fresh->saveImageInMain(solidPicture(64, 48, {20, 0, 0}), {}, fresh->originalImagePath()));
     },
     {10}},
    {"NewProjectAfterEverythingWasStored",
     [](ProjectManager& m) {
         savedProject(m, {10, 0, 0});
         savedProject(m, {20, 0, 0});
     },
     {20, 10}},
    {"RightAfterARemoval",
     [](ProjectManager& m) {
         savedProject(m, {10, 0, 0});
         savedProject(m, {20, 0, 0});
         mustHold(m.removeProjectAtIndex(0));
     },
     {10}},
    {"WhileANewThumbnailWasOnItsWay",
     [](ProjectManager& m) {
         auto project = savedProject(m, {10, 0, 0});
         project->setThumbImage(solidPicture(1024, 768, {99, 0, 0}));
         core::RunLoop::runUntilIdle();  // encoded; the write may be half done
     },
     {10}},
};

class ProjectCrashTest : public ::testing::TestWithParam<CrashCase> {};

TEST_P(ProjectCrashTest, LeavesTheOldOrTheNewProjectNeverARowWithoutItsPictures) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SharedRoot root;
    EXPECT_EXIT(
        {
            ProjectManager manager;
            GetParam().untilTheCrash(manager);
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), "");

    test::reopenStore();
    ProjectManager after;
    const auto listed = after.allProjets();
    ASSERT_TRUE(listed.ok()) << listed.error();
    std::vector<int> survivors;
    for (const auto& project : listed.value()) {
        const auto original = project->originalImage();
        ASSERT_NE(original, nullptr) << "a stored project lost its original picture";
        survivors.push_back(original->pixels()->mat().at<cv::Vec4b>(10, 10)[0]);
        // A picture file is always whole: the old one or the new one.
        if (fs::exists(project->thumbImagePath())) {
            EXPECT_NE(project->thumbImage(), nullptr);
        }
    }
    EXPECT_EQ(survivors, GetParam().survivors);
}

INSTANTIATE_TEST_SUITE_P(KilledProcess, ProjectCrashTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

// Where a process is killed while an edit's set of pictures is put in place: after this many of
// its steps (the edited picture, the thumbnail, the project picture, then the row's save; when the
// row cannot be saved, the project picture, the thumbnail and the edited picture put back instead).
struct SetCut {
    const char* name;
    bool earlierEdit;  // the project holds an edit saved before
    bool rowRefused;   // the store refuses the row's save
    int stepsDone;
};

void PrintTo(const SetCut& c, std::ostream* out) { *out << c.name; }

const SetCut kSetCuts[] = {
    {"AfterTheEditedPicture", true, false, 1},
    {"AfterTheThumbnail", true, false, 2},
    {"AfterEveryPictureBeforeTheRow", true, false, 3},
    {"AfterTheRowWasSaved", true, false, 4},
    {"FirstEditAfterTheEditedPicture", false, false, 1},
    {"FirstEditAfterTheRowWasSaved", false, false, 4},
    {"PutBackAfterTheProjectPicture", true, true, 4},
    {"PutBackAfterTheThumbnail", true, true, 5},
    {"PutBackAfterEveryPicture", true, true, 6},
    {"FirstEditPutBackAfterTheThumbnail", false, true, 5},
};

class SetInPlaceCrashTest : public ::testing::TestWithParam<SetCut> {};

// The green of a picture file's middle pixel; none when there is no file.
std::optional<int> greenOf(const fs::path& file) {
    if (!fs::exists(file)) return std::nullopt;
    return test::middlePixel(file)[1];
}

std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// A set of pictures cut short by a kill is one edit at the next start: the new one when its row's
// save went through (the row says so), else the one before, every picture of it, those already put
// back after a refused save included; nothing of the set is left behind. A start while the set's
// writer still runs leaves every file of it alone.
TEST_P(SetInPlaceCrashTest, TheNextStartLeavesThePicturesOfOneEditAsTheRowSays) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SharedRoot root;
    const int cut = GetParam().stepsDone;
    const bool earlierEdit = GetParam().earlierEdit;
    EXPECT_EXIT(
        {
            ProjectManager manager;
            auto project = std::static_pointer_cast<MakeupProject>(savedProject(manager, {10, 0, 0}));
            if (earlierEdit) mustHold(project->saveEdit(solidPicture(64, 48, {0, 100, 0})));
            if (GetParam().rowRefused)
                test::refuseInStore("CREATE TRIGGER no_update BEFORE UPDATE ON MakeupDTO BEGIN SELECT "
                                    "RAISE(ABORT, 'database or disk is full'); END");
            project->updateRetouchApplied(true);
            int steps = 0;
            PictureFileWriter::shared().onEachStepOfPuttingASetInPlace([&steps, cut](const fs::path&) {
                if (++steps == cut) std::raise(SIGKILL);
            });
            project->saveEditInBackground(solidPicture(64, 48, {0, 200, 0}), {});
            settlePictureWrites();
            std::_Exit(3);
        },
        ::testing::KilledBySignal(SIGKILL), "");

    const fs::path documents = core::Paths::documents();
    const auto left = filesIn(documents);
    const auto landing =
        std::find_if(left.begin(), left.end(), [](const std::string& name) { return name.ends_with(".landing"); });
    ASSERT_NE(landing, left.end()) << "the set was cut short while it was put in place";
    {
        const int held = ::open((documents / *landing).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);  // as its writer holds it while it runs
        test::reopenStore();
        ProjectManager during;
        EXPECT_EQ(filesIn(documents), left) << "a start touched a set another run is putting in place";
        ::close(held);
    }

    test::reopenStore();
    ProjectManager after;
    const auto listed = after.allProjets();
    ASSERT_TRUE(listed.ok()) << listed.error();
    ASSERT_EQ(listed.value().size(), 1u);
    const auto project = std::dynamic_pointer_cast<MakeupProject>(listed.value().front());
    ASSERT_TRUE(project);
    const bool newEdit = cut == 4 && !GetParam().rowRefused;
    const std::optional<int> edited = newEdit ? 200 : earlierEdit ? std::optional<int>(100) : std::nullopt;
    EXPECT_EQ(greenOf(project->editedImagePath()), edited);
    EXPECT_EQ(greenOf(project->projectImagePath()), edited);
    EXPECT_EQ(greenOf(project->thumbImagePath()), edited.value_or(0)) << "the thumbnail is of the same edit";
    EXPECT_EQ(test::storedRetouch(project->dto()->guid()), std::optional<bool>(newEdit)) << "the row agrees";
    for (const auto& name : filesIn(documents))
        EXPECT_FALSE(name.ends_with(".partial") || name.ends_with(".landing")) << name << " is left of the set";
    const auto records =
        support::ZVCoreObject::readUsing<PictureSetLandingDTO>(*ProjectManager::getContext().value(), {});
    ASSERT_TRUE(records.ok()) << records.error();
    EXPECT_TRUE(records.value().empty()) << "the store keeps the landing of a set settled";
}

INSTANTIATE_TEST_SUITE_P(KilledProcess, SetInPlaceCrashTest, ::testing::ValuesIn(kSetCuts),
                         [](const ::testing::TestParamInfo<SetCut>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pellix
