/*
 * Turns a hit on the container itself into no hit, while hits on its subviews pass unchanged.
 */
#include "effects/LightFXContainer.hpp"

#include "platform/core/Console.hpp"

namespace pellix {

ui::View* LightFXContainer::hitTest(core::Point2D point, const ui::TouchEvent* event) {
    ui::View* hit = ui::View::hitTest(point, event);
    if (hit != this) return hit;
    core::log("Below Hit");
    return nullptr;
}

}  // namespace pellix
