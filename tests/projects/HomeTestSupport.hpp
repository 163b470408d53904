#pragma once
// What the home screen's component tests share: the process's project store emptied around each
// test, projects made as the app makes them, and a grid delegate that writes down what it heard.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/DispatchQueue.hpp"
#include "projects/MakeupProject.hpp"
#include "projects/ProjectCollectionView.hpp"
#include "projects/ProjectManager.hpp"
#include "projects/ProjectType.hpp"
#include "tests/projects/ProjectTestSupport.hpp"

namespace pellix::test {

// A stored makeup project with its original and thumbnail pictures in one colour.
inline std::shared_ptr<MakeupProject> storedProject(cv::Scalar colour) {
    auto made = ProjectManager::shared().createProjectForType(ProjectTypeMakeup);
    EXPECT_TRUE(made.ok()) << made.error();
    auto project = std::dynamic_pointer_cast<MakeupProject>(made.value());
    project->setOriginalImage(solidPicture(120, 160, colour));
    project->setThumbImage(solidPicture(120, 160, colour));
    settlePictureWrites();
    return project;
}

class HomeFixture : public ProjectStoreFixture {
protected:
    HomeFixture() { ProjectManager::shared().setProjects({}); }
    ~HomeFixture() override {
        ProjectManager::shared().setProjects({});
        core::RunLoop::runUntilIdle();
    }

    static std::shared_ptr<MakeupProject> createProject(cv::Scalar colour) { return storedProject(colour); }
    static std::vector<CellModelPtr> fetchedModels() {
        std::vector<CellModelPtr> models;
        SourceInteractor(0).fetch([&](std::vector<CellModelPtr> fetched) { models = std::move(fetched); });
        return models;
    }
    static std::string guidOf(const Project& project) { return project.dto()->guid(); }
};

struct GridEvents : ProjectCollectionViewDelegate {
    struct Selection {
        long projectNo;
        core::Rect2D rect;
        CellModelPtr model;
    };
    void selectedProjectNo(long projectNo, core::Rect2D rect, ProjectCollectionView&, const CellModelPtr& model) override {
        selections.push_back({projectNo, rect, model});
    }
    void deleteProjectNo(long projectNo) override { deletions.push_back(projectNo); }
    ui::View* cellAnimationContainerView() override { return container; }
    void createNewProjectPressedInCollectionView(ProjectCollectionView&) override { ++createRequests; }

    std::vector<Selection> selections;
    std::vector<long> deletions;
    int createRequests = 0;
    ui::View* container = nullptr;
};

}  // namespace pellix::test
