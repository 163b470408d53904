/*
 * Decides whether a tapped item becomes the chosen one now, later or not at all. didSelectItem and
 * selectItem both lead to handleSelection, which asks isReady: a ready item gets the mark through
 * moveMark and is reported to the delegate, while an unready one is held in pendingItem_. The
 * outcome of its download returns through itemContentDidArrive, which runs handleSelection once
 * more, or through itemContentDidFail, which raises an alert. The mark is the item's isSelected
 * flag, so cells on screen must be configured again after it changes.
 */
#include "panels/AccessoryCategoryItemView.hpp"

#include <algorithm>

#include "panels/PanelStrip.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {

std::shared_ptr<AccessoryCategoryItemView> AccessoryCategoryItemView::create(core::Rect2D frame,
                                                                             std::shared_ptr<ui::CollectionViewLayout> layout,
                                                                             const AccessoryFirebaseDatamanager& locations,
                                                                             net::ZVRInternetConnection& connection) {
    auto strip = std::make_shared<AccessoryCategoryItemView>(Private{}, frame, std::move(layout), locations, connection);
    // Registration waits until make_shared has returned, because it needs a shared pointer to the
    // strip, which the constructor cannot supply.
    PanelStrip::serveItself(strip, AccessoriesCategoryItemCell::reuseIdentifier,
                            [] { return AccessoriesCategoryItemCell::loadFromNib(); });
    return strip;
}

// Both services are kept as references, so they must outlive the strip.
AccessoryCategoryItemView::AccessoryCategoryItemView(Private, core::Rect2D frame,
                                                     std::shared_ptr<ui::CollectionViewLayout> layout,
                                                     const AccessoryFirebaseDatamanager& locations,
                                                     net::ZVRInternetConnection& connection)
    : ui::CollectionView(frame, std::move(layout)), locations_(locations), connection_(connection) {}

// The rule differs by kind. A filter or light effect needs both its record and its image, so a
// missing record means not ready. For hair, eye and lip a missing record counts as ready, and a
// present one must be downloaded. An item without a type is treated as a promotion, which falls to
// the default and is ready.
bool AccessoryCategoryItemView::isReady(const AccessoryCategoryItemModel& item) {
    switch (item.type.value_or(CategoryItemType::Promotion)) {
    case CategoryItemType::Filter:
        return item.filter && item.filter->lookupImage;
    case CategoryItemType::LightFx:
        return item.lightFX && item.lightFX->overlayImage;
    case CategoryItemType::Hair:
        return !item.hairRecolorModel || item.hairRecolorModel->isDownloaded();
    case CategoryItemType::Eye:
        return !item.eyeLashModel || item.eyeLashModel->isDownloaded();
    case CategoryItemType::Lip:
        return !item.lipRecolorModel || item.lipRecolorModel->isDownloaded();
    default:
        return true;
    }
}

std::string AccessoryCategoryItemView::failureMessage(net::DownloadFailureKind kind) {
    return std::string("This item could not be downloaded. ") + net::sentenceFor(kind) + " Please try again.";
}

// The old count has to be read before models_ is overwritten, and models_ must be in place before
// replaceAll, since numberOfItemsInSection and itemAt answer from it. An absent list counts as 0
// items now, but leaves prevCount empty on the next call. The scroll needs a row on both sides:
// going from 5 items to 3 scrolls back to row 0, from 0 to 3 or from 5 to 0 does not.
void AccessoryCategoryItemView::setModels(std::optional<std::vector<AccessoryCategoryItemModelPtr>> models) {
    pendingItem_ = nullptr;
    prevCount = models_ ? std::optional<int>(static_cast<int>(models_->size())) : std::nullopt;
    models_ = std::move(models);
    const int count = models_ ? static_cast<int>(models_->size()) : 0;
    PanelStrip::replaceAll(*this, prevCount, count);
    if (prevCount && *prevCount >= 1 && count > 0) scrollToItem({0, 0}, ui::scrollPositionLeft, false);
}

// The parameter is taken by value, so models_ is copied before it is replaced by itself. A reload
// therefore has all the effects of a new list, the dropped pending item included.
void AccessoryCategoryItemView::reloadItems() { setModels(models_); }

// A row outside the list is a programming error and ends in fatal. The returned reference points
// into models_ and does not survive a setModels call.
const AccessoryCategoryItemModelPtr& AccessoryCategoryItemView::itemAt(const ui::IndexPath& indexPath) const {
    if (!models_ || indexPath.item < 0 || indexPath.item >= static_cast<int>(models_->size()))
        core::fatal("AccessoryCategoryItemView: no item at row " + std::to_string(indexPath.item));
    return (*models_)[static_cast<std::size_t>(indexPath.item)];
}

// Compares pointers, not contents: an equal item from another list is not found, and an item
// listed twice gives its first row.
std::optional<int> AccessoryCategoryItemView::rowOf(const AccessoryCategoryItemModelPtr& item) const {
    if (!models_) return std::nullopt;
    const auto it = std::find(models_->begin(), models_->end(), item);
    if (it == models_->end()) return std::nullopt;
    return static_cast<int>(it - models_->begin());
}

// The qualified name picks the base class's lookup over the data source method also called
// cellForItem. The result is null when there is no cell or it has another type, so callers test
// it.
std::shared_ptr<AccessoriesCategoryItemCell> AccessoryCategoryItemView::itemCell(int row) const {
    return std::dynamic_pointer_cast<AccessoriesCategoryItemCell>(ui::CollectionView::cellForItem({0, row}));
}

// The label shows the plain row number, so the first cell reads "0".
void AccessoryCategoryItemView::configureCell(AccessoriesCategoryItemCell& cell, int row) {
    cell.configure();
    if (!cell.label()) core::fatal("AccessoryCategoryItemView: an item cell without its label");
    cell.label()->setText(std::to_string(row));
}

int AccessoryCategoryItemView::numberOfItemsInSection(ui::CollectionView&, int) {
    return models_ ? static_cast<int>(models_->size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> AccessoryCategoryItemView::cellForItem(ui::CollectionView&,
                                                                               const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<AccessoriesCategoryItemCell>(
        dequeueReusableCell(AccessoriesCategoryItemCell::reuseIdentifier, indexPath));
    // The cell gets its locations and owner before its model, so both are there by the time
    // setModel runs.
    cell->locations = &locations_;
    cell->owner = std::static_pointer_cast<AccessoriesCategoryItemCellOwner>(
        std::static_pointer_cast<AccessoryCategoryItemView>(shared_from_this()));
    cell->setModel(itemAt(indexPath));
    configureCell(*cell, indexPath.item);
    return cell;
}

void AccessoryCategoryItemView::willDisplayCell(ui::CollectionView&, ui::CollectionViewCell& cell, const ui::IndexPath&) {
    if (auto* item = dynamic_cast<AccessoriesCategoryItemCell*>(&cell)) item->attachDownloadDelegate();
}

void AccessoryCategoryItemView::didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) { handleSelection(indexPath); }

core::Size2D AccessoryCategoryItemView::sizeForItem(ui::CollectionView&, const ui::CollectionViewLayout&, const ui::IndexPath&) {
    // A strip 100 high gives 64, one 40 high gives 40, and one with no height yet still gives 1,
    // so a cell size is never zero or negative.
    const double side = std::min(itemSide, std::max(1.0, bounds().height()));
    return {side, side};
}

// The scroll is requested before the checks, so the strip moves to the item even when the choice
// then has to wait.
void AccessoryCategoryItemView::selectItem(const ui::IndexPath& indexPath) {
    ui::CollectionView::selectItem(indexPath, true, ui::scrollPositionCenteredHorizontally);
    handleSelection(indexPath);
}

void AccessoryCategoryItemView::handleSelection(const ui::IndexPath& indexPath) {
    // Held by value, not as itemAt's reference, so the item stays alive if models_ is replaced
    // during the calls below.
    const AccessoryCategoryItemModelPtr item = itemAt(indexPath);
    // This return comes before pendingItem_ is touched, so tapping the selected item leaves
    // another item's waiting choice in place.
    if (item->isSelected) return;
    if (!isReady(*item)) {
        // Offline the alert says why; online the choice waits for the content its cell is fetching
        // (fetched again when it failed before), so the tap is not lost.
        if (!connection_.checkInternetConnectionWithNoInternetAlert(true)) {
            pendingItem_ = nullptr;
            return;
        }
        // One choice can wait at a time: a later tap on another unready item takes its place. It
        // is stored before tryAgain, so an answer arriving during that call would already match.
        pendingItem_ = item;
        if (auto cell = itemCell(indexPath.item)) cell->tryAgain();
        return;
    }
    pendingItem_ = nullptr;
    moveMark(item, indexPath.item);
    scrollToItem(indexPath, ui::scrollPositionCenteredHorizontally, true);
    if (auto delegate = selectionDelegate.lock()) delegate->didSelectCategoryItemWithCategoryItem(selectedCategoryItem);
}

// Here the row may be empty, when the item is not in the current list. The item is still marked,
// and its cell can pick the mark up when it is next configured.
void AccessoryCategoryItemView::markItem(const AccessoryCategoryItemModelPtr& item) {
    pendingItem_ = nullptr;
    if (!item || item->isSelected) return;
    moveMark(item, rowOf(item));
}

// The old flag is cleared before the new one is set because both can be the same item:
// clearSelection keeps selectedCategoryItem, and choosing it again in the opposite order would
// leave it unmarked.
void AccessoryCategoryItemView::moveMark(const AccessoryCategoryItemModelPtr& item, std::optional<int> row) {
    if (selectedCategoryItem) {
        selectedCategoryItem->isSelected = false;
        // filterNo serves as the row of the previous item, which holds only while its own category
        // is shown. With category 3 shown, an old item of category 3 and filterNo 4 has row 4
        // configured; an old item of category 2 has no cell looked up.
        if (selectedCategoryItem->categoryNo && *selectedCategoryItem->categoryNo == selectedCategoryNo) {
            if (!selectedCategoryItem->filterNo) core::fatal("AccessoryCategoryItemView: the selected item has no number");
            if (auto cell = itemCell(static_cast<int>(*selectedCategoryItem->filterNo))) cell->configure();
        }
        // In category 0 the shown items may carry other category numbers, so the previous item's
        // row cannot be relied on and the visible cells are all configured again.
        if (selectedCategoryNo == 0) refreshVisibleCells();
    }
    item->isSelected = true;
    selectedCategoryItem = item;
    if (!row) return;
    if (auto cell = itemCell(*row)) configureCell(*cell, *row);
}

void AccessoryCategoryItemView::refreshVisibleCells() {
    for (const auto& indexPath : indexPathsForVisibleItems()) {
        auto cell = itemCell(indexPath.item);
        if (!cell) continue;
        configureCell(*cell, indexPath.item);
        // Visible rows are checked against the current list, so a cell left beyond the end of a
        // shorter one is not attached to a download.
        if (models_ && indexPath.item < static_cast<int>(models_->size())) cell->attachDownloadDelegate();
    }
}

void AccessoryCategoryItemView::clearSelection() {
    pendingItem_ = nullptr;
    if (!selectedCategoryItem) return;
    selectedCategoryItem->isSelected = false;
    // An item without a category number compares unequal here and takes the branch that refreshes
    // the visible cells.
    if (selectedCategoryItem->categoryNo == std::optional<std::int64_t>(selectedCategoryNo)) {
        if (!selectedCategoryItem->filterNo) core::fatal("AccessoryCategoryItemView: the selected item has no number");
        if (auto cell = itemCell(static_cast<int>(*selectedCategoryItem->filterNo))) cell->configure();
    } else {
        refreshVisibleCells();
    }
}

// Arrivals for items other than the pending one are ignored. The pending item is released before
// handleSelection, which repeats its checks and now finds the content ready; an item no longer in
// the list is dropped without a report.
void AccessoryCategoryItemView::itemContentDidArrive(const AccessoryCategoryItemModelPtr& item) {
    if (!item || item != pendingItem_ || !isReady(*item)) return;
    pendingItem_ = nullptr;
    if (const auto row = rowOf(item)) handleSelection({0, *row});
}

// A failed download raises an alert only for the item the user is waiting for. The detail goes to
// the log, and the alert is built from the failure's kind alone.
void AccessoryCategoryItemView::itemContentDidFail(const AccessoryCategoryItemModelPtr& item, const net::DownloadFailure& failure) {
    if (!item || item != pendingItem_) return;
    pendingItem_ = nullptr;
    core::log(core::LogLevel::warning, "AccessoryCategoryItemView:: the item chosen could not be had: " + failure.detail);
    connection_.showAlertMessage(failureMessage(failure.kind), 0);
}

}  // namespace pellix
