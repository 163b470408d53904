/*
 * Makes the tutorial list from its storyboard, gives it the tool's name from the record and
 * presents it over the caller's screen.
 */
#include "app/VQTutorialRouter.hpp"

#include "app/VQTutorialViewController.hpp"
#include "foundation/AppStoryboard.hpp"
#include "foundation/DeviceWrapper.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {

void VQTutorialRouter::routingViewController(ui::ViewController& from, const support::ZVObjectPtr& info) {
    auto found = AppStoryboard::screen(VQTutorialViewController::storyboardName, DeviceWrapper::isIpad()
                                                                                     ? VQTutorialViewController::padIdentifier
                                                                                     : VQTutorialViewController::identifier);
    if (!found) return alertMissingScreen(from, found.error());
    auto screen = std::dynamic_pointer_cast<VQTutorialViewController>(*found);
    // A storyboard that cannot be opened is told to the user; one that makes another class is
    // fatal.
    if (!screen) core::fatal("The tutorial storyboard does not make the tutorial list");
    // Set before the presentation, because the screen reads `type` just once, in viewDidLoad.
    screen->type = routeText(info.get(), RouteKey::tutorial);
    screen->modalPresentationStyle = ui::ModalPresentationStyle::overCurrentContext;
    from.present(screen, true);
}

}  // namespace pellix
