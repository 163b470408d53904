#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/image/Image.hpp"
#include "platform/ui/CollectionView.hpp"
#include "platform/ui/CollectionViewFlowLayout.hpp"
#include "projects/AsynchImage.hpp"
#include "projects/ProjectGridAds.hpp"

namespace pellix {

class Project;
class ProjectCollectionView;
class ProjectViewCell;

// What one grid cell shows, and which project it stands for (by the project's guid, so a cell
// never answers for another project when the grid and the store disagree on order).
class CollectionViewCellModel : public std::enable_shared_from_this<CollectionViewCellModel> {
public:
    // The model of a stored project; its thumbnail is read when a cell first shows it.
    static std::shared_ptr<CollectionViewCellModel> forProject(Project& project);

    img::ImagePtr cellBackupImage;
    img::ImagePtr cellThumbImage;
    std::string cellImagePath;
    std::string originalImagePath;
    std::string strUserFullName;
    std::uint64_t projectType = 0;
    std::string projectGuid;
    // The project's original picture: what a cell shows of a project that has no thumbnail yet
    // (its edit was never saved).
    std::string originalPicturePath;

    AsynchImage& thumbLoader();
    AsynchImage& originalImageLoader();
    // What a cell shows now: the thumbnail once read, else the backup picture; none while neither
    // is there.
    img::ImagePtr shownPicture() const;
    // Reads the thumbnail off the main thread the first time a cell shows the model (a store of
    // thousands of projects reads only the ones in sight), or without one the original at a
    // thumbnail's size unless a backup picture is shown; keeps it as the thumbnail and hands it to
    // `shown` on the main queue.
    void fetchPicture(std::function<void(img::ImagePtr)> shown);

private:
    bool pictureRequested_ = false;
    std::shared_ptr<AsynchImage> thumbLoader_;
    std::shared_ptr<AsynchImage> originalImageLoader_;
};
using CellModelPtr = std::shared_ptr<CollectionViewCellModel>;

// What the home screen hands the grid.
struct ProjectCollectionViewConfigurer {
    int type = 0;  // 0 the user's projects, 1 inspiration pictures
    double sectionHeaderHeight = 0;
    double kMinimumSpace = 0;
    double kTopBarHeight = 0;
    double cellCornerRadius = 0;
    double cellBorderWidth = 0;  // not taken over: cells have no border
    double flBottomGap = 0;
    std::vector<CellModelPtr> arrDataSource;
};

// Makes the grid's models.
class SourceInteractor {
public:
    explicit SourceInteractor(int type) : type_(type) {}
    // Type 0: one model per listed project, newest first, handed over before this returns.
    // Type 1 has no source and never answers.
    void fetch(const std::function<void(std::vector<CellModelPtr>)>& completion) const;

private:
    int type_;
};

// The home screen's side of the grid. Project numbers are positions in the project store's list,
// found from the cell's project, never from the item number.
class ProjectCollectionViewDelegate {
public:
    virtual ~ProjectCollectionViewDelegate() = default;
    virtual void selectedProjectNo(long projectNo, core::Rect2D thumbnailRect, ProjectCollectionView& grid,
                                   const CellModelPtr& model) = 0;
    virtual void deleteProjectNo(long projectNo) = 0;
    // The view thumbnail rectangles are given in; none: the grid's superview.
    virtual ui::View* cellAnimationContainerView() { return nullptr; }
    virtual void createNewProjectPressedInCollectionView(ProjectCollectionView& grid) = 0;
};

// A cell asks its grid to delete its project.
class ProjectCVCellDelegate {
public:
    virtual ~ProjectCVCellDelegate() = default;
    virtual void deleteProject(ProjectViewCell& cell) = 0;
};

// The thumbnail grid of "My Projects": three columns sized from its width, its own data source and
// layout delegate, kept in step with the project store by the home screen. Cells are made only for
// the items in sight. Main thread only.
class ProjectCollectionView : public ui::CollectionView,
                              public ui::CollectionViewDataSource,
                              public ui::CollectionViewDelegate,
                              public ui::CollectionViewDelegateFlowLayout,
                              public ProjectCVCellDelegate {
public:
    static constexpr const char* cellIdentifier = "ProjectViewCellIdentifier";

    static std::shared_ptr<ProjectCollectionView> create(core::Rect2D frame = {});
    explicit ProjectCollectionView(core::Rect2D frame);

    void setConfigurer(const ProjectCollectionViewConfigurer& configurer);
    const ProjectCollectionViewConfigurer& configurer() const { return configurer_; }
    const std::vector<CellModelPtr>& arrDataSource() const { return arrDataSource_; }
    int type() const { return type_; }
    double dynamicContentHeight() const;
    std::weak_ptr<ProjectCollectionViewDelegate> projectColViewDelegate;
    // The screen the grid's ads are asked for.
    std::weak_ptr<ui::ViewController> vcParent;
    // Where the native-ad placements' answers come from; none: the process's. Read at the first
    // of the two calls below.
    std::optional<ProjectGridAdSources> nativeAdSources;
    // The native-ad placements load again each time the connection comes back.
    void registerRechabilityNotification();
    // Loads the native-ad placements that the remote configuration switches on.
    void loadNativeAd();
    // Loads the second ad network's native ad for the placement (see ProjectGridAds).
    void loadPartnerNativeAd(const std::string& placementID);
    // None before the first of the two calls above.
    const ProjectGridAds* nativeAds() const { return nativeAds_.get(); }

    // Puts the model at the item and shows the grid afresh.
    void insertItem(const CellModelPtr& model, const ui::IndexPath& indexPath);
    void deleteItemAtIndex(const ui::IndexPath& indexPath);
    // Shows the project's current thumbnail in the item's cell, or keeps it in the model when the
    // cell is out of sight.
    void reloadAtIndex(const ui::IndexPath& indexPath);
    void hideCell(bool hide, const ui::IndexPath& indexPath);
    // The item showing project number n of the store's list; none when the grid does not show it.
    std::optional<ui::IndexPath> indexPathForProject(long projectNo) const;
    CellModelPtr getModelFor(const ui::IndexPath& indexPath) const;
    // The thumbnail's frame in the delegate's container view (else the superview).
    core::Rect2D rectForItemAtIndexPath(const ui::IndexPath& indexPath);

    int numberOfItemsInSection(ui::CollectionView&, int section) override;
    using ui::CollectionView::cellForItem;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;
    core::Size2D sizeForItem(ui::CollectionView&, const ui::CollectionViewLayout&, const ui::IndexPath&) override;
    // A thumbnail's size and the grid's side margins for a grid of that width.
    static core::Size2D itemSize(double width) { return {width * 94 / 375, width * 104 / 375}; }
    static double sideInset(double width) { return width * 20 / 375; }
    void didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;
    void deleteProject(ProjectViewCell& cell) override;
    void layoutSubviews() override;
    // A tap on an empty grid asks for a new project.
    void touchesEnded(const ui::TouchSet& touches, const ui::TouchEvent& event) override;

protected:
    // A grid of the given kind that is its own data source and delegate.
    template <class Grid>
    static std::shared_ptr<Grid> selfServed(core::Rect2D frame) {
        auto grid = std::make_shared<Grid>(frame);
        grid->setDataSource(grid);
        grid->setDelegate(grid);
        return grid;
    }

private:
    // The model's position in the store's list; none (said on the console) when it is not there.
    static std::optional<long> projectNumberFor(const CollectionViewCellModel& model);
    static void showInspirationPicture(ProjectViewCell& cell, CollectionViewCellModel& model);
    ui::CollectionViewFlowLayout& flowLayout() const;

    ProjectGridAds& nativeAdPlacements();

    ProjectCollectionViewConfigurer configurer_;
    std::vector<CellModelPtr> arrDataSource_;
    int type_ = 0;
    std::unique_ptr<ProjectGridAds> nativeAds_;
};

}  // namespace pellix
