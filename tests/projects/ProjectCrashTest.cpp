#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Paths.hpp"
#include "projects/MakeupProject.hpp"
#include "projects/ProjectManager.hpp"
#include "projects/ProjectType.hpp"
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

}  // namespace
}  // namespace pellix
