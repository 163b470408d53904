/*
 * Connects the home screen to its project grid and landing list, passing calls in both directions.
 * Calls from the screen carry project numbers, which the grid slot turns into index paths to reach
 * an existing cell; taps come back as delegate calls and go on to the screen. The slots share
 * ownership of their views but hold the screen weakly, so a tap that arrives after the screen is
 * gone does nothing. Both are built through create, which makes the shared object first and then
 * sets it as the delegate.
 */
#include "app/HomeLanding.hpp"

#include <unordered_map>

#include "platform/ui/Screen.hpp"
#include "projects/ProjectManager.hpp"
#include "projects/ProjectViewCell.hpp"

namespace pellix {

namespace home_landing {

constexpr double phoneHeaderHeight = 65;
constexpr double padHeaderHeight = 75;
constexpr double minimumSpace = 10;

ProjectCollectionViewConfigurer storedProjects() {
    ProjectCollectionViewConfigurer configurer;
    configurer.type = 0;
    configurer.sectionHeaderHeight =
        ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::pad ? padHeaderHeight : phoneHeaderHeight;
    configurer.kMinimumSpace = minimumSpace;
    // Scales with the screen: 10 at a width of 375, 20 at 750.
    configurer.cellCornerRadius = ui::Screen::main().bounds().width() / 375 * 10;
    configurer.cellBorderWidth = 0;
    // The projects source answers before it returns.
    SourceInteractor(0).fetch([&](std::vector<CellModelPtr> models) { configurer.arrDataSource = std::move(models); });
    return configurer;
}

}  // namespace home_landing

std::shared_ptr<HomeProjectGrid> HomeProjectGrid::create(std::shared_ptr<ProjectCollectionView> grid,
                                                         std::weak_ptr<AllProjectViewController> home) {
    auto slot = std::make_shared<HomeProjectGrid>(std::move(grid), std::move(home));
    // The delegate and parent are set before the configurer brings in the projects, so a call the
    // grid makes while filling finds them.
    slot->grid_->projectColViewDelegate = slot;
    slot->grid_->vcParent = slot->home_;
    slot->grid_->setConfigurer(home_landing::storedProjects());
    return slot;
}

void HomeProjectGrid::insertProject(const std::shared_ptr<Project>& project, const img::ImagePtr& picked, std::size_t index) {
    if (!project) return;
    auto model = CollectionViewCellModel::forProject(*project);
    model->cellBackupImage = picked;
    grid_->insertItem(model, {0, static_cast<int>(index)});
}

void HomeProjectGrid::deleteItemAtIndex(std::size_t) {
    // By guid, as many cells as the store lists projects of it: a store may hold two rows of one
    // name, and the removal of one leaves the other.
    std::unordered_map<std::string, std::size_t> stored;
    for (const auto& project : ProjectManager::shared().projects())
        if (project && project->dto()) ++stored[project->dto()->guid()];
    // From the end, so the items still to look at keep their numbers.
    for (int item = static_cast<int>(grid_->arrDataSource().size()) - 1; item >= 0; --item) {
        // operator[] gives 0 for a guid the store lacks, so its cells go. With A stored once and
        // cells A, B, A, where B is gone, item 2 uses up the count and stays, then items 1 and 0
        // are deleted.
        auto& left = stored[grid_->arrDataSource()[static_cast<std::size_t>(item)]->projectGuid];
        if (left > 0)
            --left;
        else
            grid_->deleteItemAtIndex({0, item});
    }
}

void HomeProjectGrid::reloadAtIndex(std::size_t index) {
    // A project number for which the grid finds no item is skipped.
    if (const auto item = grid_->indexPathForProject(static_cast<long>(index))) grid_->reloadAtIndex(*item);
}

void HomeProjectGrid::hideCell(bool hidden, std::size_t index) {
    if (const auto item = grid_->indexPathForProject(static_cast<long>(index))) grid_->hideCell(hidden, *item);
}

core::Rect2D HomeProjectGrid::rectForItemAtIndex(std::size_t index) {
    const auto item = grid_->indexPathForProject(static_cast<long>(index));
    return item ? grid_->rectForItemAtIndexPath(*item) : core::Rect2D{};
}

// Fills the result in stages and returns what it has: nothing set without an item, the frame alone
// without a ProjectViewCell, and the image view and its picture as well when there is one.
TransitioningProperty HomeProjectGrid::transitionEndAtIndex(std::size_t index) {
    TransitioningProperty end;
    const auto item = grid_->indexPathForProject(static_cast<long>(index));
    if (!item) return end;
    end.rectFrame = grid_->rectForItemAtIndexPath(*item);
    const auto cell = std::dynamic_pointer_cast<ProjectViewCell>(grid_->cellForItem(*item));
    if (!cell) return end;
    end.viewToReplicate = cell->imgViewThumbneil().weak_from_this();
    end.imgToTransition = cell->imgViewThumbneil().image();
    if (const auto model = grid_->getModelFor(*item); model && end.imgToTransition) model->cellThumbImage = end.imgToTransition;
    return end;
}

void HomeProjectGrid::selectedProjectNo(long projectNo, core::Rect2D, ProjectCollectionView&, const CellModelPtr&) {
    if (auto home = home_.lock()) home->presentNextControllerProjectNumber(projectNo);
}

void HomeProjectGrid::deleteProjectNo(long projectNo) {
    if (auto home = home_.lock()) home->deleteProjectNo(projectNo);
}

// The plain pointer does not keep the screen alive, so use it only while the screen exists. Null
// when the screen is gone or its view has not loaded.
ui::View* HomeProjectGrid::cellAnimationContainerView() {
    auto home = home_.lock();
    return home && home->isViewLoaded() ? &home->view() : nullptr;
}

void HomeProjectGrid::createNewProjectPressedInCollectionView(ProjectCollectionView&) {
    if (auto home = home_.lock()) home->createNewProjectFromGrid();
}

std::shared_ptr<HomeLandingList> HomeLandingList::create(const std::shared_ptr<AllProjectViewController>& home) {
    auto slot = std::make_shared<HomeLandingList>(home);
    slot->list_ = LandingCV::create();
    slot->list_->landingCVDelegate = slot;
    // The slot shares ownership of the list's own grid instead of making a second one, and
    // creating it also fills that grid.
    slot->grid_ = HomeProjectGrid::create(std::static_pointer_cast<ProjectCollectionView>(
                                              slot->list_->getProjectsCV().shared_from_this()),
                                          home);
    return slot;
}

void HomeLandingList::onHome(void (AllProjectViewController::*entry)()) {
    // Takes a member function pointer so the tile handlers share one check that the screen still
    // exists.
    if (auto home = home_.lock()) ((*home).*entry)();
}

void HomeLandingList::openEditPhoto() { onHome(&AllProjectViewController::openEditPhoto); }
void HomeLandingList::openSmoothenSkin() { onHome(&AllProjectViewController::openSmoothenSkin); }
void HomeLandingList::openWhitenTeeth() { onHome(&AllProjectViewController::openWhitenTeeth); }
void HomeLandingList::applyAccessories() { onHome(&AllProjectViewController::applyAccessories); }
void HomeLandingList::openAestheticFilters() { onHome(&AllProjectViewController::openAestheticFilters); }
void HomeLandingList::openReshapeFace() { onHome(&AllProjectViewController::openReshapeFace); }
void HomeLandingList::openFaceMakeup() { onHome(&AllProjectViewController::openFaceMakeup); }

}  // namespace pellix
