/*
 * Runs a save as a chain of callbacks: saveImage checks the free space and starts the write,
 * saveCompleted takes the answer, and on success a closure handed to the overlay ends the chain.
 * The steps share parentVC, held weakly, so a screen that closed meanwhile gets no alert. Closures
 * that run later also carry a weak pointer to lifetime_ and stop once it has expired, because
 * their `this` is then gone.
 */
#include "app/ExportManager.hpp"

#include "foundation/AlertManager.hpp"
#include "foundation/SpaceChecker.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix {

void ExportManager::saveImage(const img::ImagePtr& image, const std::shared_ptr<ui::ViewController>& on, core::Rect2D) {
    parentVC = on;
    if (!SpaceChecker::spaceAvailableToSavePhoto()) {
        core::DispatchQueue::main().async([this, alive = std::weak_ptr<int>(lifetime_)] {
            if (alive.expired()) return;
            if (const auto parent = parentVC.lock()) AlertManager::showNotEnoughStorageAlert(parent);
            enableParentView();
        });
        return;
    }
    // Set only past the space check, so a refused save leaves the previous picture here.
    editedImage = image;
    media::SavedPhotosAlbum::writeImage(image, [this, alive = std::weak_ptr<int>(lifetime_)](
                                                   const std::filesystem::path* written, const media::SavedPhotoError* error) {
        if (!alive.expired()) saveCompleted(written, error);
    });
}

void ExportManager::saveCompleted(const std::filesystem::path* written, const media::SavedPhotoError* error) {
    const auto parent = parentVC.lock();
    if (error) {
        core::log(core::LogLevel::warning, "Pellix could not save the picture: " + error->reason);
        if (parent && error->kind == media::SavedPhotoFailure::permissionDenied) {
            AlertManager::showPermissionDeniedAlert(parent);
        } else if (parent) {
            // A full or read-only disk is no missing permission: say what went wrong.
            auto alert = std::make_shared<ui::AlertController>("Could Not Save", error->reason, ui::AlertControllerStyle::alert);
            alert->addAction({"OK", ui::AlertActionStyle::defaultStyle, {}});
            parent->present(alert, true);
        }
        enableParentView();
        return;
    }
    // An answer without an error must bring a path, since it is dereferenced here. A failed save
    // leaves the earlier path in place.
    lastSavedFile = *written;
    core::log(core::LogLevel::info, "Pellix saved the picture to " + written->string());
    core::DispatchQueue::main().async([this, alive = std::weak_ptr<int>(lifetime_)] {
        if (alive.expired()) return;
        // Tests the lifetime again, since the overlay may call it after this block has ended.
        const auto finish = [this, alive] {
            if (alive.expired()) return;
            if (const auto delegate = exportManagerDelegate.lock()) delegate->exportDidFinish();
            appStoreReview.checkReviewOption();
            enableParentView();
        };
        const auto parent = parentVC.lock();
        // Without a screen there is no overlay to wait for, so the delegate and the review check
        // get their turn at once.
        if (!parent) return finish();
        AlertManager::showSaveSuccess(parent->viewPtr(), finish, false, lastSavedFile);
    });
}

void ExportManager::enableParentView() {
    if (const auto parent = parentVC.lock(); parent && parent->isViewLoaded()) parent->view().setUserInteractionEnabled(true);
}

}  // namespace pellix
