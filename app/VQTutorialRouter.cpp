#include "app/VQTutorialRouter.hpp"

#include "app/VQTutorialViewController.hpp"
#include "foundation/AppStoryboard.hpp"
#include "foundation/DeviceWrapper.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {

void VQTutorialRouter::routingViewController(ui::ViewController& from, const support::ZVObjectPtr& info) {
    const auto& storyboard = AppStoryboard::load(VQTutorialViewController::storyboardName);
    auto screen = std::dynamic_pointer_cast<VQTutorialViewController>(storyboard.viewControllerByStoryboardID(
        DeviceWrapper::isIpad() ? VQTutorialViewController::padIdentifier : VQTutorialViewController::identifier));
    if (!screen) core::fatal("The tutorial storyboard does not make the tutorial list");
    screen->type = routeText(info.get(), RouteKey::tutorial);
    screen->modalPresentationStyle = ui::ModalPresentationStyle::overCurrentContext;
    from.present(screen, true);
}

}  // namespace pellix
