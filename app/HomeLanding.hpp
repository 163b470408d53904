#pragma once
#include <cstddef>
#include <memory>

#include "projects/AllProjectViewController.hpp"
#include "projects/HomeSlots.hpp"
#include "projects/LandingCV.hpp"
#include "projects/ProjectCollectionView.hpp"

namespace pellix {

// The My Projects grid in the home screen's grid slot: the screen's project numbers become the
// grid's items through each cell's project, and the grid's taps go to the screen.
class HomeProjectGrid : public ProjectGridSlot, public ProjectCollectionViewDelegate {
public:
    // Becomes the grid's delegate and fills it with the stored projects, newest first.
    static std::shared_ptr<HomeProjectGrid> create(std::shared_ptr<ProjectCollectionView> grid,
                                                   std::weak_ptr<AllProjectViewController> home);
    HomeProjectGrid(std::shared_ptr<ProjectCollectionView> grid, std::weak_ptr<AllProjectViewController> home)
        : grid_(std::move(grid)), home_(std::move(home)) {}

    ProjectCollectionView& grid() const { return *grid_; }

    void insertProject(const std::shared_ptr<Project>& project, const img::ImagePtr& picked, std::size_t index) override;
    // Drops the cell of every project no longer in the store, whatever the number.
    void deleteItemAtIndex(std::size_t index) override;
    void reloadAtIndex(std::size_t index) override;
    void hideCell(bool hidden, std::size_t index) override;
    core::Rect2D rectForItemAtIndex(std::size_t index) override;
    // Also keeps the picture the cell shows as its model's thumbnail.
    TransitioningProperty transitionEndAtIndex(std::size_t index) override;
    void registerRechabilityNotification() override { grid_->registerRechabilityNotification(); }
    void loadNativeAd() override { grid_->loadNativeAd(); }

    void selectedProjectNo(long projectNo, core::Rect2D thumbnailRect, ProjectCollectionView& grid,
                           const CellModelPtr& model) override;
    void deleteProjectNo(long projectNo) override;
    ui::View* cellAnimationContainerView() override;
    void createNewProjectPressedInCollectionView(ProjectCollectionView& grid) override;

private:
    std::shared_ptr<ProjectCollectionView> grid_;
    std::weak_ptr<AllProjectViewController> home_;
};

// The landing list in the home screen's body slot, its tiles and video button sent to the screen.
class HomeLandingList : public LandingListSlot, public LandingCVDelegate {
public:
    // A new list with the stored projects in its grid; the screen keeps it as its `landingCV`.
    static std::shared_ptr<HomeLandingList> create(const std::shared_ptr<AllProjectViewController>& home);
    explicit HomeLandingList(std::weak_ptr<AllProjectViewController> home) : home_(std::move(home)) {}

    LandingCV& list() const { return *list_; }

    std::shared_ptr<ui::View> view() override { return list_; }
    void showMyProjectsPanel() override { list_->showMyProjectsPanel(); }
    void hideMyProjectsPanel() override { list_->hideMyProjectsPanel(); }
    void playVideo() override { list_->playVideo(); }
    void stopVideo() override { list_->stopVideo(); }
    void makeProjectCVVisible() override { list_->makeProjectCVVisible(); }
    std::shared_ptr<ProjectGridSlot> getProjectsCV() override { return grid_; }

    void openEditPhoto() override;
    void openSmoothenSkin() override;
    void openWhitenTeeth() override;
    void applyAccessories() override;
    void openAestheticFilters() override;
    void openReshapeFace() override;
    void openFaceMakeup() override;

private:
    void onHome(void (AllProjectViewController::*entry)());

    std::weak_ptr<AllProjectViewController> home_;
    std::shared_ptr<LandingCV> list_;
    std::shared_ptr<HomeProjectGrid> grid_;
};

}  // namespace pellix
