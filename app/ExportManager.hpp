#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/AppStoreReview.hpp"
#include "platform/core/Geometry.hpp"
#include "platform/image/Image.hpp"
#include "platform/media/SavedPhotosAlbum.hpp"

namespace pellix {

namespace ui {
class ViewController;
}

class ExportManagerDelegate {
public:
    virtual ~ExportManagerDelegate() = default;
    // After a successful save, once the success overlay is gone.
    virtual void exportDidFinish() = 0;
};

// Saves the edited picture to the photo library's saved photos for the editing screen: the
// free-space rule, the write, then the storage alert, an error alert or the success overlay. The
// screen stops taking touches before it asks; every outcome lets its view take them again, so the
// editor is never left locked. After a success it tells its delegate and runs the review check.
class ExportManager {
public:
    ExportManager() = default;

    img::ImagePtr editedImage;
    AppStoreReview appStoreReview;
    std::weak_ptr<ExportManagerDelegate> exportManagerDelegate;
    std::weak_ptr<ui::ViewController> parentVC;
    // Where the last successful save wrote the picture.
    std::optional<std::filesystem::path> lastSavedFile;

    // The frame of the picture on screen is accepted for the editor's call and not used.
    void saveImage(const img::ImagePtr& image, const std::shared_ptr<ui::ViewController>& on, core::Rect2D frame = {});
    // The write's answer, on the main thread.
    void saveCompleted(const std::filesystem::path* written, const media::SavedPhotoError* error);

private:
    void enableParentView();
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);  // the write's answer checks it
};

}  // namespace pellix
