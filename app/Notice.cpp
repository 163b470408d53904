/*
 * Builds a new alert on each call; its one button has a null handler, so the caller is not told
 * when the user taps it.
 */
#include "app/Notice.hpp"

#include <memory>

#include "platform/ui/AlertController.hpp"

namespace pellix {

void presentNotice(ui::ViewController& screen, const std::string& title, const std::string& message) {
    auto alert = std::make_shared<ui::AlertController>(title, message, ui::AlertControllerStyle::alert);
    alert->addAction({"OK", ui::AlertActionStyle::defaultStyle, nullptr});
    alert->modalPresentationStyle = ui::ModalPresentationStyle::overCurrentContext;
    screen.present(alert, true);
}

}  // namespace pellix
