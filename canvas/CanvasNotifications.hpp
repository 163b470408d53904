#pragma once

namespace pellix {

// Posted by the canvas container while the compare button is held ("ShowPreviewNotification",
// "shouldHide" false) and when it is let go ("HidePreviewNotification", "shouldHide" true).
inline constexpr const char* kShowPreviewNotification = "ShowPreviewNotification";
inline constexpr const char* kHidePreviewNotification = "HidePreviewNotification";
inline constexpr const char* kPreviewShouldHideKey = "shouldHide";
// Posted by the canvas container and the accessories layer with "isSelected": whether the tool
// slider should show while an accessory is (or is not) selected.
inline constexpr const char* kSliderHideNotification = "SliderHide";
inline constexpr const char* kAccessoriesIsSelectedKey = "isSelected";

}  // namespace pellix
