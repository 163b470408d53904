#include "app/EditorWindow.hpp"

#include "app/EditorRouteInfo.hpp"
#include "app/MakeupEditingViewController.hpp"
#include "platform/image/PictureFitting.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Window.hpp"

namespace pellix {

core::Result<img::ImagePtr> EditorWindow::loadPhoto(const std::filesystem::path& file) {
    return img::loadFitting(file, img::kPickedPictureLongestSide);
}

core::Result<std::shared_ptr<MakeupEditingViewController>> EditorWindow::open(ui::Window& window,
                                                                             const img::ImagePtr& photo) {
    auto navigation = std::make_shared<ui::NavigationController>();
    window.setRootViewController(navigation);
    EditorRouteInfo route;
    route.media = photo;
    route.source = "command line";
    return EditorRouter::routingViewController(*navigation, route);
}

}  // namespace pellix
