#pragma once
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/core/Result.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

namespace ui {
class Window;
class View;
class NavigationController;
}
class MakeupEditingViewController;

// The editor alone in a window, as `pellix edit PHOTO` shows it until the home screen and the
// picker exist: the photo goes through the same route record the picker route fills.
struct EditorWindow {
    // The photo as the picker takes one: fitted into 2048 pixels on its longer side; a clear
    // message for a file that is missing, not a picture, truncated or too large.
    static core::Result<img::ImagePtr> loadPhoto(const std::filesystem::path& file);

    // What the window shows while the faces are found: a navigation controller in the window with
    // the photo where the editing screen's canvas will show it, under the progress indicator when
    // `withProgress` (and the window shows a screen to put it on).
    struct Waiting {
        std::shared_ptr<ui::NavigationController> navigation;
        std::shared_ptr<ui::View> photo;
        bool progressShown = false;
    };
    static Waiting showPhoto(ui::Window& window, const img::ImagePtr& photo, bool withProgress);

    // A navigation controller in the window with the editor pushed on the photo, in a new project;
    // the storyboards the editor reaches are registered first.
    // Finding the faces takes seconds: with `showNow` (which draws the window at once) the window
    // shows the photo under the progress indicator meanwhile instead of staying blank.
    static core::Result<std::shared_ptr<MakeupEditingViewController>> open(ui::Window& window, const img::ImagePtr& photo,
                                                                         const std::function<void()>& showNow = {});
};

}  // namespace pellix
