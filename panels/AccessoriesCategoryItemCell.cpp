/*
 * Shows one item of a category as a thumbnail and fetches the content behind it. The owner calls
 * setModel and then configure, which picks the filter, light-effect or makeup path by the item's
 * type. Each path shows a placeholder or a ready picture, starts its loads and ends in
 * contentArrived or contentFailed, which inform the owning strip. Cells are reused while loads
 * run, so answers are compared with model_ before they touch the view. Results are stored in the
 * shared item and its records, so they outlast the cell.
 */
#include "panels/AccessoriesCategoryItemCell.hpp"

#include <cstdio>

#include "content/ContentLocation.hpp"
#include "effects/MakeupThumbnails.hpp"
#include "foundation/ZVRColor.hpp"
#include "panels/AccessoryCategoryItemView.hpp"
#include "panels/FilterIcons.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/filters/ColourLookup.hpp"
#include "platform/image/DrawContext.hpp"
#include "platform/image/PictureFitting.hpp"
#include "platform/net/ZVRInternetConnection.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Screen.hpp"

namespace pellix {
namespace {

constexpr int lookupSide = 512;
// An overlay is drawn over the whole of the picture being edited, at most the largest a project keeps.
constexpr double overlayLongestSide = img::kPickedPictureLongestSide;

// Whether a content picture was fetched and used before: a flag per location in the standard store.
bool downloadedBefore(const std::string& url) { return core::UserDefaults::standard().boolForKey(url); }
// Set once: the store writes its whole file on every change, and a cell's content comes again
// (from memory) each time the cell scrolls back into sight, on the main queue.
void markDownloaded(const std::string& url) {
    if (!downloadedBefore(url)) core::UserDefaults::standard().setValue(url, true);
}

// Pads to at least two digits and never cuts: 3 gives "03", 12 gives "12" and 120 gives "120". The
// buffer has room for the longest 64-bit number with its sign, 20 characters, and the closing
// zero.
std::string twoDigits(std::int64_t number) {
    char text[24];
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(number));
    return text;
}

// "<filters>/<NN>.<category>/lookup<MM>.png": the category's number, then the filter's from 1.
std::optional<std::string> lookupLocation(const AccessoryFirebaseDatamanager& locations, const AccessoryCategoryItemModel& item) {
    if (!item.categoryNo || !item.categoryTitle || !item.filterNo)
        core::fatal("AccessoriesCategoryItemCell: a filter item without its category number, title or filter number");
    // Filter numbers in the items count from 0 but the files count from 1: category 2 titled
    // "Warm" with filter 0 gives the parts "02.Warm" and "lookup01.png".
    return contentLocation(locations.filterDirURL(),
                           {twoDigits(*item.categoryNo) + "." + *item.categoryTitle, "lookup" + twoDigits(*item.filterNo + 1) + ".png"},
                           LocationEncoding::queryAllowed, locations.contentServer().allowList);
}

// A file of the light-effects folder named by a relative path ("All/overlay01/thumb.png").
std::optional<std::string> lightFXLocation(const AccessoryFirebaseDatamanager& locations, const std::string& name) {
    std::vector<std::string> parts;
    // For "All/overlay01/thumb.png" the slashes at 3 and 13 give "All" and "overlay01"; the search
    // from 14 finds none, so the rest, "thumb.png", becomes the last part and the loop ends. A
    // name without a slash gives a single part.
    for (std::size_t start = 0;;) {
        const std::size_t slash = name.find('/', start);
        parts.push_back(name.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return contentLocation(locations.lightFXDirURL(), parts, LocationEncoding::queryAllowed, locations.contentServer().allowList);
}

bool isLookupPicture(const img::Image& picture) {
    return picture.pixelWidth() == lookupSide && picture.pixelHeight() == lookupSide;
}

}  // namespace

// Drawn once, on the first call, and then shared by all cells.
img::ImagePtr AccessoriesCategoryItemCell::placeholder() {
    // A pale tile with a grey arrow pointing down onto a tray.
    static const img::ImagePtr picture = [] {
        img::DrawContext context({64, 64}, 0, false);
        context.fill({{0, 0}, {64, 64}}, img::Color::white(0.93));
        const img::Color mark = img::Color::white(0.72);
        context.fill({{30, 18}, {4, 16}}, mark);
        // Each row starts one point further right and is two points narrower, so the head stays
        // centred on x = 32: row 0 covers 23 to 41 and row 8 covers 31 to 33.
        for (int row = 0; row < 9; ++row) context.fill({{23.0 + row, 32.0 + row}, {18.0 - 2 * row, 1}}, mark);
        context.fill({{20, 44}, {24, 3}}, mark);
        return std::move(context).makeImage();
    }();
    return picture;
}

std::shared_ptr<AccessoriesCategoryItemCell> AccessoriesCategoryItemCell::loadFromNib() {
    auto cell = std::make_shared<AccessoriesCategoryItemCell>(core::Rect2D{{0, 0}, {64, 64}});
    cell->awakeFromNib();
    return cell;
}

AccessoriesCategoryItemCell::AccessoriesCategoryItemCell(core::Rect2D frame) : ui::CollectionViewCell(frame) {
    imageView_ = std::make_shared<ui::ImageView>(contentView().bounds(), nullptr);
    imageView_->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    imageView_->setContentMode(ui::ContentMode::scaleAspectFill);
    imageView_->setClipsToBounds(true);
    contentView().addSubview(imageView_);
    label_ = std::make_shared<ui::Label>(contentView().bounds());
    label_->setHidden(true);
    contentView().addSubview(label_);
}

AccessoriesCategoryItemCell::~AccessoriesCategoryItemCell() = default;

// Works only once a shared_ptr owns the cell, so it must not be called from the constructor;
// shared_from_this would throw there.
std::shared_ptr<AccessoriesCategoryItemCell> AccessoriesCategoryItemCell::self() {
    return std::static_pointer_cast<AccessoriesCategoryItemCell>(shared_from_this());
}

void AccessoriesCategoryItemCell::awakeFromNib() {
    ui::CollectionViewCell::awakeFromNib();
    contentView().layer().setCornerRadius(4.0);
    contentView().setClipsToBounds(true);
    activityView_ = std::make_shared<ui::ActivityIndicatorView>(bounds());
    activityView_->color = ui::Color::gray(0, 0.3);
    activityView_->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    activityView_->setUserInteractionEnabled(false);
    // The spinner is added to the cell itself after the content view, so it lies above the
    // picture. With interaction off, taps pass through it to the cell.
    addSubview(activityView_);
    activityView_->stopAnimating();
    activityView_->setHidden(true);
    // The tokens go with the cell, which ends both observations; both are posted on the main queue.
    auto& centre = core::NotificationCenter::defaultCenter();
    reachabilityObserver_ = centre.addObserver(net::kReachabilityChangedNotification,
                                               [this](const core::Notification&) { restartDownload(); });
    activeObserver_ = centre.addObserver(ui::applicationDidBecomeActiveNotification,
                                         [this](const core::Notification&) { refreshFilteredIcon(); });
}

void AccessoriesCategoryItemCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    // A layout pass can come before awakeFromNib has made the spinner.
    if (!activityView_) return;
    activityView_->setTransform(core::Affine::scale(0.8, 0.8));
    activityView_->setCenter({bounds().midX(), bounds().midY()});
}

// Stops what belongs to the item going out of sight: its picture loads, a failure still held back
// and the spinner. model_ stays until setModel, which also withdraws the cell as download
// delegate.
void AccessoriesCategoryItemCell::prepareForReuse() {
    ui::CollectionViewCell::prepareForReuse();
    cancelLoads();
    retryShowing_.cancel();
    hideActivity();
}

// Covers the two picture loaders only. Makeup downloads are run by their records and carry on.
void AccessoriesCategoryItemCell::cancelLoads() {
    downloaderImageView_.cancelCurrentLoad();
    thumbnailDownloader_.cancelCurrentLoad();
}

// Unlike the category tab, this cell does not redraw on assignment; the caller has to follow with
// configure. The delegate is detached first because that step reads the old model_.
void AccessoriesCategoryItemCell::setModel(AccessoryCategoryItemModelPtr model) {
    detachDownloadDelegate();
    model_ = std::move(model);
    failure_.reset();
    retryShowing_.cancel();
}

void AccessoriesCategoryItemCell::detachDownloadDelegate() {
    if (!model_) return;
    // Only where this cell is the one waiting: another cell may show the same look.
    const auto detach = [this](auto& record) {
        if (record && record->downloadDelegate().get() == this) record->setDownloadDelegate(nullptr);
    };
    detach(model_->hairRecolorModel);
    detach(model_->lipRecolorModel);
    detach(model_->eyeLashModel);
}

// Makes this cell the listener of whichever records the item has, replacing the previous one,
// without starting a download.
void AccessoriesCategoryItemCell::attachDownloadDelegate() {
    if (!model_) return;
    // Shares ownership with the cell while pointing at its delegate base.
    const std::shared_ptr<ImagesDownloadDelegate> delegate(self(), this);
    if (model_->hairRecolorModel) model_->hairRecolorModel->setDownloadDelegate(delegate);
    if (model_->lipRecolorModel) model_->lipRecolorModel->setDownloadDelegate(delegate);
    if (model_->eyeLashModel) model_->eyeLashModel->setDownloadDelegate(delegate);
}

void AccessoriesCategoryItemCell::showActivity() {
    // The weak pointer lets the cell go away before the block runs. Because hideActivity posts to
    // the same serial queue, blocks run in the order of the calls and the last call decides
    // whether the spinner shows.
    std::weak_ptr<ui::ActivityIndicatorView> weak = activityView_;
    core::DispatchQueue::main().async([weak] {
        if (auto activity = weak.lock()) {
            activity->setHidden(false);
            activity->startAnimating();
        }
    });
}

void AccessoriesCategoryItemCell::hideActivity() {
    std::weak_ptr<ui::ActivityIndicatorView> weak = activityView_;
    core::DispatchQueue::main().async([weak] {
        if (auto activity = weak.lock()) {
            activity->stopAnimating();
            activity->setHidden(true);
        }
    });
}

void AccessoriesCategoryItemCell::restartDownload() {
    // Old loads are stopped first, so that an answer from the earlier attempt does not arrive
    // beside the new one for the same item, where the model_ check could not tell them apart.
    cancelLoads();
    configure();
}

void AccessoriesCategoryItemCell::tryAgain() {
    // The tap is noted before the restart, because configure can fail at once, for instance when
    // no location can be built, and that failure must already count as following a tap.
    retryShowing_.tapped();
    showActivity();
    // failure_ is set only once a failure has been shown. Without it, a load still under way is
    // left to finish and the tap just brings up the spinner.
    if (failure_) restartDownload();
}

void AccessoriesCategoryItemCell::configure() {
    if (!imageView_) core::fatal("AccessoriesCategoryItemCell: no image view");
    if (!model_) {
        imageView_->setHidden(true);
        return;
    }
    // Cleared before the set-up below, which may fail immediately and record a new failure.
    failure_.reset();
    // An item without a type is treated as a light effect. The makeup path may therefore read the
    // type without a check, since it is reached only for Eye, Hair and Lip.
    switch (model_->type.value_or(CategoryItemType::LightFx)) {
    case CategoryItemType::Filter:
        setUpFilter();
        break;
    case CategoryItemType::Eye:
    case CategoryItemType::Hair:
    case CategoryItemType::Lip:
        setUpMakeup();
        break;
    default:
        setUpLightFX();
        break;
    }
    // The border is set on both outcomes, as a reused cell may still carry the one from a selected
    // item.
    const bool selected = model_->isSelected;
    contentView().layer().setBorderColor(selected ? ZVRColor::colorWithHexaValue(selectedBorderColour, 1.0) : ui::Color::clear());
    contentView().layer().setBorderWidth(selected ? 3.0 : 0.0);
}

void AccessoriesCategoryItemCell::showPicture(const img::ImagePtr& picture, ui::ContentMode mode) {
    // Set with every picture because the cell is reused: an eyelash shown whole would otherwise
    // leave its fitting mode to the next filter.
    imageView_->setContentMode(mode);
    imageView_->setImage(picture);
    imageView_->setHidden(false);
}

void AccessoriesCategoryItemCell::waitForContent(bool downloadedBefore) {
    // Content fetched before is expected back soon, so the cell keeps its present picture instead
    // of flashing the placeholder and spinner.
    if (downloadedBefore) return;
    showPicture(placeholder());
    showActivity();
}

void AccessoriesCategoryItemCell::contentArrived(const AccessoryCategoryItemModelPtr& item) {
    // The item is the one the load was started for. If the cell has moved on, its spinner and
    // failure belong to another item and must stay untouched.
    if (item != model_) return;
    // Cancelled first, so that a failure held back from an earlier attempt cannot appear over
    // content that has now arrived.
    retryShowing_.cancel();
    failure_.reset();
    hideActivity();
    if (auto strip = owner.lock()) strip->itemContentDidArrive(item);
}

void AccessoriesCategoryItemCell::contentFailed(const AccessoryCategoryItemModelPtr& item, const net::DownloadFailure& failure) {
    if (item != model_) return;
    // Strips fetch their items before anyone looks: what the user chose is said when it fails.
    core::log("AccessoriesCategoryItemCell:: " + failure.detail);
    // The placeholder alone says the content is missing; the spinner would say it is coming. Held
    // back after a tap, the failure goes unshown when the cell shows another item first.
    retryShowing_.showFailure([this, item, failure] {
        // Recorded when the failure is shown, not when it happens, since tryAgain takes it as the
        // sign that a new download is needed. setModel and prepareForReuse cancel a waiting
        // failure, so it is not reported for an item the cell has left.
        failure_ = failure;
        hideActivity();
        if (auto strip = owner.lock()) strip->itemContentDidFail(item, failure);
    });
}

// Fetches the lookup picture, checks its size and has makeFilteredIcon colour the item's photo
// with it. A missing filter or missing locations ends in core::fatal, while a location that cannot
// be built is reported as an ordinary failure.
void AccessoriesCategoryItemCell::setUpFilter() {
    const AccessoryCategoryItemModelPtr item = model_;
    if (!item->filter) core::fatal("AccessoriesCategoryItemCell: a filter item without its filter");
    if (!locations) core::fatal("AccessoriesCategoryItemCell: no content locations");
    const std::optional<std::string> url = lookupLocation(*locations, *item);
    if (!url) {
        showPicture(placeholder());
        return contentFailed(item, {net::DownloadFailureKind::notOnServer, "the filter has no usable location"});
    }
    // A look made before shows at once, not whatever the reused cell showed.
    if (item->filterAppliedIcon) showPicture(item->filterAppliedIcon);
    waitForContent(downloadedBefore(*url));
    std::weak_ptr<AccessoriesCategoryItemCell> weak = self();
    downloaderImageView_.setImage(url, filters::ColourLookup::downloadedSide, nullptr, {.retryFailed = true}, {},
                                  [weak, item, url](const net::ImageDownloadResult& result) {
                                      auto cell = weak.lock();
                                      // The load holds the cell weakly and the item strongly: it
                                      // does not keep the cell alive, and the comparison remains
                                      // valid even if the cell has dropped the item.
                                      if (!cell || cell->model_ != item) return;
                                      if (!result.image || result.error)
                                          return cell->contentFailed(item, result.downloadFailure());
                                      // A picture that decodes but measures, say, 256 by 256 is
                                      // reported as damaged and never reaches the filter.
                                      if (!isLookupPicture(*result.image))
                                          return cell->contentFailed(item, {net::DownloadFailureKind::damaged,
                                                                            "the picture at " + *url +
                                                                                " is not a lookup picture of 512 × 512"});
                                      // The location travels along so that it is marked as
                                      // downloaded only after the size check has passed and the
                                      // look has been dealt with.
                                      cell->makeFilteredIcon(item, result.image, url);
                                  });
}

// Both routes end in finish, which stores the lookup, shows the look and reports arrival.
// downloadedFlag carries the location to mark after a download; a refresh passes none, as nothing
// was fetched.
void AccessoriesCategoryItemCell::makeFilteredIcon(const AccessoryCategoryItemModelPtr& item, const img::ImagePtr& lookup,
                                                   std::optional<std::string> downloadedFlag) {
    // The filter, its item and the flag change here on the main queue, once the look exists, so
    // the strips never see a lookup whose look is still being made.
    const auto finish = [weak = std::weak_ptr<AccessoriesCategoryItemCell>(self()), item, lookup,
                         downloadedFlag](img::ImagePtr icon) {
        item->filter->lookupImage = lookup;
        // A null icon means no new look was made. The lookup is still stored and an existing look
        // is kept.
        if (icon) {
            item->filter->thumImage = icon;
            item->filterAppliedIcon = icon;
        }
        if (downloadedFlag) markDownloaded(*downloadedFlag);
        auto cell = weak.lock();
        // The item has been updated by now even if this cell is gone or shows something else; only
        // the drawing and the report to the strip depend on the cell.
        if (!cell || cell->model_ != item) return;
        if (item->filterAppliedIcon) cell->showPicture(item->filterAppliedIcon);
        cell->contentArrived(item);
    };
    // Without a photo there is nothing to colour: the filter can still be chosen.
    if (item->filterAppliedIcon || !item->icon) return finish(nullptr);
    FilterIcons::shared().make({item->icon, lookup}, finish);
}

// Remakes the look from the photo and lookup already in memory when the app becomes active again,
// without a download. Items that have no look yet are left alone. The strip hears of an arrival
// once more when the new look is done.
void AccessoriesCategoryItemCell::refreshFilteredIcon() {
    if (!model_ || !model_->filter || !model_->filterAppliedIcon) return;
    // Must be cleared first, or makeFilteredIcon would find the old look and return without making
    // a new one. The image view goes on showing the old picture meanwhile.
    model_->filterAppliedIcon = nullptr;
    if (!model_->icon || !model_->filter->lookupImage)
        core::fatal("AccessoriesCategoryItemCell: a filter look without its picture or lookup");
    makeFilteredIcon(model_, model_->filter->lookupImage, std::nullopt);
}

// Loads two pictures for one effect: a small thumbnail for the cell and the overlay for editing.
// Only the overlay decides arrival, failure and the downloaded mark; a thumbnail that fails is
// passed over without a report.
void AccessoriesCategoryItemCell::setUpLightFX() {
    const AccessoryCategoryItemModelPtr item = model_;
    const LightFXPtr record = item->lightFX;
    if (!record) return;
    if (!locations) core::fatal("AccessoriesCategoryItemCell: no content locations");
    if (record->overLayThumbImageName.empty() || record->overLayImageName.empty())
        core::fatal("AccessoriesCategoryItemCell: a light effect without its picture names");
    const auto thumbURL = lightFXLocation(*locations, record->overLayThumbImageName);
    const auto contentURL = lightFXLocation(*locations, record->overLayImageName);
    if (!thumbURL || !contentURL) {
        showPicture(placeholder());
        return contentFailed(item, {net::DownloadFailureKind::notOnServer, "the light effect has no usable location"});
    }
    // Keyed by the overlay, so a thumbnail alone does not make the effect count as downloaded.
    waitForContent(downloadedBefore(*contentURL));
    core::log("Event:: Item lightFX thumbURL = " + *thumbURL);
    core::log("Event:: Item lightFX contentURL = " + *contentURL);
    std::weak_ptr<AccessoriesCategoryItemCell> weak = self();
    // The thumbnail is fetched beside the overlay, so an effect whose overlay fails still shows.
    // Shown in the cell only: read no larger than the strip's cells.
    const double cellSide = AccessoryCategoryItemView::itemSide * ui::Screen::main().scale();
    thumbnailDownloader_.setImage(thumbURL, cellSide, nullptr, {.retryFailed = true}, {},
                                  [weak, item](const net::ImageDownloadResult& result) {
                                      auto cell = weak.lock();
                                      // The spinner is left running here, since the overlay may
                                      // still be on its way.
                                      if (cell && cell->model_ == item && result.image) cell->showPicture(result.image);
                                  });
    downloaderImageView_.setImage(contentURL, overlayLongestSide, nullptr, {.retryFailed = true}, {},
                                  [weak, item, record, contentURL](const net::ImageDownloadResult& result) {
                                      auto cell = weak.lock();
                                      // An answer for an item the cell has left is dropped before
                                      // the overlay is stored or marked, unlike a filter's look,
                                      // which is kept once its making has begun.
                                      if (!cell || cell->model_ != item) return;
                                      if (!result.image || result.error)
                                          return cell->contentFailed(item, result.downloadFailure());
                                      record->overlayImage = result.image;
                                      markDownloaded(*contentURL);
                                      cell->contentArrived(item);
                                  });
}

void AccessoriesCategoryItemCell::setUpMakeup() {
    const AccessoryCategoryItemModelPtr item = model_;
    const std::shared_ptr<ImagesDownloadDelegate> delegate(self(), this);
    // One routine serves three unrelated record types, taking the member function that starts each
    // one's download. Without a record it does nothing. A record that is already complete is shown
    // straight away, and the strip is not told of an arrival.
    const auto start = [&](auto& record, auto download) {
        if (!record) return;
        if (record->isDownloaded()) {
            hideActivity();
            return showMakeupPicture();
        }
        // The placeholder and the delegate both come before the download starts. If the record
        // answers during the call, the cell is already listening and the placeholder cannot cover
        // the finished picture.
        waitForContent(false);
        record->setDownloadDelegate(delegate);
        ((*record).*download)();
    };
    switch (*item->type) {
    case CategoryItemType::Eye:
        return start(item->eyeLashModel, &EyelashModel::downloadImage);
    case CategoryItemType::Hair:
        return start(item->hairRecolorModel, &HairRecolorModel::downloadImages);
    default:
        return start(item->lipRecolorModel, &LipRecolorModel::downloadLipImages);
    }
}

// Needs the record that matches the item's type to exist and be downloaded; both callers check
// this first.
void AccessoriesCategoryItemCell::showMakeupPicture() {
    switch (*model_->type) {
    case CategoryItemType::Eye:
        // Fitted rather than filled, so the whole lash is visible instead of being cropped to the
        // tile.
        return showPicture(model_->eyeLashModel->eyelashImage, ui::ContentMode::scaleAspectFit);
    case CategoryItemType::Hair:
        return showPicture(thumbImage(*model_->hairRecolorModel));
    default:
        return showPicture(thumbImage(*model_->lipRecolorModel));
    }
}

// The call does not say which record finished, so the cell looks for the one matching its item's
// type. A call that finds it absent or incomplete is logged and changes nothing; an item without a
// type matches none of the three.
void AccessoriesCategoryItemCell::imagesDidDownload() {
    if (!model_) return;
    const bool ready = (model_->type == CategoryItemType::Lip && model_->lipRecolorModel &&
                        model_->lipRecolorModel->isDownloaded()) ||
                       (model_->type == CategoryItemType::Hair && model_->hairRecolorModel &&
                        model_->hairRecolorModel->isDownloaded()) ||
                       (model_->type == CategoryItemType::Eye && model_->eyeLashModel && model_->eyeLashModel->isDownloaded());
    if (!ready) {
        core::log("error false");
        return;
    }
    showMakeupPicture();
    contentArrived(model_);
}

void AccessoriesCategoryItemCell::imagesDidFailToDownload(const net::DownloadFailure& failure) {
    // The delegate call names no item, so the failure is taken as belonging to the current one;
    // setModel detaches the cell from the old records to keep that true.
    if (model_) contentFailed(model_, failure);
}

}  // namespace pellix
