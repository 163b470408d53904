/*
 * Presents the classic picker, the camera or the multiple-choice picker over a screen and turns
 * the answer into one list for the delegate. A classic answer that has just a picture file is
 * first read on a background queue; then `endPick` dismisses the picker and `finishClassic` builds
 * the record. Multiple-choice answers go through `collect`, whose requests fill a shared
 * `Collection` from any queue until its last item hands the list to the main queue. The callbacks
 * hold the presenter weakly, so its owner must keep it until the delegate has been told, or the
 * pick ends unheard.
 */
#include "foundation/MediaPickerPresenter.hpp"

#include <atomic>
#include <mutex>

#include "foundation/ImageHelpers.hpp"
#include "foundation/LoadingHud.hpp"
#include "foundation/WindowHelpers.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/image/PictureFitting.hpp"
#include "platform/media/ImageManager.hpp"
#include "platform/ui/AlertController.hpp"

namespace pellix {
namespace {
// Half an hour, 30 * 60 seconds. The classic picker and the camera are given it; the
// multiple-choice configuration is made without a duration limit.
constexpr double maximumMovieSeconds = 1800;
// What the progress indicator says while a picked picture is read, as the editor route that
// follows says it.
constexpr const char* readingText = "Please wait...";

// An empty function stands for the default, `img::loadFitting`. No lock guards it, so it is to be
// replaced on the main thread, where `readPicture` copies it.
MediaPickerPresenter::PictureReader& replacedPictureReader() {
    static MediaPickerPresenter::PictureReader reader;
    return reader;
}
}  // namespace

// The shared result list of one multiple-choice pick: items append from any queue; the last
// item to finish hands the list to the main queue.
struct MediaPickerPresenter::Collection : std::enable_shared_from_this<MediaPickerPresenter::Collection> {
    // Guards `media` and `outstanding`, which callbacks change from several queues at once.
    std::mutex mutex;
    std::vector<std::shared_ptr<PickerMedia>> media;
    // Items that have not finished yet. `collect` sets it to the full count before the first
    // request starts.
    std::size_t outstanding = 0;
    std::weak_ptr<const MediaPickerPresenter> presenter;

    // Must come before the same item's `finishItem`: after the last finish the list may already
    // have been moved out, and a later record would reach nobody.
    void append(std::shared_ptr<PickerMedia> item) {
        std::lock_guard lock(mutex);
        media.push_back(std::move(item));
    }
    // Every item finishes exactly once, whatever became of it.
    void finishItem() {
        {
            std::lock_guard lock(mutex);
            // With three items the count goes 3, 2, 1 and the first two calls return here; the
            // third brings it to 0 and goes on. The test for 0 comes first because the count is
            // unsigned and would wrap round to a huge number.
            if (outstanding == 0 || --outstanding > 0) return;
        }
        // Called after the lock is released, since the job it posts takes the same mutex.
        complete();
    }
    // `collect` calls this directly for an empty pick, because `finishItem` returns early when
    // nothing is outstanding.
    void complete() {
        // `keep` holds the collection until the job has run: the callbacks that owned it may be
        // gone by then, and the job still uses `mutex` and `media` through `this`.
        core::DispatchQueue::main().async([this, self = presenter, keep = shared_from_this()] {
            auto owner = self.lock();
            if (!owner) return;
            std::vector<std::shared_ptr<PickerMedia>> list;
            {
                std::lock_guard lock(mutex);
                list = std::move(media);
            }
            // Touches come back before the delegate is called, so it finds a screen that answers
            // and may present something on it.
            owner->setTouches(true);
            owner->deliver(std::move(list));
        });
    }
};

// A given screen is returned as it is, even when it presents another one; the chain is followed
// just from the window's root. The pointer owns nothing, so `show` turns it into a shared one at
// once.
ui::ViewController* topMostViewController(ui::ViewController* given) {
    if (given) return given;
    const auto window = currentKeyWindow();
    ui::ViewController* top = window ? window->rootViewController().get() : nullptr;
    while (top && top->presentedViewController()) top = top->presentedViewController().get();
    return top;
}

std::shared_ptr<MediaPickerPresenter> MediaPickerPresenter::create() {
    // `exchange` gives back the old value, so a single caller sees false even when two threads
    // create presenters together. Clearing again later would delete movies that living records
    // still use.
    static std::atomic<bool> pickedVideosCleared{false};
    if (!pickedVideosCleared.exchange(true)) DDManager::removeFile(PickerMedia::getPickedVideoDirectory());
    // `make_shared` cannot reach the private constructor.
    return std::shared_ptr<MediaPickerPresenter>(new MediaPickerPresenter);
}

void MediaPickerPresenter::show(const std::shared_ptr<media::PickerScreen>& picker,
                                const std::shared_ptr<ui::ViewController>& on) {
    ui::ViewController* target = topMostViewController(on.get());
    // With no screen to present on, the picker is dropped and the delegate hears nothing.
    if (!target) return;
    auto screen = target->shared_from_this();
    // Kept weakly for the whole pick: `setTouches` and the alert in `endClassic` find the screen
    // through it, or do nothing once it is gone.
    presentingViewCtrl = screen;
    picker->modalPresentationStyle = ui::ModalPresentationStyle::overCurrentContext;
    picker_ = picker;
    screen->present(picker, true);
}

void MediaPickerPresenter::presentPickerOn(const std::shared_ptr<ui::ViewController>& controller) {
    if (selectionLimit == 1) {
        auto picker = std::make_shared<media::ImagePickerController>();
        picker->sourceType = media::SourceType::photoLibrary;
        picker->videoMaximumDuration = maximumMovieSeconds;
        picker->allowsEditing = false;
        picker->mediaTypes = typeIdentifiers(mediaFilter);
        // The picker gets a weak reference, so being on screen does not keep the presenter alive.
        picker->delegate = weak_from_this();
        show(picker, controller);
        return;
    }
    // `pickerFilter` gives no filter for both kinds, which becomes `any` here. The limit is passed
    // on unchanged, whatever its value.
    auto picker = std::make_shared<media::PhotoPickerViewController>(
        media::PhotoPickerConfiguration{pickerFilter(mediaFilter).value_or(media::MediaFilter::any), selectionLimit});
    picker->delegate = weak_from_this();
    picker->presentationDelegate = weak_from_this();
    show(picker, controller);
}

// The mode is not compared with `mediaFilter`, which decides the offered types, so the caller
// keeps the two in agreement.
void MediaPickerPresenter::presentCameraOn(const std::shared_ptr<ui::ViewController>& controller,
                                           media::CameraCaptureMode mode) {
    auto picker = std::make_shared<media::ImagePickerController>();
    picker->sourceType = media::SourceType::camera;
    picker->videoMaximumDuration = maximumMovieSeconds;
    picker->allowsEditing = false;
    picker->mediaTypes = typeIdentifiers(mediaFilter);
    picker->cameraCaptureMode = mode;
    picker->videoQuality = media::VideoQuality::high;
    picker->delegate = weak_from_this();
    picker->presentationDelegate = weak_from_this();
    show(picker, controller);
}

// Calls are not counted: one `true` undoes any number of `false`, so every path that turned
// touches off needs just one call to restore them.
void MediaPickerPresenter::setTouches(bool enabled) const {
    if (auto screen = presentingViewCtrl.lock()) screen->view().setUserInteractionEnabled(enabled);
}

// When the delegate is gone the list is dropped here, and with it the records and any movie copies
// they own.
void MediaPickerPresenter::deliver(std::vector<std::shared_ptr<PickerMedia>> media) const {
    if (auto d = delegate.lock()) d->didFinishPickingWithMedia(std::move(media));
}

// Posted rather than called, so the delegate is told after the dismissal callback has returned and
// can present something new. Turning touches on changes nothing for a cancel, which never turned
// them off.
void MediaPickerPresenter::deliverEmptyLater() {
    core::DispatchQueue::main().async([self = weak_from_this()] {
        auto presenter = self.lock();
        if (!presenter) return;
        presenter->setTouches(true);
        presenter->deliver({});
    });
}

// When the fitting size equals the picture's own size the picture is used without being redrawn. A
// null picture gives null.
img::ImagePtr MediaPickerPresenter::fitted(const img::ImagePtr& picture) const {
    if (!picture) return nullptr;
    const core::Size2D size = img::fittingSize(picture->size(), imageResizeSize);
    img::ImagePtr result = size == picture->size() ? picture : resizedWithUnitScale(*picture, size);
    // Upright pixels, whether or not the picture was redrawn.
    return upOrientationImage(result);
}

void MediaPickerPresenter::didFinishPickingMediaWithInfo(media::ImagePickerController& picker,
                                                         const media::ImagePickerInfo& info) {
    // Just a picture that came as a file without decoded pixels is read first. An answer without a
    // media type compares unequal to `typeImage` and goes on to `endPick`, which handles it.
    if (info.mediaType == media::typeImage && !info.originalImage && info.imageURL) return readPicture(*info.imageURL);
    endPick(picker, info);
}

void MediaPickerPresenter::endPick(media::ImagePickerController& picker, const media::ImagePickerInfo& info) {
    setTouches(false);
    // Cut off before the dismissal, so that a second answer or a cancel during the animation
    // cannot end the same pick twice.
    picker.delegate.reset();
    // `info` is captured by value because the caller's object need not live until the dismissal is
    // over.
    picker.dismiss(true, [self = weak_from_this(), info] {
        auto presenter = self.lock();
        if (!presenter) return;
        if (auto d = presenter->delegate.lock()) d->startProcessingMedia();
        // Has to be settled here: `finishClassic` dereferences the media type without a check.
        if (!info.mediaType) {
            presenter->setTouches(true);
            presenter->deliver({});
            return;
        }
        // Posted once more so that `startProcessingMedia` returns and the main queue gets a turn
        // before the fitting, which runs on the main thread.
        core::DispatchQueue::main().async([self, info] {
            if (auto presenter = self.lock()) presenter->finishClassic(info);
        });
    });
}

void MediaPickerPresenter::setPictureReader(PictureReader reader) { replacedPictureReader() = std::move(reader); }

// Needs a media type. `picked` stays null when the picture is missing or the movie does not open,
// and `endClassic` then shows the alert; an unknown kind delivers an empty list without one.
void MediaPickerPresenter::finishClassic(media::ImagePickerInfo info) {
    setTouches(true);
    std::shared_ptr<PickerMedia> picked;
    if (*info.mediaType == media::typeImage) {
        if (info.originalImage) picked = PickerMedia::initWithImage(fitted(info.originalImage), std::nullopt);
    } else if (*info.mediaType == media::typeMovie) {
        if (info.mediaURL) {
            // The movie is opened where it lies. The record owns no copy, so its end deletes no
            // file.
            if (auto movie = media::VideoAsset::open(*info.mediaURL)) picked = PickerMedia::initWithVideo(movie.value(), std::nullopt);
        }
    } else {
        // A kind neither offered nor known still ends the pick, with nothing.
        deliver({});
        return;
    }
    endClassic(picked);
}

// The picked picture file is read while the picker stays, so that a file that cannot be read is
// said over it and the user picks again; a picture read ends the pick with it. However long the
// file takes, the window keeps drawing and answering: the picture is read off the main thread,
// with the same fitting the main job reads its pictures with, and published on the main queue.
// Giving the read up ends the pick with nothing, as the picker's "Cancel" does.
void MediaPickerPresenter::readPicture(const std::filesystem::path& file) {
    // The number tells reads apart. The first read is 1; giving it up sets `reading_` to 0 and the
    // next pick starts read 2, so when the result of read 1 arrives late it finds 0 or 2 and is
    // ignored.
    const unsigned read = reading_ = ++readsStarted_;
    const auto& progress = LoadingHud::sharedEXT();
    progress->showEXTWithText(readingText, true);
    // Comes after the indicator is shown, because showing it leaves it without a way out.
    progress->setWayOut("Cancel", [self = weak_from_this(), read] {
        auto presenter = self.lock();
        if (!presenter || presenter->reading_ != read) return;
        presenter->stopReading();
        if (auto picker = std::dynamic_pointer_cast<media::ImagePickerController>(presenter->picker()))
            presenter->didCancel(*picker);
    });
    const PictureReader& replaced = replacedPictureReader();
    // Copied on this thread, so the background job does not touch the shared setting.
    PictureReader reader = replaced ? replaced : PictureReader(img::loadFitting);
    // The job carries copies of the file, the side and the reader and does not use the presenter,
    // which may be gone or changed meanwhile.
    core::DispatchQueue::named("pellix.media.picked")
        .async([self = weak_from_this(), reader = std::move(reader), file, side = imageResizeSize, read] {
            auto loaded = reader(file, side);
            img::ImagePtr picture = loaded ? upOrientationImage(loaded.value()) : nullptr;
            core::DispatchQueue::main().async([self, picture = std::move(picture), read] {
                auto presenter = self.lock();
                // Compared on the main queue, where `reading_` is also changed, so it needs no
                // lock.
                if (!presenter || presenter->reading_ != read) return;  // given up
                presenter->stopReading();
                const auto picker = std::dynamic_pointer_cast<media::ImagePickerController>(presenter->picker());
                if (!picker) return;
                // The picker keeps its delegate here and nothing is delivered, so the user can
                // choose again within the same pick.
                if (!picture) return presenter->showUnreadableAlert(*picker);
                // A fresh answer with the picture already in it, passed straight to `endPick`. The
                // type must be set, or the pick would end empty.
                media::ImagePickerInfo info;
                info.mediaType = media::typeImage;
                info.originalImage = picture;
                presenter->endPick(*picker, info);
            });
        });
}

void MediaPickerPresenter::stopReading() {
    // Read numbers start at 1, so 0 matches no read and turns away both a late result and a late
    // "Cancel".
    reading_ = 0;
    LoadingHud::sharedEXT()->hideEXTWithAnimated(true);
}

// A pick that gave nothing is a file that could not be read: the alert says so.
void MediaPickerPresenter::endClassic(const std::shared_ptr<PickerMedia>& picked) const {
    if (!picked) {
        // The delegate is told first. The screen is looked up afterwards, so no alert is shown
        // when the delegate's answer was to let the screen go.
        deliver({});
        if (auto screen = presentingViewCtrl.lock()) showUnreadableAlert(*screen);
        return;
    }
    deliver({picked});
}

// Used over the open picker after a failed read and over the presenting screen after a dismissed
// pick.
void MediaPickerPresenter::showUnreadableAlert(ui::ViewController& screen) const {
    auto alert = std::make_shared<ui::AlertController>("The selected image could not be opened.",
                                                       "It may be damaged or use a file format that Pellix doesn\u2019t recognise.",
                                                       ui::AlertControllerStyle::alert);
    alert->overrideUserInterfaceStyle = ui::UserInterfaceStyle::dark;
    alert->addAction({"Ok", ui::AlertActionStyle::defaultStyle, nullptr});
    screen.present(alert, true);
}

void MediaPickerPresenter::didCancel(media::ImagePickerController& picker) {
    // Cleared first, so the picker reports nothing more while it goes; the empty list waits for
    // the dismissal to end.
    picker.delegate.reset();
    picker.dismiss(true, [self = weak_from_this()] {
        if (auto presenter = self.lock()) presenter->deliverEmptyLater();
    });
}

void MediaPickerPresenter::presentationControllerDidDismiss(media::PickerScreen&) { deliverEmptyLater(); }

void MediaPickerPresenter::didFinishPicking(media::PhotoPickerViewController& picker, std::vector<media::PickerResult> results) {
    setTouches(false);
    picker.delegate.reset();
    // `mutable` lets the stored results be moved on into `collect`.
    picker.dismiss(true, [self = weak_from_this(), results = std::move(results)]() mutable {
        if (auto presenter = self.lock()) presenter->collect(std::move(results));
    });
}

void MediaPickerPresenter::collect(std::vector<media::PickerResult> results) {
    if (auto d = delegate.lock()) d->startProcessingMedia();
    auto collection = std::make_shared<Collection>();
    collection->presenter = weak_from_this();
    // The full count is set before any request. Counting up inside the loop would let a first item
    // that answers at once go from 1 to 0 and deliver the list before the second was asked for.
    collection->outstanding = results.size();
    if (results.empty()) {
        collection->complete();
        return;
    }
    for (const auto& result : results) {
        if (shouldFetchPhotoLibraryAsset)
            collectAsset(result, collection);
        else
            collectFiles(result, collection);
    }
}

// Each path finishes the item exactly once. An item without an identifier, a known asset or a
// supported kind just shortens the list; the others are still delivered.
void MediaPickerPresenter::collectAsset(const media::PickerResult& result, const std::shared_ptr<Collection>& collection) const {
    const auto asset = result.assetIdentifier ? media::PhotoLibrary::fetchAsset(*result.assetIdentifier) : std::nullopt;
    if (!asset) {
        collection->finishItem();
        return;
    }
    const auto identifier = asset->localIdentifier;
    if (asset->mediaType == media::MediaType::image) {
        // The callback owns the collection and not the presenter, so late answers have somewhere
        // to go even after the presenter is gone.
        media::ImageManager::shared().requestImage(*asset, imageResizeSize, [collection, identifier](auto picture) {
            if (picture) collection->append(PickerMedia::initWithImage(picture.value(), identifier));
            collection->finishItem();
        });
    } else if (asset->mediaType == media::MediaType::video) {
        media::ImageManager::shared().requestVideo(*asset, [collection, identifier](auto movie) {
            if (movie) collection->append(PickerMedia::initWithVideo(movie.value(), identifier));
            collection->finishItem();
        });
    } else {
        collection->finishItem();
    }
}

void MediaPickerPresenter::collectFiles(const media::PickerResult& result, const std::shared_ptr<Collection>& collection) const {
    if (!result.itemProvider) {
        collection->finishItem();
        return;
    }
    // Both representations are asked for; the item finishes when both have answered.
    struct Pending {
        // Atomic because the two answers may come on different queues. For an item with just a
        // picture, the picture's answer takes it from 2 to 1 and the empty movie answer from 1 to
        // 0, which finishes the item.
        std::atomic<int> answers{2};
    };
    auto pending = std::make_shared<Pending>();
    auto answered = [collection, pending] {
        if (--pending->answers == 0) collection->finishItem();
    };
    const auto identifier = result.assetIdentifier;
    // Copied into a local so that the callbacks below do not name a member: `[=]` would then
    // capture a bare `this` that may be gone when they run.
    const double side = imageResizeSize;
    result.itemProvider->loadFileRepresentationForTypeIdentifier(media::typeImage, [=](auto file) {
        if (file) {
            // An item that offers both kinds adds two records, so the list can be longer than the
            // number of picks.
            if (auto picture = img::loadFitting(file.value(), side))
                collection->append(PickerMedia::initWithImage(upOrientationImage(picture.value()), identifier));
        }
        answered();
    });
    result.itemProvider->loadFileRepresentationForTypeIdentifier(media::typeMovie, [=](auto file) {
        if (file) {
            // A movie that cannot be copied or opened gives null and is left out, so the list
            // holds no null records from here.
            if (auto movie = PickerMedia::initWithVideoUrl(file.value(), identifier)) collection->append(movie);
        }
        answered();
    });
}

}  // namespace pellix
