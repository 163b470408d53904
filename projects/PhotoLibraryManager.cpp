/*
 * Passes a picture to the album saver and turns its success flag and optional message into one
 * optional error.
 */
#include "projects/PhotoLibraryManager.hpp"

namespace pellix {

media::PHAssetLibrarySave& PhotoLibraryManager::albumSaver() {
    if (!saver_) saver_ = std::make_unique<media::PHAssetLibrarySave>();
    return *saver_;
}

void PhotoLibraryManager::saveContentToPhotoLibrary(img::ImagePtr image, Completion completion) {
    albumSaver().saveToAlbum(albumName, std::move(image),
                             [completion = std::move(completion)](bool success, const std::optional<std::string>& error) {
                                 if (!completion) return;
                                 // An empty optional means success, so a failure without a message
                                 // gets a stock text.
                                 completion(success ? std::nullopt
                                                    : std::optional<std::string>(error.value_or("the picture was not saved")));
                             });
}

}  // namespace pellix
