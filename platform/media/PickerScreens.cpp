/*
 * Builds the picker screens on a shared base: a bar, an optional folder row, a grid of thumbnails
 * and a message that takes the grid's place. loadView makes the views and then lists the library;
 * each listing gets a new Grid, which fills cells, asks for thumbnails and brings the answers back
 * to the visible cells on the main queue. One screen reports a single file or a camera picture,
 * the other gathers a numbered selection until it is added or cancelled. Delegates are locked at
 * each report, so one that has gone is simply not told.
 */
#include "platform/media/PickerScreens.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <filesystem>

#include <opencv2/videoio.hpp>

#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/CollectionViewFlowLayout.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/PanGestureRecognizer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Timer.hpp"

namespace pellix::media {
namespace {

// The bar's height without the top safe area, which the layout adds to it.
constexpr double barHeight = 52;
constexpr int columns = 4;
constexpr double spacing = 2;
// How far down a pan on the bar must have gone when it ends to close the screen; exactly this far
// is not enough.
constexpr double swipeDistance = 80;
const ui::Color accent{0, 122 / 255.0, 1, 1};

// A thumbnail, a mark for movies and, in the multiple-choice picker, the turn it was chosen in.
class AssetCell : public ui::CollectionViewCell {
public:
    AssetCell() {
        thumbnail = std::make_shared<ui::ImageView>();
        thumbnail->setContentMode(ui::ContentMode::scaleAspectFill);
        thumbnail->setClipsToBounds(true);
        thumbnail->setBackgroundColor(ui::Color::gray(0.9));
        thumbnail->setLayoutRule([](const ui::View& s) { return s.bounds(); });
        movieMark = std::make_shared<ui::Label>(core::Rect2D{}, "\u25B6");
        movieMark->setFont(ui::Font::systemFont(12));
        movieMark->setTextColor(ui::Color::white());
        // Lower left corner: in a view 100 high the mark runs from 82 to 98.
        movieMark->setLayoutRule([](const ui::View& s) { return core::Rect2D{{4, s.bounds().height() - 18}, {16, 16}}; });
        badge = std::make_shared<ui::Label>();
        badge->setFont(ui::Font::systemFont(13, ui::FontWeight::bold));
        badge->setTextColor(ui::Color::white());
        badge->setTextAlignment(ui::TextAlignment::center);
        badge->setBackgroundColor(accent);
        // Half of the 22 by 22 frame given below, which makes the badge a circle.
        badge->layer().setCornerRadius(11);
        badge->setClipsToBounds(true);
        badge->setLayoutRule([](const ui::View& s) { return core::Rect2D{{s.bounds().width() - 26, 4}, {22, 22}}; });
        unreadable = std::make_shared<ui::Label>(core::Rect2D{}, PickerScreen::unreadableMark);
        unreadable->setFont(ui::Font::systemFont(12));
        unreadable->setTextColor(ui::Color::gray(0.35));
        unreadable->setTextAlignment(ui::TextAlignment::center);
        unreadable->setNumberOfLines(0);
        unreadable->setLineBreakMode(ui::LineBreakMode::wordWrap);
        unreadable->setHidden(true);
        unreadable->setLayoutRule([](const ui::View& s) { return s.bounds().insetBy(4, 4); });
        // The raw pointers only give the four parts a common type; shared_from_this turns each
        // back into an owning pointer. The thumbnail goes first so that the marks lie over it.
        for (auto* v : {static_cast<ui::View*>(thumbnail.get()), static_cast<ui::View*>(movieMark.get()),
                        static_cast<ui::View*>(badge.get()), static_cast<ui::View*>(unreadable.get())})
            contentView().addSubview(v->shared_from_this());
    }
    // cellForItem sets an image only when it has one, so without this a reused cell would show its
    // former asset's picture until the new one is read.
    void prepareForReuse() override {
        thumbnail->setImage(nullptr);
        badge->setHidden(true);
        unreadable->setHidden(true);
        identifier.clear();
    }
    std::shared_ptr<ui::ImageView> thumbnail;
    std::shared_ptr<ui::Label> movieMark, badge, unreadable;
    // The asset shown now, by which refresh finds the thumbnail; a cell's position would not do as
    // the key, since thumbnails are kept by identifier.
    std::string identifier;
};

}  // namespace

// The grid's data source and delegate: cells for the assets, thumbnails read in the background
// and kept for the screen's life.
class PickerScreen::Grid : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate,
                           public std::enable_shared_from_this<PickerScreen::Grid> {
public:
    explicit Grid(PickerScreen& owner) : owner_(owner) {}

    int numberOfItemsInSection(ui::CollectionView&, int) override { return static_cast<int>(owner_.assets_.size()); }

    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& view, const ui::IndexPath& path) override {
        auto cell = std::static_pointer_cast<AssetCell>(view.dequeueReusableCell("asset", path));
        const auto index = static_cast<std::size_t>(path.item);
        // A position the current listing does not have gets a blank cell.
        if (index >= owner_.assets_.size()) return cell;
        const MediaAsset& asset = owner_.assets_[index];
        cell->identifier = asset.localIdentifier;
        cell->movieMark->setHidden(asset.mediaType != MediaType::video);
        cell->badge->setHidden(true);
        cell->unreadable->setHidden(!unreadable_.contains(asset.localIdentifier));
        // A kept thumbnail is shown at once. Otherwise one is asked for in pixels: an item 96 wide
        // on a screen of scale 2 asks for 192.
        if (auto it = thumbnails_.find(asset.localIdentifier); it != thumbnails_.end())
            cell->thumbnail->setImage(it->second);
        else
            request(asset, static_cast<const ui::CollectionViewFlowLayout&>(*view.collectionViewLayout()).itemSize().width *
                               ui::Screen::main().scale());
        // Comes last, so that the owner's marks replace the hidden badge set above.
        owner_.decorate(*cell, index);
        return cell;
    }

    void didSelectItem(ui::CollectionView& view, const ui::IndexPath& path) override {
        // Choices are kept by the owner, not by the view. The item is deselected at once so that a
        // second tap on it arrives here again and can take the choice back.
        view.deselectItem(path, false);
        owner_.didTapAsset(static_cast<std::size_t>(path.item));
    }

    // Updates the cells on show in place, after a thumbnail has arrived or the selection has
    // changed. Cells that come into view later get the same state from cellForItem.
    void refresh(ui::CollectionView& view) {
        for (const auto& shown : view.visibleCells()) {
            auto& cell = static_cast<AssetCell&>(*shown);
            const auto path = view.indexPathForCell(cell);
            if (!path) continue;
            if (auto it = thumbnails_.find(cell.identifier); it != thumbnails_.end())
                cell.thumbnail->setImage(it->second);
            cell.unreadable->setHidden(!unreadable_.contains(cell.identifier));
            owner_.decorate(cell, static_cast<std::size_t>(path->item));
        }
    }

    std::size_t thumbnailCount() const { return thumbnails_.size(); }

private:
    void request(const MediaAsset& asset, double side) {
        // insert reports false for an identifier already there, so a grid asks once for each,
        // whether that read is still running, succeeded or failed. Scrolling back and forth
        // therefore starts no second read.
        if (!requested_.insert(asset.localIdentifier).second) return;
        // The thumbnail is read as a pick reads the file: one that cannot be read is marked so.
        ImageManager::shared().requestImage(asset, std::max(side, 1.0), [self = weak_from_this(), id = asset.localIdentifier](
                                                                            core::Result<img::ImagePtr> picture) {
            // The answer moves to the main queue before it touches the maps and the cells. A null
            // picture counts as unreadable, just as an error does.
            core::DispatchQueue::main().async([self, id, image = picture ? picture.value() : nullptr] {
                // The lock fails once this grid has been released, after a new listing or with the
                // screen, and the late thumbnail is dropped. It must not reach the next grid,
                // where the same identifier may name another file.
                auto grid = self.lock();
                if (!grid) return;
                if (image)
                    grid->thumbnails_[id] = image;
                else
                    grid->unreadable_.insert(id);
                grid->owner_.refreshCells();
            });
        });
    }

    // A plain reference, as the screen owns the grid through source_; an owning pointer back would
    // keep both alive for good.
    PickerScreen& owner_;
    std::map<std::string, img::ImagePtr> thumbnails_;
    // requested_ also holds identifiers still being read; once answered, an identifier is in
    // thumbnails_ or unreadable_ as well.
    std::set<std::string> requested_, unreadable_;
};

PickerScreen::PickerScreen() {
    modalPresentationStyle = ui::ModalPresentationStyle::overCurrentContext;
}

PickerScreen::~PickerScreen() = default;

void PickerScreen::loadView() {
    auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
    root->setBackgroundColor(ui::Color::white());

    bar_ = std::make_shared<ui::View>();
    bar_->setBackgroundColor(ui::Color::gray(0.97));
    title_ = std::make_shared<ui::Label>(core::Rect2D{}, titleText_);
    title_->setFont(ui::Font::systemFont(17, ui::FontWeight::semibold));
    title_->setTextAlignment(ui::TextAlignment::center);
    bar_->addSubview(title_);
    cancelButton_ = std::make_shared<ui::Button>(ui::ButtonType::system);
    cancelButton_->setTitle("Cancel", ui::controlStateNormal);
    cancelButton_->titleLabel().setFont(ui::Font::systemFont(17));
    cancelButton_->addTarget(this, ui::controlTouchUpInside, [this](ui::Control&, const ui::TouchEvent*) { cancel(); });
    bar_->addSubview(cancelButton_);
    // A button set before the views existed, as the multiple-choice picker's constructor does, is
    // put into the bar here.
    if (doneButton_) bar_->addSubview(doneButton_);
    auto swipe = std::make_shared<ui::PanGestureRecognizer>();
    swipe->addTarget(this, [this](ui::GestureRecognizer& g) {
        auto& pan = static_cast<ui::PanGestureRecognizer&>(g);
        // Only the end of the pan is judged, so a drag down past the limit and back up leaves the
        // screen open.
        if (g.state() == ui::GestureState::ended && pan.translationIn(nullptr).y > swipeDistance) dismissBySwipe();
    });
    bar_->addGestureRecognizer(swipe);
    root->addSubview(bar_);

    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setMinimumLineSpacing(spacing);
    layout->setMinimumInteritemSpacing(spacing);
    grid_ = std::make_shared<ui::CollectionView>(core::Rect2D{}, layout);
    grid_->setBackgroundColor(ui::Color::white());
    grid_->registerCell("asset", [] { return std::make_shared<AssetCell>(); });
    root->addSubview(grid_);
    // Without a folder row folderRow_ stays null, which openFolder and the layout test before they
    // use it.
    if (listsFolder()) {
        folderRow_ = std::make_shared<FolderRow>([this](const std::string& typed) { openFolder(typed); });
        folderRow_->showFolder(PhotoLibrary::browsedFolder().string());
        root->addSubview(folderRow_);
    }

    message_ = std::make_shared<ui::Label>();
    message_->setFont(ui::Font::systemFont(17));
    message_->setTextColor(ui::Color::gray(0.45));
    message_->setTextAlignment(ui::TextAlignment::center);
    message_->setNumberOfLines(0);
    message_->setLineBreakMode(ui::LineBreakMode::wordWrap);
    message_->setHidden(true);
    root->addSubview(message_);
    setView(root);
    // Listing must come after all views are made: list and showMessage use the grid and the
    // message without a null check.
    loadAssets();
}

void PickerScreen::loadAssets() {
    auto listed = PhotoLibrary::fetchAssets(filter());
    if (listed) return list(std::move(listed.value()));
    core::log("PickerScreen:: " + listed.error());
    // The empty list comes first because list sets a message of its own, which the next call
    // replaces.
    list({});
    // On the desktop the library is a folder the user chose: say which one.
    showMessage("The photo library cannot be read:\n" + PhotoLibrary::browsedFolder().string());
}

// Nothing changes until the typed folder has been both found and read. On either failure the row
// shows the problem, and the browsed folder, the grid and the selection stay as they were.
void PickerScreen::openFolder(const std::string& typed) {
    if (!folderRow_) return;
    auto folder = PhotoLibrary::typedFolder(typed);
    if (!folder) return folderRow_->showProblem(folder.error());
    auto listed = PhotoLibrary::fetchAssets(folder.value(), filter());
    if (!listed) {
        core::log("PickerScreen:: " + listed.error());
        return folderRow_->showProblem(folder.value().string() + " cannot be read");
    }
    PhotoLibrary::setBrowsedFolder(folder.value());
    folderRow_->showFolder(folder.value().string());
    list(std::move(listed.value()));
    grid_->setContentOffset({0, 0});
    // Choices are indexes into the former list and would now point at other assets, so a subclass
    // drops them here.
    listingDidChange();
}

// A new source for each listing: thumbnails are kept by identifier, which another folder reuses.
void PickerScreen::list(std::vector<MediaAsset> assets) {
    // The new assets go in before the view gets its source, which takes their number and contents
    // from the screen.
    assets_ = std::move(assets);
    source_ = std::make_shared<Grid>(*this);
    grid_->setDataSource(source_);
    grid_->setDelegate(source_);
    showMessage(!assets_.empty() ? "" : filter() == MediaFilter::videos ? "No Videos" : "No Photos or Videos");
}

// The message and the grid take turns: an empty text brings the grid back, any other text hides
// it.
void PickerScreen::showMessage(const std::string& text) {
    message_->setText(text);
    message_->setHidden(text.empty());
    grid_->setHidden(!text.empty());
}

// Empty, too, before loadView has made the label.
std::string PickerScreen::message() const { return message_ && !message_->isHidden() ? message_->text() : std::string(); }

bool PickerScreen::performKeyCommand(ui::KeyCommand command) {
    return ui::pressForEscape(command, cancelButton_.get());
}

void PickerScreen::viewDidLayoutSubviews() {
    if (!bar_) return;
    const auto b = view().bounds();
    const double top = view().safeAreaInsets().top;
    bar_->setFrame({{0, 0}, {b.width(), top + barHeight}});
    // Leaves 100 free on each side, as the buttons reach 88 in from the edges. A view narrower
    // than 200 gives the title no width, not a negative one.
    title_->setFrame({{100, top}, {std::max(0.0, b.width() - 200), barHeight}});
    cancelButton_->setFrame({{8, top}, {80, barHeight}});
    if (doneButton_) doneButton_->setFrame({{b.width() - 88, top}, {80, barHeight}});
    double listTop = top + barHeight;
    if (folderRow_) {
        const double rowHeight = folderRow_->heightFor(b.width());
        folderRow_->setFrame({{0, listTop}, {b.width(), rowHeight}});
        listTop += rowHeight;
    }
    const core::Rect2D below{{0, listTop}, {b.width(), std::max(0.0, b.height() - listTop)}};
    grid_->setFrame(below);
    message_->setFrame(below.insetBy(24, 0));
    // Four columns have three gaps: a width of 393 gives (393 - 6) / 4 = 96.75, rounded down to
    // 96. Rounded up, four cells would not fit the width and the fourth would go to the next row.
    const double side = std::floor((b.width() - spacing * (columns - 1)) / columns);
    auto& layout = static_cast<ui::CollectionViewFlowLayout&>(*grid_->collectionViewLayout());
    // Set only when it differs, since a new item size calls for another layout and this runs
    // during one.
    if (side > 0 && layout.itemSize().width != side) layout.setItemSize({side, side});
}

// The text is kept as well, so that a title set before the views exist is there when loadView
// makes the label.
void PickerScreen::setTitleText(const std::string& title) {
    titleText_ = title;
    if (title_) title_->setText(title);
}

// May be called before or after loadView: without a bar the button only waits in doneButton_, with
// one it is added at once. The tap handler looks up doneAction_ when it runs.
void PickerScreen::setDoneButton(const std::string& title, std::function<void()> action) {
    doneAction_ = std::move(action);
    doneButton_ = std::make_shared<ui::Button>(ui::ButtonType::system);
    doneButton_->setTitle(title, ui::controlStateNormal);
    doneButton_->setTitleColor(ui::Color::gray(0.7), ui::controlStateDisabled);
    doneButton_->titleLabel().setFont(ui::Font::systemFont(17, ui::FontWeight::semibold));
    doneButton_->addTarget(this, ui::controlTouchUpInside, [this](ui::Control&, const ui::TouchEvent*) {
        if (doneAction_) doneAction_();
    });
    if (bar_) bar_->addSubview(doneButton_);
}

void PickerScreen::refreshCells() {
    // Before the first listing there is no source and nothing to refresh.
    if (grid_ && source_) source_->refresh(*grid_);
}

// A swipe is reported to the presentation delegate, and only once the dismissal has finished,
// whereas Cancel goes to the picker's own delegate. A screen that nobody presents has nothing to
// dismiss. The completion holds the screen weakly, so waiting for it does not keep the screen
// alive.
void PickerScreen::dismissBySwipe() {
    if (!presentingViewController()) return;
    auto self = std::static_pointer_cast<PickerScreen>(shared_from_this());
    dismiss(true, [weak = std::weak_ptr<PickerScreen>(self)] {
        auto screen = weak.lock();
        if (!screen) return;
        if (auto delegate = screen->presentationDelegate.lock()) delegate->presentationControllerDidDismiss(*screen);
    });
}

// What the camera screen holds while it shows.
struct ImagePickerController::Camera {
    cv::VideoCapture capture;
    // The last picture read, which the timer overwrites and takePicture copies.
    cv::Mat frame;
    std::shared_ptr<ui::ImageView> preview;
    std::shared_ptr<ui::Timer> timer;
    // The timer's handler uses the controller and this object through a plain pointer, so the
    // timer must stop before they go.
    ~Camera() {
        if (timer) timer->invalidate();
    }
};

ImagePickerController::ImagePickerController() { setTitleText("Photos"); }

// Defined below Camera because destroying the object that camera_ owns needs its full type.
ImagePickerController::~ImagePickerController() = default;

bool ImagePickerController::isSourceTypeAvailable(SourceType source) {
    if (source == SourceType::photoLibrary) return true;
    std::error_code ec;
    bool device = false;
    // Looks for a device name that begins with "video" before any capture is opened: "video0"
    // counts, "myvideo" does not. If /dev cannot be read the loop has no entries and the answer is
    // false.
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec))
        if (entry.path().filename().string().rfind("video", 0) == 0) device = true;
    if (!device) return false;
    cv::VideoCapture probe;
    try {
        // A device name does not prove that a camera answers, so one is opened. The probe closes
        // it again on return, which leaves it free for loadView to open.
        return probe.open(0, cv::CAP_V4L2) && probe.isOpened();
    } catch (const cv::Exception&) {
        return false;
    }
}

MediaFilter ImagePickerController::filter() const {
    const bool images = std::find(mediaTypes.begin(), mediaTypes.end(), typeImage) != mediaTypes.end();
    const bool movies = std::find(mediaTypes.begin(), mediaTypes.end(), typeMovie) != mediaTypes.end();
    // Images are also the answer when mediaTypes names neither kind.
    return images && movies ? MediaFilter::any : movies ? MediaFilter::videos : MediaFilter::images;
}

void ImagePickerController::loadView() {
    setTitleText(sourceType == SourceType::camera ? "Camera" : "Photos");
    if (sourceType != SourceType::camera) {
        PickerScreen::loadView();
        return;
    }
    // The camera screen keeps the base's bar, Cancel button and message, and only covers over the
    // rest.
    PickerScreen::loadView();
    view().setBackgroundColor(ui::Color::black());
    // Without a camera camera_ stays null, and the timer and takePicture, which test it, do
    // nothing.
    if (!isSourceTypeAvailable(SourceType::camera)) {
        showMessage("No camera is available.");
        return;
    }
    camera_ = std::make_unique<Camera>();
    try {
        // A capture that fails to open gives no frames: the preview then stays empty and
        // takePicture returns without a report.
        camera_->capture.open(0, cv::CAP_V4L2);
    } catch (const cv::Exception&) {
    }
    camera_->preview = std::make_shared<ui::ImageView>();
    camera_->preview->setContentMode(ui::ContentMode::scaleAspectFit);
    camera_->preview->setLayoutRule([](const ui::View& s) { return s.bounds(); });
    // At index 0 the preview lies behind the other views, so the bar stays on top; the grid, with
    // its white background, has to be hidden to uncover it.
    view().insertSubview(camera_->preview, 0);
    grid()->setHidden(true);
    setDoneButton("Take", [this] { takePicture(); });
}

void ImagePickerController::viewDidAppear(bool) {
    // A timer already running is kept, so appearing twice does not start a second one reading the
    // same capture.
    if (!camera_ || camera_->timer) return;
    camera_->timer = ui::Timer::scheduled(1.0 / 15, true, [this](ui::Timer&) {
        bool read = false;
        try {
            read = camera_->capture.read(camera_->frame);
        } catch (const cv::Exception&) {
        }
        // A failed or empty read leaves the last preview picture in place.
        if (read && !camera_->frame.empty()) camera_->preview->setImage(img::Image::make(img::Bitmap::fromStraight(camera_->frame)));
    });
}

// Only the timer stops. The capture and the last frame stay, and clearing the pointer lets
// viewDidAppear start a new timer.
void ImagePickerController::viewWillDisappear(bool) {
    if (camera_ && camera_->timer) {
        camera_->timer->invalidate();
        camera_->timer = nullptr;
    }
}

void ImagePickerController::takePicture() {
    if (!camera_ || camera_->frame.empty()) return;
    ImagePickerInfo info;
    info.mediaType = typeImage;
    // The clone gives the picture pixels of its own, as the timer's next read may write into the
    // same frame buffer.
    info.originalImage = img::Image::make(img::Bitmap::fromStraight(camera_->frame.clone()));
    if (auto d = delegate.lock()) d->didFinishPickingMediaWithInfo(*this, info);
}

// Hands over the file's path and leaves originalImage unset, where takePicture hands over the
// picture and no path. Positions outside the list are ignored.
void ImagePickerController::pickAsset(std::size_t index) {
    if (index >= assets().size()) return;
    const MediaAsset& asset = assets()[index];
    ImagePickerInfo info;
    info.mediaType = typeIdentifier(asset.mediaType);
    if (asset.mediaType == MediaType::image)
        info.imageURL = asset.file;
    else
        info.mediaURL = asset.file;
    if (auto d = delegate.lock()) d->didFinishPickingMediaWithInfo(*this, info);
}

// Tells the delegate only; the screen is not dismissed here.
void ImagePickerController::cancel() {
    if (auto d = delegate.lock()) d->didCancel(*this);
}

PhotoPickerViewController::PhotoPickerViewController(PhotoPickerConfiguration configuration)
    : configuration_(configuration) {
    setTitleText(configuration_.selectionLimit == 1 ? "Photos" : "Select Items");
    // The button must be made before doneButton() is used, here and in toggleAsset. It stays
    // disabled until something is chosen.
    setDoneButton("Add", [this] { add(); });
    doneButton()->setEnabled(false);
}

void PhotoPickerViewController::loadView() { PickerScreen::loadView(); }

// The selection holds indexes in the order of the taps. With 5, 2 and 9 chosen, tapping 2 again
// leaves 5 and 9, and the badge of 9 goes from 3 to 2, which is why all visible cells are
// refreshed.
void PhotoPickerViewController::toggleAsset(std::size_t index) {
    if (index >= assets().size() || finished_) return;
    if (auto it = std::find(selection_.begin(), selection_.end(), index); it != selection_.end()) {
        selection_.erase(it);
    } else {
        // A limit of 0 or less means none. At the limit a further asset is ignored and replaces no
        // earlier choice; taking one back still works, as that is handled above.
        if (configuration_.selectionLimit > 0 && static_cast<int>(selection_.size()) >= configuration_.selectionLimit) return;
        selection_.push_back(index);
    }
    doneButton()->setEnabled(!selection_.empty());
    refreshCells();
}

// Sets both states each time, because a reused or deselected cell may still carry the other one.
// The cast holds since the grid registers AssetCell alone.
void PhotoPickerViewController::decorate(ui::CollectionViewCell& cell, std::size_t index) const {
    auto& assetCell = static_cast<AssetCell&>(cell);
    const auto it = std::find(selection_.begin(), selection_.end(), index);
    assetCell.badge->setHidden(it == selection_.end());
    if (it != selection_.end()) assetCell.badge->setText(std::to_string(it - selection_.begin() + 1));
    assetCell.thumbnail->setAlpha(it == selection_.end() ? 1 : 0.75);
}

void PhotoPickerViewController::listingDidChange() {
    selection_.clear();
    doneButton()->setEnabled(false);
}

// Results follow the order of choosing, not that of the grid. The indexes fit the current list
// because listingDidChange empties the selection when another folder is opened.
void PhotoPickerViewController::add() {
    std::vector<PickerResult> results;
    for (std::size_t index : selection_) {
        const MediaAsset& asset = assets()[index];
        results.push_back({std::make_shared<ItemProvider>(asset), asset.localIdentifier});
    }
    finish(std::move(results));
}

// Cancelling is reported as a finished pick with no results.
void PhotoPickerViewController::cancel() { finish({}); }

void PhotoPickerViewController::finish(std::vector<PickerResult> results) {
    // The delegate is told once at most: a second press of Add or Cancel ends here, and
    // toggleAsset ignores taps from then on. The flag is set before the call, so a delegate that
    // calls back in cannot cause another report.
    if (finished_) return;
    finished_ = true;
    if (auto d = delegate.lock()) d->didFinishPicking(*this, std::move(results));
}

}  // namespace pellix::media
