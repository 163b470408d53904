/*
 * Shows one pack of artwork as a grid that is its own data source and delegate and loads a picture
 * when its cell comes into view, provided startDownloading is set. Running loads are kept in a map
 * by picture location, so that they can be cancelled when a cell leaves the screen or when all
 * loads are dropped. A tap either retries a failed picture or passes the choice to customDelegate.
 * The completions hold weak pointers, so a load keeps neither the grid nor a cell alive.
 */
#include "panels/ZVRArtWorkCollectionView.hpp"

#include <algorithm>
#include <cmath>

#include "foundation/SpaceChecker.hpp"
#include "panels/ArtWorkCollectionViewCell.hpp"
#include "platform/core/Console.hpp"
#include "platform/ui/CollectionViewFlowLayout.hpp"
#include "platform/ui/Screen.hpp"

namespace pellix::accessories {

std::shared_ptr<ZVRArtWorkCollectionView> ZVRArtWorkCollectionView::initWithFrame(core::Rect2D frame,
                                                                                 net::ImageDownloader& downloader,
                                                                                 net::ZVRInternetConnection& connection) {
    // Setup is a second step because it calls shared_from_this, which throws until a shared_ptr
    // owns the grid. A grid made without this function has no data source, layout sizes or network
    // observer.
    auto grid = std::make_shared<ZVRArtWorkCollectionView>(frame, downloader, connection);
    grid->setUp();
    return grid;
}

ZVRArtWorkCollectionView::ZVRArtWorkCollectionView(core::Rect2D frame, net::ImageDownloader& downloader,
                                                   net::ZVRInternetConnection& connection)
    : ui::CollectionView(frame, std::make_shared<ui::CollectionViewFlowLayout>()), sharedManager(downloader),
      connection_(connection) {}

ZVRArtWorkCollectionView::~ZVRArtWorkCollectionView() { dropOperations(); }

void ZVRArtWorkCollectionView::setUp() {
    const auto self = std::static_pointer_cast<ZVRArtWorkCollectionView>(shared_from_this());
    setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    registerCell(cellIdentifier, [] { return ArtWorkCollectionViewCell::loadFromNib(); });
    setBackgroundColor(ui::Color::clear());

    const double s = scSpaceBetween;
    const int columns = SpaceChecker::isIPad() ? 4 : 2;
    auto& layout = static_cast<ui::CollectionViewFlowLayout&>(*collectionViewLayout());
    setContentInset({0, s, 0, s});
    layout.setMinimumLineSpacing(s);
    layout.setMinimumInteritemSpacing(s);
    // The screen's width less both insets and the gaps between columns, shared out and rounded
    // down so that a row never exceeds the width. With a width of 390, a gap of 10 and 2 columns:
    // floor((390 - 20 - 10) / 2) = 180.
    const double side = std::floor((ui::Screen::main().bounds().width() - 2 * s - s * (columns - 1)) / columns);
    layout.setItemSize({side, side});

    // The observer gets a weak pointer; a strong one would let the registration keep the grid
    // alive.
    const std::weak_ptr<ui::View> weak = self;
    reachabilityObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        net::kReachabilityChangedNotification, [weak](const core::Notification& n) {
            if (auto grid = std::static_pointer_cast<ZVRArtWorkCollectionView>(weak.lock())) grid->reachabilityChanged(n);
        });
}

void ZVRArtWorkCollectionView::reachabilityChanged(const core::Notification&) {
    // Every grid, the first pack's too: pictures that failed while offline load again.
    if (connection_.isInternetConnected()) reloadData();
}

int ZVRArtWorkCollectionView::numberOfItemsInSection(ui::CollectionView&, int) { return static_cast<int>(intNumberOfCells); }

std::shared_ptr<ui::CollectionViewCell> ZVRArtWorkCollectionView::cellForItem(ui::CollectionView&, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<ArtWorkCollectionViewCell>(dequeueReusableCell(cellIdentifier, indexPath));
    // The load starts only in willDisplayCell, so while downloads are held back the cell stays
    // with its spinner.
    cell->showActivityIndicator();
    return cell;
}

void ZVRArtWorkCollectionView::willDisplayCell(ui::CollectionView&, ui::CollectionViewCell& shownCell,
                                               const ui::IndexPath& indexPath) {
    if (startDownloading) loadPicture(static_cast<ArtWorkCollectionViewCell&>(shownCell), indexPath);
}

// Called both for a cell coming into view and for a retry tap. The tap does not look at
// startDownloading.
void ZVRArtWorkCollectionView::loadPicture(ArtWorkCollectionViewCell& cell, const ui::IndexPath& indexPath) {
    if (!customDelegate) return;
    const std::optional<std::string> location = customDelegate->getArtworkImageURLofCategory(intCatagoryNo, indexPath.item);
    if (!location) {
        core::log(core::LogLevel::warning, "ZVRArtWorkCollectionView:: picture " + std::to_string(indexPath.item) +
                                               " of pack " + std::to_string(intCatagoryNo) + " has no allowed location");
        // Asking again would meet the same location: there is nothing a tap could try.
        cell.showLoadFailure(net::sentenceFor(net::DownloadFailureKind::notOnServer), false);
        return;
    }
    cell.showActivityIndicator();
    // Set before the load starts: the completion compares it to see whether the cell still wants
    // this picture, and didEndDisplayingCell uses it as the key to the running load.
    cell.presentingImageUrl = *location;
    // The map has room for one operation per location, so an earlier one is cancelled before its
    // entry is overwritten below and its handle is lost.
    if (const auto running = dicOperations.find(*location); running != dicOperations.end()) running->second->cancel();
    const std::weak_ptr<ui::View> weakCell = cell.weak_from_this(), weakGrid = weak_from_this();
    // Read at the cell's size, whatever size the server's picture is.
    const core::Size2D shown = cell.bounds().size;
    // The longer side in pixels rather than points: a cell of 180 by 180 at scale 3 asks for 540.
    const double side = std::max(shown.width, shown.height) * ui::Screen::main().scale();
    dicOperations[*location] = sharedManager.loadImage(
        *location, side, {.retryFailed = true, .continueInBackground = true, .highPriority = true}, nullptr,
        [weakCell, weakGrid, location = *location](const net::ImageDownloadResult& result) {
            auto grid = std::static_pointer_cast<ZVRArtWorkCollectionView>(weakGrid.lock());
            // Done before the cell is looked at, so the entry goes even when the cell is gone or
            // shows another picture by now.
            if (grid) grid->dicOperations.erase(location);
            auto cell = std::static_pointer_cast<ArtWorkCollectionViewCell>(weakCell.lock());
            // A cell reused for another picture meanwhile is left alone.
            if (!cell || cell->presentingImageUrl != location) return;
            if (!result.image) {
                core::log(core::LogLevel::warning,
                          "ZVRArtWorkCollectionView:: " + result.error.value_or("no picture at " + location));
                cell->showLoadFailure(net::sentenceFor(result.failure), true);
                return;
            }
            cell->hideActivityIndicator();
            cell->imgView->setImage(result.image);
        });
}

void ZVRArtWorkCollectionView::didEndDisplayingCell(ui::CollectionView&, ui::CollectionViewCell& shownCell, const ui::IndexPath&) {
    auto& cell = static_cast<ArtWorkCollectionViewCell&>(shownCell);
    const auto it = dicOperations.find(cell.presentingImageUrl);
    // No entry means that there is no load left to cancel, for instance because the picture has
    // already arrived.
    if (it == dicOperations.end()) return;
    it->second->cancel();
    dicOperations.erase(it);
}

void ZVRArtWorkCollectionView::didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) {
    // A cell that says why it has no picture takes the tap for itself: there is no sticker to place.
    const auto cell = std::static_pointer_cast<ArtWorkCollectionViewCell>(cellForItem(indexPath));
    if (cell && cell->isShowingLoadFailure()) {
        // A failure that offers no retry swallows the tap, so the delegate hears nothing of it.
        if (!cell->offersRetry()) return;
        cell->showTryingAgain();
        loadPicture(*cell, indexPath);
        return;
    }
    // The item comes first and the pack second here, the reverse of getArtworkImageURLofCategory.
    // A picture still loading can be chosen too, as only a shown failure stops the tap.
    if (customDelegate) customDelegate->artworkSelected(indexPath.item, intCatagoryNo);
}

void ZVRArtWorkCollectionView::dropOperations() {
    for (const auto& [location, operation] : dicOperations) operation->cancel();
    dicOperations.clear();
}

void ZVRArtWorkCollectionView::cancelRunningDownloads() {
    // Until resumeDownloading sets the flag again, cells coming into view start no load.
    startDownloading = false;
    dropOperations();
}

void ZVRArtWorkCollectionView::resumeDownloading() {
    // The flag has to be up before the reload, because willDisplayCell reads it for the cells
    // shown again. Dropping the old loads first lets those cells start from an empty map.
    startDownloading = true;
    dropOperations();
    reloadData();
}

}  // namespace pellix::accessories
