#pragma once

namespace pellix {

// Device questions for older code. The insets are fixed values, not read from a window.
struct DeviceWrapper {
    static bool isIphoneX();
    static bool isIpad();
    static double getSafeAreaInsetTop() { return 44; }
    static double getSafeAreaInsetBottom() { return 34; }
};

}  // namespace pellix
