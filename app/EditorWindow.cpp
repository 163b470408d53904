#include "app/EditorWindow.hpp"

#include "app/EditorRouteInfo.hpp"
#include "app/MakeupEditingViewController.hpp"
#include "foundation/LoadingHud.hpp"
#include "platform/image/PictureFitting.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Window.hpp"

namespace pellix {

core::Result<img::ImagePtr> EditorWindow::loadPhoto(const std::filesystem::path& file) {
    return img::loadFitting(file, img::kPickedPictureLongestSide);
}

core::Result<std::shared_ptr<MakeupEditingViewController>> EditorWindow::open(ui::Window& window,
                                                                             const img::ImagePtr& photo,
                                                                             const std::function<void()>& showNow) {
    auto navigation = std::make_shared<ui::NavigationController>();
    window.setRootViewController(navigation);
    navigation->view().setBackgroundColor(ui::Color::white());  // the editing screen's, until it comes
    const auto& progress = LoadingHud::sharedEXT();
    const bool shown = showNow && progress->showEXTWithText(MakeupEditingViewController::processingText, false);
    if (shown) showNow();
    EditorRouteInfo route;
    route.media = photo;
    route.source = "command line";
    auto opened = EditorRouter::routingViewController(*navigation, route);
    if (shown) progress->hideEXTWithAnimated(true);
    return opened;
}

}  // namespace pellix
