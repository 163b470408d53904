#pragma once

namespace pellix::core {

// Application life-cycle notifications the host posts on the default centre, on the main thread.
inline constexpr const char* applicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* applicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";

}  // namespace pellix::core
