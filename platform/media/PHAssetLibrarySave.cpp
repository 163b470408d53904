/*
 * Saves a picture to an album as a task on a named queue and passes the outcome on to the main
 * queue.
 */
#include "platform/media/PHAssetLibrarySave.hpp"

#include "platform/core/DispatchQueue.hpp"
#include "platform/media/PhotoLibrary.hpp"

namespace pellix::media {

void PHAssetLibrarySave::saveToAlbum(const std::string& albumName, img::ImagePtr image, Completion completion) {
    core::DispatchQueue::named("pellix.photo-library").async([albumName, image = std::move(image), completion] {
        std::optional<std::string> error;
        if (!image) {
            error = "no picture to save";
        } else if (auto saved = PhotoLibrary::save(*image, albumName); !saved) {
            error = saved.error();
        }
        // The error is captured by value, since this task's locals may be gone when the main queue
        // runs the answer.
        if (completion) core::DispatchQueue::main().async([completion, error] { completion(!error, error); });
    });
}

}  // namespace pellix::media
