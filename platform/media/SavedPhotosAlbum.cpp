/*
 * Saving a picture takes two hops: the permission is read on the caller's thread, the write runs
 * on a global queue, and the outcome is posted to the main queue. Review requests are logged and
 * tallied in a process-wide counter.
 */
#include "platform/media/SavedPhotosAlbum.hpp"

#include <atomic>

#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/media/Authorization.hpp"
#include "platform/media/PhotoLibrary.hpp"

namespace pellix::media {

void SavedPhotosAlbum::writeImage(img::ImagePtr image, Completion completion) {
    const auto status = MediaAuthorization::status(MediaService::photoLibrary);
    if (status == AuthorizationStatus::denied || status == AuthorizationStatus::restricted) {
        // Even a refusal is posted, so the completion runs on the main queue whichever thread
        // called.
        core::DispatchQueue::main().async([completion = std::move(completion)] {
            const SavedPhotoError error{SavedPhotoFailure::permissionDenied, "the photo library may not be written"};
            if (completion) completion(nullptr, &error);
        });
        return;
    }
    core::DispatchQueue::global().async([image = std::move(image), completion = std::move(completion)]() mutable {
        // A null picture never reaches the library; it becomes an error here and is reported as
        // writeFailed.
        auto written = image ? PhotoLibrary::save(*image, albumName)
                             : core::Result<std::filesystem::path>(core::Error{"there is no picture to save"});
        core::DispatchQueue::main().async([written = std::move(written), completion = std::move(completion)] {
            if (!completion) return;
            // The path lives in this block, so a completion that needs it later must copy it.
            if (written) return completion(&written.value(), nullptr);
            const SavedPhotoError error{SavedPhotoFailure::writeFailed, written.error()};
            completion(nullptr, &error);
        });
    });
}

namespace {
std::atomic<int> reviewRequests{0};
}

void ReviewRequest::requestReview() {
    ++reviewRequests;
    core::log("Pellix: a store review would be requested here (no store on this desktop)");
}

int ReviewRequest::requestsMade() { return reviewRequests.load(); }

}  // namespace pellix::media
