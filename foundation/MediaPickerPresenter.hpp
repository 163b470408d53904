#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/PickerMedia.hpp"
#include "platform/media/PickerScreens.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix {

// Who receives what the user picked.
class MediaPickerDelegate {
public:
    virtual ~MediaPickerDelegate() = default;
    // A pick was made and its processing begins.
    virtual void startProcessingMedia() {}
    // Ends every pick, exactly once, with the picked items in the order they finished (possibly none).
    virtual void didFinishPickingWithMedia(std::vector<std::shared_ptr<PickerMedia>> media) = 0;
};

// The given screen, or the one the key window shows on top: its root screen, then the screens
// presented over it followed to the end; none without a key window.
ui::ViewController* topMostViewController(ui::ViewController* given);

// Presents the photo picker or the camera over a screen and turns what the user picked into
// `PickerMedia` records for its delegate: pictures fitted into `imageResizeSize` and upright,
// movies as movie assets. A selection limit of exactly 1 uses the classic picker, any other the
// multiple-choice one. Every ending (a pick, an empty pick, a cancel, a swipe away) gives the
// delegate one list; the presenting screen takes no touches while a pick is processed. Main
// thread, except the collection of multiple-choice results, which arrive on background queues,
// and the reading of a picture file picked in the classic picker, on a queue of its own: the
// progress indicator stands over the picker meanwhile, and its "Cancel" (or Escape) ends the
// pick with nothing; a file that cannot be read is said over the picker, which stays open.
class MediaPickerPresenter : public std::enable_shared_from_this<MediaPickerPresenter>,
                             public media::ImagePickerControllerDelegate,
                             public media::PhotoPickerDelegate,
                             public media::PresentationDismissDelegate {
public:
    // The first presenter of the process clears the picked-video folder.
    static std::shared_ptr<MediaPickerPresenter> create();

    std::weak_ptr<MediaPickerDelegate> delegate;
    int selectionLimit = 1;
    PickerMediaType mediaFilter = PickerMediaType::both;
    double imageResizeSize = 2048;
    bool shouldFetchPhotoLibraryAsset = false;
    std::weak_ptr<ui::ViewController> presentingViewCtrl;

    // How a picked picture file is read, fitted into a longest side, off the main thread:
    // `img::loadFitting` unless replaced (a test holds a read back with another); null restores it.
    using PictureReader = std::function<core::Result<img::ImagePtr>(const std::filesystem::path&, double longestSide)>;
    static void setPictureReader(PictureReader reader);

    // Nothing is presented when no screen is given and none is shown.
    void presentPickerOn(const std::shared_ptr<ui::ViewController>& controller = nullptr);
    // The caller checks beforehand that there is a camera and the permission.
    void presentCameraOn(const std::shared_ptr<ui::ViewController>& controller, media::CameraCaptureMode mode);
    // The picker on screen, while one is.
    std::shared_ptr<media::PickerScreen> picker() const { return picker_.lock(); }

    void didFinishPickingMediaWithInfo(media::ImagePickerController& picker, const media::ImagePickerInfo& info) override;
    void didCancel(media::ImagePickerController& picker) override;
    void didFinishPicking(media::PhotoPickerViewController& picker, std::vector<media::PickerResult> results) override;
    void presentationControllerDidDismiss(media::PickerScreen& screen) override;

private:
    MediaPickerPresenter() = default;
    struct Collection;
    void show(const std::shared_ptr<media::PickerScreen>& picker, const std::shared_ptr<ui::ViewController>& on);
    void setTouches(bool enabled) const;
    void deliver(std::vector<std::shared_ptr<PickerMedia>> media) const;
    void deliverEmptyLater();
    // The classic picker dismissed with what it gave, which is then handed over.
    void endPick(media::ImagePickerController& picker, const media::ImagePickerInfo& info);
    void finishClassic(media::ImagePickerInfo info);
    void readPicture(const std::filesystem::path& file);
    void stopReading();
    void endClassic(const std::shared_ptr<PickerMedia>& picked) const;
    void collect(std::vector<media::PickerResult> results);
    void collectAsset(const media::PickerResult& result, const std::shared_ptr<Collection>& collection) const;
    void collectFiles(const media::PickerResult& result, const std::shared_ptr<Collection>& collection) const;
    img::ImagePtr fitted(const img::ImagePtr& picture) const;
    void showUnreadableAlert(ui::ViewController& screen) const;

    std::weak_ptr<media::PickerScreen> picker_;
    // The picture file read whose picture ends the pick (0: none); a read given up ends nothing.
    unsigned reading_ = 0;
    unsigned readsStarted_ = 0;
};

}  // namespace pellix
