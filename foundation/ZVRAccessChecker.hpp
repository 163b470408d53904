#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AlertController.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix {

// The photo-library and camera permission checks and the alerts that send the user to the app's
// settings page.
struct ZVRAccessChecker {
    // granted, refused before.
    using Completion = std::function<void(bool granted, bool refusedBefore)>;

    // Authorised: (true, false) at once; denied or restricted: (false, true) at once; not yet
    // determined: asks, then answers (authorised, false) on the main queue. Access to some photos
    // only counts as granted: the picker shows what the user let it see.
    static void checkPhotoAccessStatusWithCompletion(Completion completion);
    // The same for the camera; a missing completion is allowed. The answer to a question comes on
    // the main queue, as the callers show alerts with it.
    static void checkCameraAccessStatusWithCompletion(Completion completion);

    // "Permission Denied!" for the photo library, shown from a task on the main queue.
    static std::shared_ptr<ui::AlertController> showPhotoAccessSettingAlert(const std::shared_ptr<ui::ViewController>& controller);
    // "Permission Denied!" for the camera, shown at once.
    static std::shared_ptr<ui::AlertController> showCameraPermissionAlert(const std::shared_ptr<ui::ViewController>& controller);
    // A storage alert with "Done" and "Settings", shown from a task on the main queue on the given
    // screen or, without one, on the visible screen.
    static std::shared_ptr<ui::AlertController> showNotEnoughStorageSettingAlert(
        const std::string& title, const std::string& message, const std::shared_ptr<ui::ViewController>& controller = nullptr);

    // Opens the app's settings page when the settings address can be opened.
    static void openSettings();
};

}  // namespace pellix
