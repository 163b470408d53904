#pragma once
#include <string>

#include "platform/core/Geometry.hpp"
#include "platform/ui/EdgeInsets.hpp"

namespace pellix::ui {

enum class UserInterfaceIdiom { unspecified = -1, phone = 0, pad = 1 };

// The device a host stands in for: its screen in points, pixels per point, the insets of the
// screen's unsafe edges and the kind of device.
struct DeviceProfile {
    std::string name;
    core::Size2D screenSize;
    double scale = 1;
    EdgeInsets safeAreaInsets;
    UserInterfaceIdiom idiom = UserInterfaceIdiom::phone;

    // A phone with a notch and a home indicator.
    static DeviceProfile phone() { return {"phone", {390, 844}, 3, {47, 0, 34, 0}, UserInterfaceIdiom::phone}; }
    // A phone with a home button: no notch, a 20-point status bar.
    static DeviceProfile classicPhone() { return {"classic phone", {375, 667}, 2, {20, 0, 0, 0}, UserInterfaceIdiom::phone}; }
    // A tablet.
    static DeviceProfile pad() { return {"pad", {820, 1180}, 2, {24, 0, 20, 0}, UserInterfaceIdiom::pad}; }
};

}  // namespace pellix::ui
