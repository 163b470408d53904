#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "platform/image/Image.hpp"

namespace pellix::media {

// Why a picture did not reach the saved photos.
enum class SavedPhotoFailure { permissionDenied, writeFailed };

struct SavedPhotoError {
    SavedPhotoFailure kind = SavedPhotoFailure::writeFailed;
    std::string reason;
};

// The saved-photos album of the photo library (the album "Saved"): a write that answers on the
// main queue with the file written or why not. A photo library the settings deny is refused
// without writing.
class SavedPhotosAlbum {
public:
    static constexpr const char* albumName = "Saved";
    using Completion = std::function<void(const std::filesystem::path* written, const SavedPhotoError* error)>;

    // Writes on a background queue; the completion runs on the main queue.
    static void writeImage(img::ImagePtr image, Completion completion);
};

// The platform's in-app review request: the desktop has no store, so it is said on the console
// and counted.
class ReviewRequest {
public:
    static void requestReview();
    static int requestsMade();
};

}  // namespace pellix::media
