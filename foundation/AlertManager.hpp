#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/SaveSuccessView.hpp"
#include "platform/image/Image.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix {

// The export's alerts and the save-success overlay.
struct AlertManager {
    static std::shared_ptr<ui::AlertController> showNotEnoughStorageAlert(const std::shared_ptr<ui::ViewController>& on);
    static std::shared_ptr<ui::AlertController> showPermissionDeniedAlert(const std::shared_ptr<ui::ViewController>& on);
    // The overlay in the middle of the screen (in the container's coordinates): fades in over 0.2 s
    // with its check mark running, stays a second, fades out over 0.2 s and goes; the container
    // takes no touches meanwhile and takes them again on every ending, before the completion.
    // Given the saved file, the overlay is wider and taller, says where the file went (the home
    // folder written as "~") and stays long enough to be read.
    static std::shared_ptr<SaveSuccessView> showSaveSuccess(const std::shared_ptr<ui::View>& on,
                                                            std::function<void()> completion = {},
                                                            bool showsModifyText = false,
                                                            const std::optional<std::filesystem::path>& savedFile = {});
    // A file's path as the user reads it: under the home folder it starts with "~".
    static std::string placeText(const std::filesystem::path& file);
    // The 45 frames "100" to "144", each named on the console.
    static std::vector<img::ImagePtr> saveSuccessAnimationImages();
};

}  // namespace pellix
