/*
 * Runs a scrolling list of tutorial cards that hands the player to one row at a time. When the
 * list settles, the row nearest the middle is found, the other rows' spinners go, and its movie is
 * played from disk or downloaded first and then played. indexPathPrevious_ holds the row last
 * given to setPlayerFor, and lastCentredRow_ the row last found in the middle; clearing them lets
 * the same row start or download again. Callbacks from timers, notifications and downloads hold
 * the list weakly and do nothing once it is gone.
 */
#include "app/VQTutorialColView.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

#include "app/VQTutorialManager.hpp"
#include "foundation/DeviceWrapper.hpp"
#include "foundation/ZVRColor.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/net/ZVRInternetConnection.hpp"
#include "platform/ui/Application.hpp"

namespace pellix {
namespace tutorial_list {

constexpr double pressScale = 0.95;
constexpr double pressSeconds = 0.25;
constexpr double settleSeconds = 0.1;  // after a reload or a jump, before the middle card plays

}  // namespace tutorial_list

SectionHeader::SectionHeader() : ui::View({{0, 0}, {320, height}}) {
    labelHeader = std::make_shared<ui::Label>();
    labelHeader->setText("Tutorials");
    labelHeader->setFont(ui::Font::systemFont(24, ui::FontWeight::semibold));
    labelHeader->setTextColor(ZVRColor::colorWithHexaValue("383838", 1.0));
    addSubview(labelHeader);
}

// The label is sized to its text first, because its place is measured from the bottom edge: in a
// header 64 high, a label 29 high goes to y = 64 - 29 - 12 = 23.
void SectionHeader::layoutSubviews() {
    labelHeader->sizeToFit();
    const core::Size2D size = labelHeader->frame().size;
    labelHeader->setFrame({{16, bounds().height() - size.height - 12}, size});
}

// Creation takes two steps because initialization() calls shared_from_this(), which works only
// once a shared_ptr owns the object, so not yet in the constructor. A list built without make()
// has no data source, title or observers.
std::shared_ptr<VQTutorialColView> VQTutorialColView::make(core::Rect2D frame) {
    auto view = std::make_shared<VQTutorialColView>(frame);
    view->initialization();
    return view;
}

VQTutorialColView::VQTutorialColView(core::Rect2D frame)
    : ui::CollectionView(frame, std::make_shared<ui::CollectionViewFlowLayout>()) {
    // The same layout object the base class holds, kept under its concrete type so that item size,
    // insets and spacing can be set on it.
    flow_ = std::static_pointer_cast<ui::CollectionViewFlowLayout>(collectionViewLayout());
}

std::weak_ptr<VQTutorialColView> VQTutorialColView::weakSelf() {
    return std::static_pointer_cast<VQTutorialColView>(shared_from_this());
}

void VQTutorialColView::initialization() {
    auto self = std::static_pointer_cast<VQTutorialColView>(shared_from_this());
    setDataSource(self);
    setDelegate(self);
    setBackgroundColor(ZVRColor::colorWithHexaValue("F4F4F6", 1.0));
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
    setScrollEnabled(true);
    alwaysBounceVertical = true;
    registerCell(VQTutorialColViewCell::reuseIdentifier, [] { return std::make_shared<VQTutorialColViewCell>(); });
    addSectionHeader();
    auto& center = core::NotificationCenter::defaultCenter();
    // The observers capture this weak pointer: a strong one would be held by observers_, which the
    // list itself owns, and the list would never be freed.
    const std::weak_ptr<VQTutorialColView> weak = self;
    observers_.push_back(center.addObserver(net::kReachabilityChangedNotification, [weak](const core::Notification&) {
        auto list = weak.lock();
        // The notification also comes when the connection is lost, so the state is checked before
        // a download is tried.
        if (list && net::ZVRInternetConnection::sharedInstance().isInternetConnected()) list->startDownloadIfNot();
    }));
    observers_.push_back(center.addObserver(ui::applicationWillEnterForegroundNotification, [weak](const core::Notification&) {
        if (auto list = weak.lock()) list->startDownloadIfNot();
    }));
    observers_.push_back(center.addObserver(tutorialInfoDidChangeNotification, [weak](const core::Notification&) {
        // The replacement list is laid out with the insets of the last setTutorials call.
        if (auto list = weak.lock()) list->setTutorials(VQTutorialManager::sharedInstance().getTutorialInfo(), list->edgeInsets_);
    }));
}

void VQTutorialColView::addSectionHeader() {
    sectionHeader_ = std::make_shared<SectionHeader>();
    addSubview(sectionHeader_);
}

// The outgoing clip is paused before the reload, while its row still finds its card. Playing then
// starts over from whichever row is in the middle once the reload has settled.
void VQTutorialColView::setTutorials(std::shared_ptr<const TutorialInfoList> list, ui::EdgeInsets insets) {
    arrTutorialInfo_ = std::move(list);
    edgeInsets_ = insets;
    // The title sits between the top bar and the first card and scrolls with the cards.
    sectionHeader_->setFrame({{0, insets.top}, {bounds().width(), SectionHeader::height}});
    const double width = bounds().width() - (insets.left + insets.right);
    // Cards keep a 320 to 375 shape: a list 375 wide with side insets of 16 leaves 343, which
    // gives a height of about 402.
    flow_->setItemSize({width, width * 375 / 320});
    // The top inset includes the title's height, because the title is a plain subview that the
    // flow layout knows nothing about.
    flow_->setSectionInset({insets.top + SectionHeader::height, insets.left, insets.bottom, insets.right});
    flow_->setMinimumLineSpacing(insets.left);
    if (indexPathPrevious_) {
        if (auto previous = card(indexPathPrevious_->item)) previous->playerView->pause();
    }
    // Without this, setPlayerFor would take the same row of the new list for already active and
    // never start its movie.
    indexPathPrevious_.reset();
    reloadData();
    core::DispatchQueue::main().asyncAfter(tutorial_list::settleSeconds, [weak = weakSelf()] {
        if (auto list = weak.lock()) list->activeNearestCellToCenter();
    });
}

int VQTutorialColView::numberOfItemsInSection(ui::CollectionView&, int) {
    // Before the first setTutorials call there is no list, which counts as an empty one.
    const int count = arrTutorialInfo_ ? static_cast<int>(arrTutorialInfo_->size()) : 0;
    char line[48];
    std::snprintf(line, sizeof line, "Number of Cells %ld", long(count));
    core::log(line);
    return count;
}

std::shared_ptr<ui::CollectionViewCell> VQTutorialColView::cellForItem(ui::CollectionView&, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<VQTutorialColViewCell>(dequeueReusableCell(VQTutorialColViewCell::reuseIdentifier, indexPath));
    if (auto info = getTutorialInfoForIndex(static_cast<std::size_t>(indexPath.item))) cell->show(info);
    return cell;
}

std::shared_ptr<VQTutorialInfo> VQTutorialColView::getTutorialInfoForIndex(std::size_t index) const {
    // A negative row cast to std::size_t becomes a huge index, so this one bound check turns it
    // away too.
    if (!arrTutorialInfo_ || index >= arrTutorialInfo_->size()) return nullptr;
    return (*arrTutorialInfo_)[index];
}

std::shared_ptr<VQTutorialColViewCell> VQTutorialColView::card(int row) const {
    // The result can be null, so callers test it before use and carry on without the card.
    return std::static_pointer_cast<VQTutorialColViewCell>(cellForItem(ui::IndexPath{0, row}));
}

void VQTutorialColView::willDisplayCell(ui::CollectionView&, ui::CollectionViewCell& cell, const ui::IndexPath&) {
    // The card has its size now: place its pictures and texts for it.
    cell.setNeedsLayout();
    cell.layoutIfNeeded();
}

bool VQTutorialColView::shouldHighlightItem(ui::CollectionView&, const ui::IndexPath& indexPath) {
    auto cell = card(indexPath.item);
    if (!cell) return true;
    ui::View::animate(tutorial_list::pressSeconds, 0, ui::animationAllowUserInteraction,
                      [cell] { cell->setTransform(core::Affine::scale(tutorial_list::pressScale, tutorial_list::pressScale)); },
                      [weak = weakSelf(), indexPath](bool) {
                          // Runs when the press animation completes, whatever its flag says, and
                          // looks the card up again through setPlayerFor.
                          if (auto list = weak.lock()) list->setPlayerFor(indexPath);
                      });
    return true;
}

void VQTutorialColView::didUnhighlightItem(ui::CollectionView&, const ui::IndexPath& indexPath) {
    auto cell = card(indexPath.item);
    if (!cell) return;
    ui::View::animate(tutorial_list::pressSeconds, [cell] { cell->setTransform(core::Affine::identity()); });
}

void VQTutorialColView::didSelectItem(ui::CollectionView&, const ui::IndexPath&) { core::log("didSelectItemAtIndexPath"); }

void VQTutorialColView::scrollViewDidScroll(ui::ScrollView&) {
    char line[64];
    std::snprintf(line, sizeof line, "CONTENT OFFSET  %f", contentOffset().y);
    core::log(line);
    setHeaderForCurrentPosition();
}

void VQTutorialColView::scrollViewWillBeginDragging(ui::ScrollView&) { core::log("scrollViewWillBeginDragging"); }

void VQTutorialColView::setHeaderForCurrentPosition() {
    if (!lblTopBarHeader) return;
    // The top bar takes over the title once the large one has mostly scrolled away: past an offset
    // of 64 - 48 = 16 on devices isIphoneX() reports, and 64 - 10 = 54 on others.
    const double threshold = SectionHeader::height - (DeviceWrapper::isIphoneX() ? 48 : 10);
    lblTopBarHeader->setText(contentOffset().y > threshold ? "Tutorials" : "");
}

std::optional<int> VQTutorialColView::centredRow() const {
    const core::Rect2D shown = bounds();
    // The bounds of a scroll view move with its content offset, so this point is in content
    // coordinates, like the frames it is compared with below.
    const core::Point2D middle{shown.midX(), shown.midY()};
    if (auto hit = indexPathForItemAtPoint(middle)) return hit->item;
    // Between two cards: the nearer one, rather than the first card of the list.
    std::optional<int> nearest;
    double best = std::numeric_limits<double>::infinity();
    const int count = arrTutorialInfo_ ? static_cast<int>(arrTutorialInfo_->size()) : 0;
    for (int row = 0; row < count; ++row) {
        const auto attributes = flow_->layoutAttributesForItem({0, row});
        if (!attributes) continue;
        const double distance = std::abs(attributes->frame().midY() - middle.y);
        // With cards at 64 to 464 and 480 to 880 and the middle at 473, the card centres 264 and
        // 680 are 209 and 207 away, so row 1 wins. The strict comparison gives a tie to the
        // earlier row.
        if (distance < best) best = distance, nearest = row;
    }
    return nearest;
}

// Called whenever the list comes to rest, possibly several times over the same card, so each step
// must bear repeating: setPlayerFor ignores the active row, and a failure on show is not retried.
void VQTutorialColView::activeNearestCellToCenter() {
    layoutIfNeeded();  // the cards in sight, after a jump or a reload
    const auto row = centredRow();
    if (!row) return;
    char line[48];
    std::snprintf(line, sizeof line, "CENTER CELL %ld", long(*row));
    core::log(line);
    const auto info = getTutorialInfoForIndex(static_cast<std::size_t>(*row));
    if (!info) return;
    // Compared before lastCentredRow_ is overwritten on the next line; the other way round no row
    // would ever count as new.
    const bool centredAnew = lastCentredRow_ != row;
    lastCentredRow_ = row;
    hideAllActivityIndicator(*row);
    const ui::IndexPath indexPath{0, *row};
    const auto cell = card(*row);
    // A record without a downloader goes this way even when its file is absent: there is nothing
    // to fetch, and setPlayerFor still stops the previous card and notes this row.
    if (info->movieExists() || !info->videoDownloader)
        setPlayerFor(indexPath);
    else if (centredAnew || !cell || !cell->isDownloadFailureShown())
        // A card that says why its download failed goes on saying it while it stays in the middle,
        // however often the list stops over it: it asks again when tapped, or once another card
        // has been in the middle.
        downloadThenPlay(indexPath, *info->videoDownloader);
    setHeaderForCurrentPosition();
}

void VQTutorialColView::downloadThenPlay(const ui::IndexPath& indexPath, Downloader& downloader) {
    // The card may be out of sight and null; the download starts all the same, only without a
    // spinner.
    if (auto cell = card(indexPath.item)) {
        cell->hideDownloadFailure();
        cell->showActivityIndicator();
    }
    downloader.startDownload([weak = weakSelf(), indexPath](bool ok, const net::DownloadFailure& failure) {
        auto list = weak.lock();
        if (!list) return;
        // Looked up anew rather than captured, because the cell that showed this row at the start
        // may be showing another tutorial by now.
        auto cell = list->card(indexPath.item);
        if (!ok) {
            core::log(core::LogLevel::warning, "DownloadCheck: Download Failed: " + failure.detail);
            // The card says why; a tap on it, the connection or the app coming back tries again.
            if (cell) cell->showDownloadFailure(failure, list->retryFor(indexPath));
            return;
        }
        if (cell) cell->hideActivityIndicator();
        list->setPlayerFor(indexPath);
        core::log("DownloadCheck: Download Done");
    });
}

// The closure keeps the row, not the record, so a tap acts on whatever the list holds at that row
// then. If the row is gone or its record has no downloader, nothing happens.
std::function<void()> VQTutorialColView::retryFor(const ui::IndexPath& indexPath) {
    return [weak = weakSelf(), indexPath] {
        auto list = weak.lock();
        const auto info = list ? list->getTutorialInfoForIndex(static_cast<std::size_t>(indexPath.item)) : nullptr;
        if (!info || !info->videoDownloader) return;
        // The card starts afresh once its movie has come, though it was started (pressed, or
        // centred) while the movie was missing.
        if (list->indexPathPrevious_ == indexPath) list->indexPathPrevious_.reset();
        list->downloadThenPlay(indexPath, *info->videoDownloader);
    };
}

void VQTutorialColView::hideAllActivityIndicator(int row) {
    const auto centred = getTutorialInfoForIndex(static_cast<std::size_t>(row));
    // Worked out once, ahead of the loop. While the centred movie is still missing, the other
    // downloads are left as they are.
    const bool centredReady = centred && centred->movieExists();
    const int count = arrTutorialInfo_ ? static_cast<int>(arrTutorialInfo_->size()) : 0;
    for (int i = 0; i < count; ++i) {
        if (i == row) continue;
        if (auto cell = card(i)) cell->hideActivityIndicator();
        // The centred card can play: the other cards' downloads are toggled, a running one
        // stopping (keeping what came) and one stopped that way going on.
        const auto other = getTutorialInfoForIndex(static_cast<std::size_t>(i));
        if (centredReady && other && other->videoDownloader) other->videoDownloader->resumeDownload();
    }
}

// Called when the connection or the app returns. A running download is left alone, and so is a row
// whose movie is already on disk.
void VQTutorialColView::startDownloadIfNot() {
    const auto row = centredRow();
    const auto info = row ? getTutorialInfoForIndex(static_cast<std::size_t>(*row)) : nullptr;
    if (info && info->videoDownloader && !info->movieExists() && !info->videoDownloader->isDownloadGoingOn()) {
        lastCentredRow_.reset();  // the connection or the app came back: a card that failed asks again
        activeNearestCellToCenter();
    }
}

// Moves the player to one row: the previous card is paused and its video hidden so that its
// thumbnail shows again, then this row's movie is started if it has one.
void VQTutorialColView::setPlayerFor(const ui::IndexPath& indexPath) {
    // A row counts as active even if its movie was missing when it was set, which is why retryFor
    // clears the mark before downloading.
    if (indexPathPrevious_ == indexPath) {
        char line[48];
        std::snprintf(line, sizeof line, "Already Active %ld", long(indexPath.item));
        core::log(line);
        return;
    }
    if (indexPathPrevious_) {
        if (auto previous = card(indexPathPrevious_->item)) {
            previous->playerView->pause();
            previous->playerView->setHidden(true);
        }
    }
    const auto info = getTutorialInfoForIndex(static_cast<std::size_t>(indexPath.item));
    // Only the path is known here, not that a file is there; a missing file is reported through
    // MovieStart and leaves the thumbnail in place.
    const auto movie = info ? info->moviePath() : std::nullopt;
    // A movie that cannot be played goes, and nothing plays at the card: the movie downloaded
    // anew is played when it comes.
    const auto started = [weak = weakSelf(), info, indexPath](TutorialCard::MovieStart start) {
        auto list = weak.lock();
        if (start != TutorialCard::MovieStart::unplayable || !list) return;
        // With the file gone, movieExists() turns false, so the retry fetches it anew instead of
        // opening the same bad file.
        info->discardDownloadedMovie();
        // Cleared only if this row is still the active one, so that a late report cannot wipe the
        // mark of a card started since.
        if (list->indexPathPrevious_ == indexPath) list->indexPathPrevious_.reset();
    };
    if (auto cell = card(indexPath.item); cell && info && info->boolVideoContent && movie)
        cell->createPlayerWithURL(*movie, retryFor(indexPath), started);
    // Set even when no movie was started, so the next row still finds this one and quiets it.
    indexPathPrevious_ = indexPath;
}

void VQTutorialColView::scrollToItem(const std::string& type) {
    const int row = arrTutorialInfo_ ? static_cast<int>(tutorialIndexFor(*arrTutorialInfo_, type).value_or(0)) : 0;
    layoutIfNeeded();  // the content's size, which bounds where the list may scroll
    // Puts the card's top edge just under the top inset: a card at 480 with an inset of 88 asks
    // for an offset of 392. Near the end of the list the clamp stops it short, and the card sits
    // lower.
    if (const auto attributes = flow_->layoutAttributesForItem({0, row}))
        setContentOffset(clampedContentOffset({contentOffset().x, attributes->frame().minY() - edgeInsets_.top}), false);
    core::DispatchQueue::main().asyncAfter(tutorial_list::settleSeconds, [weak = weakSelf()] {
        if (auto list = weak.lock()) list->activeNearestCellToCenter();
    });
}

}  // namespace pellix
