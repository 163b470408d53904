/*
 * Fills a grid of project thumbnails from a list of models and turns taps on its cells into
 * positions in the project store. SourceInteractor builds the models, setConfigurer hands them to
 * the grid, and cellForItem dresses a cell and starts its picture read, which comes back through
 * the main queue. Cells are reused while reads are pending, so each callback compares the cell's
 * strThumbId with the path it was started for. Grid order and store order may differ, so crossing
 * between them goes through the project's guid. Selecting and deleting are passed to the delegate;
 * the grid itself changes no stored project.
 */
#include "projects/ProjectCollectionView.hpp"

#include <algorithm>

#include "foundation/ImageHelpers.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/image/PictureFitting.hpp"
#include "projects/Project.hpp"
#include "projects/ProjectAdCell.hpp"
#include "projects/ProjectManager.hpp"
#include "projects/ProjectViewCell.hpp"
#include "projects/ThumbnailMaker.hpp"

namespace pellix {

namespace project_grid {

// As large as the thumbnail of a picked photo (a quarter of its longest side).
constexpr double kOriginalInCellLongestSide = 512;

// A light grey, 232 of 255 in each colour channel or about 0.91, fully opaque. cellForItem sets it
// together with a border width of 0, so it only shows if that width is raised.
constexpr ui::Color thumbnailBorderColour{0xE8 / 255.0, 0xE8 / 255.0, 0xE8 / 255.0, 1};

// Where the project of that guid stands in the store's list.
std::optional<std::size_t> storedPosition(const std::string& guid) {
    // Entries without a project or a row are skipped but still counted, so the result can index
    // projects() directly. It holds only until the list changes, so look it up again for each use
    // rather than keeping it.
    const auto& listed = ProjectManager::shared().projects();
    for (std::size_t n = 0; n < listed.size(); ++n)
        if (listed[n] && listed[n]->dto() && listed[n]->dto()->guid() == guid) return n;
    return std::nullopt;
}

}  // namespace project_grid

// Mind the names here: originalImagePath receives the path of the project picture, while the path
// of the original picture goes into originalPicturePath, which fetchPicture falls back on. A
// project without a row leaves the guid empty.
std::shared_ptr<CollectionViewCellModel> CollectionViewCellModel::forProject(Project& project) {
    auto model = std::make_shared<CollectionViewCellModel>();
    model->cellImagePath = project.thumbImagePath().string();
    model->originalImagePath = project.projectImagePath().string();
    model->projectType = project.projectType();
    if (project.dto()) model->projectGuid = project.dto()->guid();
    model->originalPicturePath = project.originalImagePath().string();
    return model;
}

img::ImagePtr CollectionViewCellModel::shownPicture() const { return cellThumbImage ? cellThumbImage : cellBackupImage; }

// A picture file takes far longer to read than a frame has: the thumbnail (or, without one, the
// whole original photo) is read off the main thread, so the home screen never waits for it, and
// kept by the model once it has come. A thumbnail is read at no more than the largest an edit's
// save makes, whatever its file holds; a read that fails leaves the cell as it is.
void CollectionViewCellModel::fetchPicture(std::function<void(img::ImagePtr)> shown) {
    // One read is started per model at most: the flag is never cleared, so a failed read is not
    // repeated when the cell scrolls back into sight. A model that already has its thumbnail, or
    // has no path at all, starts none.
    if (cellThumbImage || pictureRequested_ || (cellImagePath.empty() && originalPicturePath.empty())) return;
    pictureRequested_ = true;
    const std::weak_ptr<CollectionViewCellModel> weakSelf = weak_from_this();
    // Taken before leaving the calling thread, like the copied paths and guid, so the background
    // block never touches the model's fields while the main thread may be changing them.
    const bool hasBackup = cellBackupImage != nullptr;
    core::DispatchQueue::global().async([weakSelf, hasBackup, thumbnail = cellImagePath, original = originalPicturePath,
                                         guid = projectGuid, shown = std::move(shown)] {
        const auto picture = core::resultCatching([&]() -> core::Result<img::ImagePtr> {
            auto read = img::loadFitting(thumbnail, ThumbnailMaker::largestSide());
            if (read) return read;
            core::log("ProjectCollectionView: no thumbnail for project " + guid + ": " + read.error());
            // A project that kept only its original (the app ended before its edit was saved)
            // shows that rather than nothing; a picked photo shown meanwhile stays.
            if (hasBackup || original.empty()) return img::ImagePtr();
            return img::loadFitting(original, project_grid::kOriginalInCellLongestSide);
        });
        if (!picture)
            return core::log("ProjectCollectionView: project " + guid + " shows no picture: " + picture.error());
        // A null picture here is not a failure: there was no thumbnail and either a backup picture
        // is already shown or there is no original to fall back on. The cell keeps what it has.
        if (!picture.value()) return;
        core::DispatchQueue::main().async([weakSelf, picture = picture.value(), shown] {
            const auto self = weakSelf.lock();
            // The model may have been dropped meanwhile, or reloadAtIndex may have given it a
            // newer thumbnail while this read was under way. The newer one wins and the callback
            // is not run.
            if (!self || self->cellThumbImage) return;
            self->cellThumbImage = picture;
            shown(picture);
        });
    });
}

AsynchImage& CollectionViewCellModel::thumbLoader() {
    if (!thumbLoader_) thumbLoader_ = AsynchImage::initWithLink(cellImagePath);
    return *thumbLoader_;
}

AsynchImage& CollectionViewCellModel::originalImageLoader() {
    if (!originalImageLoader_) originalImageLoader_ = AsynchImage::initWithLink(originalImagePath);
    return *originalImageLoader_;
}

void SourceInteractor::fetch(const std::function<void(std::vector<CellModelPtr>)>& completion) const {
    if (type_ != 0) return;
    std::vector<CellModelPtr> models;
    auto listed = ProjectManager::shared().allProjets();
    if (!listed) {
        core::log("SourceInteractor: " + listed.error());
    } else {
        models.reserve(listed.value().size());
        for (const auto& project : listed.value())
            if (project) models.push_back(CollectionViewCellModel::forProject(*project));
    }
    // Reached after a failed listing too, with an empty vector, so the caller cannot tell a store
    // that could not be read from an empty one except by the console.
    completion(std::move(models));
}

std::shared_ptr<ProjectCollectionView> ProjectCollectionView::create(core::Rect2D frame) {
    // The grid becomes its own data source and delegate, which takes a shared_ptr to it, and none
    // exists yet inside the constructor. A grid built with the constructor alone has neither set.
    return selfServed<ProjectCollectionView>(frame);
}

ProjectCollectionView::ProjectCollectionView(core::Rect2D frame)
    : ui::CollectionView(frame, std::make_shared<ui::CollectionViewFlowLayout>()) {
    registerCell(cellIdentifier, [] { return std::make_shared<ProjectViewCell>(); });
    registerCell(ProjectAdCell::reuseIdentifier, [] { return std::make_shared<ProjectAdCell>(); });
}

ui::CollectionViewFlowLayout& ProjectCollectionView::flowLayout() const {
    // The unchecked cast holds because the constructor passes a flow layout. Giving the grid
    // another kind of layout would break this and layoutSubviews.
    return static_cast<ui::CollectionViewFlowLayout&>(*collectionViewLayout());
}

void ProjectCollectionView::setConfigurer(const ProjectCollectionViewConfigurer& configurer) {
    configurer_ = configurer;
    configurer_.cellBorderWidth = 0;
    // The grid works on its own copy: insertItem and deleteItemAtIndex change arrDataSource_ only,
    // so configurer().arrDataSource keeps the list as it was handed over. List and type must both
    // be in place before reloadData, since the cells are made from them.
    arrDataSource_ = configurer.arrDataSource;
    type_ = configurer.type;
    reloadData();
}

double ProjectCollectionView::dynamicContentHeight() const {
    return contentInset().top - configurer_.kTopBarHeight - configurer_.kMinimumSpace;
}

void ProjectCollectionView::insertItem(const CellModelPtr& model, const ui::IndexPath& indexPath) {
    // The negative case is cut off before the cast to an unsigned type, where it would become a
    // huge number. With 4 models, item -1 inserts at 0 and item 9 at 4, the end.
    const auto at = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(indexPath.item, 0)), 0, arrDataSource_.size());
    arrDataSource_.insert(arrDataSource_.begin() + static_cast<std::ptrdiff_t>(at), model);
    reloadData();
}

void ProjectCollectionView::deleteItemAtIndex(const ui::IndexPath& indexPath) {
    if (indexPath.item < 0 || indexPath.item >= static_cast<int>(arrDataSource_.size())) return;
    // The model goes before deleteItems is called, so numberOfItemsInSection already gives the
    // smaller count when the grid is told which item left.
    arrDataSource_.erase(arrDataSource_.begin() + indexPath.item);
    deleteItems({indexPath});
}

CellModelPtr ProjectCollectionView::getModelFor(const ui::IndexPath& indexPath) const {
    if (indexPath.section != 0 || indexPath.item < 0 || indexPath.item >= static_cast<int>(arrDataSource_.size()))
        return nullptr;
    return arrDataSource_[static_cast<std::size_t>(indexPath.item)];
}

std::optional<long> ProjectCollectionView::projectNumberFor(const CollectionViewCellModel& model) {
    if (const auto n = project_grid::storedPosition(model.projectGuid)) return static_cast<long>(*n);
    core::log("ProjectCollectionView: project " + model.projectGuid + " is no longer in the store");
    return std::nullopt;
}

// Goes from store position to guid to item. With a store of A, B, C and a grid showing C, A,
// project number 0 is A and gives item 1, while number 1 is B and gives none.
std::optional<ui::IndexPath> ProjectCollectionView::indexPathForProject(long projectNo) const {
    const auto& listed = ProjectManager::shared().projects();
    if (projectNo < 0 || projectNo >= static_cast<long>(listed.size()) || !listed[static_cast<std::size_t>(projectNo)] ||
        !listed[static_cast<std::size_t>(projectNo)]->dto())
        return std::nullopt;
    const std::string guid = listed[static_cast<std::size_t>(projectNo)]->dto()->guid();
    for (std::size_t item = 0; item < arrDataSource_.size(); ++item)
        if (arrDataSource_[item]->projectGuid == guid) return ui::IndexPath{0, static_cast<int>(item)};
    return std::nullopt;
}

void ProjectCollectionView::reloadAtIndex(const ui::IndexPath& indexPath) {
    const auto model = getModelFor(indexPath);
    if (!model) return;
    // The store's project may hold a newer thumbnail than the model, so its picture is put into
    // the loader before the fetch below. If the project is gone or has no thumbnail, the loader is
    // left as it was.
    if (const auto n = project_grid::storedPosition(model->projectGuid))
        if (auto thumbnail = ProjectManager::shared().projects()[*n]->thumbImage()) model->thumbLoader().updateContent(thumbnail);
    // This one-argument cellForItem is the base class's lookup of an existing cell, not the data
    // source method below that dequeues one. It gives null for an item that has no cell now.
    if (auto cell = std::dynamic_pointer_cast<ProjectViewCell>(cellForItem(indexPath))) {
        cell->setHidden(false);
        cell->imgViewThumbneil().setHidden(false);
        const std::weak_ptr<ui::View> weakCell = cell;
        const std::string shownPath = model->cellImagePath;
        model->thumbLoader().fetch([weakCell, model, shownPath](img::ImagePtr picture) {
            model->cellThumbImage = picture;
            auto shown = std::static_pointer_cast<ProjectViewCell>(weakCell.lock());
            // The cell may show another project by now.
            if (shown && shown->strThumbId == shownPath) shown->showThumbnail(picture ? picture : model->cellBackupImage);
        });
        return;
    }
    model->thumbLoader().fetch([model](img::ImagePtr picture) { model->cellThumbImage = picture; });
}

void ProjectCollectionView::hideCell(bool hide, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ProjectViewCell>(cellForItem(indexPath));
    if (!cell) return;
    cell->imgViewThumbneil().setHidden(hide);
    cell->setHidden(hide);
    // Hiding takes effect at once, with a duration of 0, while showing again fades the effect view
    // in over 0.3.
    ui::View::animate(hide ? 0 : 0.3, [&] { cell->effectView().setAlpha(hide ? 0 : 1); });
}

core::Rect2D ProjectCollectionView::rectForItemAtIndexPath(const ui::IndexPath& indexPath) {
    const auto delegate = projectColViewDelegate.lock();
    const ui::View* container = delegate ? delegate->cellAnimationContainerView() : nullptr;
    if (!container) container = superview();
    if (auto cell = std::dynamic_pointer_cast<ProjectViewCell>(cellForItem(indexPath))) {
        // A cell made in this pass has not placed its thumbnail yet.
        cell->layoutIfNeeded();
        return cell->imgViewThumbneil().convertRectTo(cell->imgViewThumbneil().bounds(), container);
    }
    // Without a cell, the layout's frame for the whole item stands in for the thumbnail's. An item
    // the layout does not know gives an empty rectangle.
    const auto attributes = layoutAttributesForItem(indexPath);
    return attributes ? convertRectTo(attributes->frame(), container) : core::Rect2D{};
}

int ProjectCollectionView::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(arrDataSource_.size());
}

std::shared_ptr<ui::CollectionViewCell> ProjectCollectionView::cellForItem(ui::CollectionView&, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<ProjectViewCell>(dequeueReusableCell(cellIdentifier, indexPath));
    const auto model = getModelFor(indexPath);
    // A dequeued cell still carries the state of its last use, for instance hidden by hideCell, so
    // everything up to the model check is set afresh, even for a cell that ends up without a
    // model.
    cell->setHidden(false);
    cell->imgViewThumbneil().setHidden(false);
    cell->layer().setCornerRadius(configurer_.cellCornerRadius);
    cell->setClipsToBounds(true);
    cell->blurProjectType().setHidden(true);
    cell->imgViewThumbneil().layer().setBorderWidth(0);
    cell->imgViewThumbneil().layer().setBorderColor(project_grid::thumbnailBorderColour);
    if (!model) return cell;
    // Marks which picture the cell now waits for. It must be set before any fetch starts, because
    // the callbacks compare against it to drop pictures meant for an earlier use of the cell.
    cell->strThumbId = model->cellImagePath;
    // Inspiration cells leave here, before the type icon, the delegate and cellModel are set;
    // those belong to the user's projects only.
    if (type_ == 1) {
        showInspirationPicture(*cell, *model);
        return cell;
    }
    cell->imgViewProjectType().setImage(zvr_imageWithName(ProjectManager::getProjectIcon(model->projectType)));
    cell->blurProjectType().layer().setCornerRadius(configurer_.cellCornerRadius);
    cell->blurProjectType().setClipsToBounds(true);
    cell->showThumbnail(model->shownPicture());
    // Once read; a cell reused meanwhile shows another project.
    const std::weak_ptr<ui::View> weakCell = cell;
    model->fetchPicture([weakCell, thumbId = model->cellImagePath](img::ImagePtr picture) {
        const auto shown = std::static_pointer_cast<ProjectViewCell>(weakCell.lock());
        if (shown && shown->strThumbId == thumbId) shown->showThumbnail(std::move(picture));
    });
    cell->projectCVCellDelegate = std::static_pointer_cast<ProjectCollectionView>(shared_from_this());
    cell->cellModel = model;
    return cell;
}

// The spinner turns until the picture at the model's address comes; a cell reused meanwhile shows
// another address and keeps what it waits for.
void ProjectCollectionView::showInspirationPicture(ProjectViewCell& cell, CollectionViewCellModel& model) {
    cell.showActivityIndicator();
    cell.lblTitle().setText(model.strUserFullName);
    const std::weak_ptr<ui::View> weakCell = cell.shared_from_this();
    model.thumbLoader().fetchInQueue([weakCell](img::ImagePtr picture, std::optional<std::string> url) {
        const auto shown = std::static_pointer_cast<ProjectViewCell>(weakCell.lock());
        if (!shown || !url || shown->strThumbId != *url) return;
        shown->showThumbnail(std::move(picture));
        shown->hideActivityIndicator();
    });
}

core::Size2D ProjectCollectionView::sizeForItem(ui::CollectionView&, const ui::CollectionViewLayout&, const ui::IndexPath&) {
    return itemSize(bounds().size.width);
}

// The spacing is set before the base class lays out, so that pass already uses the current width.
// At a width of 375, three 94-wide items, two gaps of 25 and two margins of 20 take 372, so three
// fit and a fourth does not. Everything scales with the width, so the column count stays the same;
// changing one factor means checking this sum again.
void ProjectCollectionView::layoutSubviews() {
    const double w = bounds().size.width;
    auto& layout = flowLayout();
    layout.setSectionInset({0, sideInset(w), 0, sideInset(w)});
    layout.setMinimumInteritemSpacing(w * 25 / 375);
    layout.setMinimumLineSpacing(w * 16 / 375);
    ui::CollectionView::layoutSubviews();
}

void ProjectCollectionView::didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) {
    const auto delegate = projectColViewDelegate.lock();
    if (!delegate) return;
    const auto model = getModelFor(indexPath);
    if (!model) return;
    // The item number is not passed on, since the two orders may differ. A project that has left
    // the store since the grid was filled makes the tap do nothing.
    const auto projectNo = projectNumberFor(*model);
    if (!projectNo) return;
    delegate->selectedProjectNo(*projectNo, rectForItemAtIndexPath(indexPath), *this, model);
}

void ProjectCollectionView::touchesEnded(const ui::TouchSet& touches, const ui::TouchEvent& event) {
    ui::CollectionView::touchesEnded(touches, event);
    // The end of a scroll also arrives here, so a drag on an empty grid must not count as a tap.
    if (!arrDataSource_.empty() || isDragging()) return;
    if (auto delegate = projectColViewDelegate.lock()) delegate->createNewProjectPressedInCollectionView(*this);
}

ProjectGridAds& ProjectCollectionView::nativeAdPlacements() {
    // Built on first use and then shared by all three ad calls, so sources assigned to
    // nativeAdSources afterwards are not picked up.
    if (!nativeAds_) nativeAds_ = std::make_unique<ProjectGridAds>(nativeAdSources ? *nativeAdSources : ProjectGridAdSources::shared());
    return *nativeAds_;
}

void ProjectCollectionView::registerRechabilityNotification() { nativeAdPlacements().registerRechabilityNotification(); }

void ProjectCollectionView::loadNativeAd() { nativeAdPlacements().loadNativeAd(vcParent); }

void ProjectCollectionView::loadPartnerNativeAd(const std::string& placementID) {
    nativeAdPlacements().loadPartnerNativeAd(placementID);
}

void ProjectCollectionView::deleteProject(ProjectViewCell& cell) {
    // Compares pointers, not guids: a cell still holding a model from a replaced list matches
    // nothing and deletes nothing. The grid's own item stays until deleteItemAtIndex is called, as
    // only the delegate is told here.
    const auto found = std::find(arrDataSource_.begin(), arrDataSource_.end(), cell.cellModel);
    if (!cell.cellModel || found == arrDataSource_.end()) return;
    const auto projectNo = projectNumberFor(**found);
    if (!projectNo) return;
    if (auto delegate = projectColViewDelegate.lock()) delegate->deleteProjectNo(*projectNo);
}

}  // namespace pellix
