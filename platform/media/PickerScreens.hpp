#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/image/Image.hpp"
#include "platform/media/FolderRow.hpp"
#include "platform/media/ImageManager.hpp"
#include "platform/media/PhotoLibrary.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CollectionView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix::ui {
class Timer;
}

namespace pellix::media {

class PickerScreen;

// Told when the user swipes a presented picker away (not when it is dismissed in code).
class PresentationDismissDelegate {
public:
    virtual ~PresentationDismissDelegate() = default;
    virtual void presentationControllerDidDismiss(PickerScreen& screen) = 0;
};

// What the picker screens share: a bar at the top with a title, "Cancel" on the left and an
// optional button on the right; dragging the bar down dismisses the screen. Beneath it, the
// folder listed, which the user may type another over, then the folder's assets in a grid of
// square thumbnails (four across, newest at the bottom), a file that cannot be read marked as such
// in its cell, or a message when there are none or the library cannot be read.
class PickerScreen : public ui::ViewController {
public:
    // What the cell of a file that cannot be read says in place of its thumbnail.
    static constexpr const char* unreadableMark = "Cannot be read";

    PickerScreen();
    ~PickerScreen() override;

    std::weak_ptr<PresentationDismissDelegate> presentationDelegate;
    // What a swipe down on the bar does.
    void dismissBySwipe();
    // What the "Cancel" button does.
    virtual void cancel() = 0;

    const std::vector<MediaAsset>& assets() const { return assets_; }
    // The message shown instead of the grid, empty when the grid shows.
    std::string message() const;
    ui::CollectionView* grid() const { return grid_.get(); }
    ui::Button& cancelButton() const { return *cancelButton_; }
    // None where the picker lists no folder (the camera).
    FolderRow* folderRow() const { return folderRow_.get(); }

    // Lists the folder the user typed from now on (see `PhotoLibrary::typedFolder`); a path that is
    // no readable folder keeps the listing and says why beneath the path.
    void openFolder(const std::string& typed);

    void loadView() override;
    void viewDidLayoutSubviews() override;
    // Escape cancels as "Cancel" does.
    bool performKeyCommand(ui::KeyCommand command) override;

protected:
    // The kinds listed; the grid is filled on first load.
    virtual MediaFilter filter() const = 0;
    virtual void didTapAsset(std::size_t index) = 0;
    virtual void decorate(ui::CollectionViewCell& cell, std::size_t index) const {}
    virtual bool listsFolder() const { return true; }
    // After another folder's assets replaced the listing.
    virtual void listingDidChange() {}
    void setTitleText(const std::string& title);
    void setDoneButton(const std::string& title, std::function<void()> action);
    ui::Button* doneButton() const { return doneButton_.get(); }
    void refreshCells();
    void showMessage(const std::string& text);

private:
    class Grid;
    void loadAssets();
    void list(std::vector<MediaAsset> assets);

    std::vector<MediaAsset> assets_;
    std::shared_ptr<Grid> source_;
    std::shared_ptr<ui::CollectionView> grid_;
    std::shared_ptr<ui::View> bar_;
    std::shared_ptr<FolderRow> folderRow_;
    std::shared_ptr<ui::Label> title_, message_;
    std::shared_ptr<ui::Button> cancelButton_, doneButton_;
    std::function<void()> doneAction_;
    std::string titleText_;
};

enum class SourceType { photoLibrary = 0, camera = 1 };
enum class CameraCaptureMode { photo = 0, video = 1 };
enum class VideoQuality { high = 0, medium = 1, low = 2 };

// What the classic picker hands back: the kind ("public.image" or "public.movie") and where the
// file is (pictures: imageURL; movies: mediaURL); a photo taken with the camera comes as a picture.
struct ImagePickerInfo {
    std::optional<std::string> mediaType;
    img::ImagePtr originalImage;
    std::optional<std::filesystem::path> imageURL;
    std::optional<std::filesystem::path> mediaURL;
};

class ImagePickerController;

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void didFinishPickingMediaWithInfo(ImagePickerController& picker, const ImagePickerInfo& info) = 0;
    virtual void didCancel(ImagePickerController& picker) = 0;
};

// The classic single-choice picker: a tap on a thumbnail picks it at once. With the camera as
// source it shows what the camera sees and a shutter button, or, when the machine has no camera,
// says so above its "Cancel" button.
class ImagePickerController : public PickerScreen {
public:
    ImagePickerController();
    ~ImagePickerController() override;

    SourceType sourceType = SourceType::photoLibrary;
    // The type identifiers offered, in order.
    std::vector<std::string> mediaTypes{typeImage};
    double videoMaximumDuration = 600;
    bool allowsEditing = false;
    CameraCaptureMode cameraCaptureMode = CameraCaptureMode::photo;
    VideoQuality videoQuality = VideoQuality::medium;
    std::weak_ptr<ImagePickerControllerDelegate> delegate;

    // A camera exists when a video device opens.
    static bool isSourceTypeAvailable(SourceType source);

    void pickAsset(std::size_t index);
    // With a camera: takes the picture it shows.
    void takePicture();
    void cancel() override;
    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    MediaFilter filter() const override;
    void didTapAsset(std::size_t index) override { pickAsset(index); }
    bool listsFolder() const override { return sourceType != SourceType::camera; }

private:
    struct Camera;
    std::unique_ptr<Camera> camera_;
};

// How the multiple-choice picker is set up.
struct PhotoPickerConfiguration {
    MediaFilter filter = MediaFilter::any;
    int selectionLimit = 1;  // 0: no limit
};

class PhotoPickerViewController;

class PhotoPickerDelegate {
public:
    virtual ~PhotoPickerDelegate() = default;
    // Once, with the chosen items in the order chosen; empty when cancelled.
    virtual void didFinishPicking(PhotoPickerViewController& picker, std::vector<PickerResult> results) = 0;
};

// The multiple-choice picker: taps choose and unchoose thumbnails (each numbered by its turn) up
// to the selection limit; "Add" hands the chosen items over, "Cancel" hands over none.
class PhotoPickerViewController : public PickerScreen {
public:
    explicit PhotoPickerViewController(PhotoPickerConfiguration configuration);

    const PhotoPickerConfiguration& configuration() const { return configuration_; }
    std::weak_ptr<PhotoPickerDelegate> delegate;

    void toggleAsset(std::size_t index);
    const std::vector<std::size_t>& selection() const { return selection_; }
    void add();
    void cancel() override;
    void loadView() override;

protected:
    MediaFilter filter() const override { return configuration_.filter; }
    void didTapAsset(std::size_t index) override { toggleAsset(index); }
    void decorate(ui::CollectionViewCell& cell, std::size_t index) const override;
    void listingDidChange() override;

private:
    void finish(std::vector<PickerResult> results);

    PhotoPickerConfiguration configuration_;
    std::vector<std::size_t> selection_;
    bool finished_ = false;
};

}  // namespace pellix::media
