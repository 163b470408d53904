/*
 * Answers screen and device questions from one process-wide profile, except the scale, which is
 * read from the picture layer; applyProfile therefore writes the scale in both places.
 */
#include "platform/ui/Screen.hpp"

#include <sys/utsname.h>

#include "platform/image/DrawContext.hpp"

namespace pellix::ui {

const Screen& Screen::main() {
    static const Screen screen;
    return screen;
}

core::Rect2D Screen::bounds() const { return {{0, 0}, Device::current().profile().screenSize}; }

double Screen::scale() const { return img::screenScale(); }

Device& Device::current() {
    static Device device;
    return device;
}

Device::Device() : profile_(DeviceProfile::phone()) {
    // Pictures drawn at the screen's scale and the views agree on one scale.
    profile_.scale = img::screenScale();
}

void Device::applyProfile(const DeviceProfile& profile) {
    profile_ = profile;
    img::setScreenScale(profile.scale);
}

std::string Device::machine() const {
    utsname name{};
    // A failed query yields an empty string, which callers must expect.
    if (uname(&name) != 0) return {};
    return name.machine;
}

}  // namespace pellix::ui
