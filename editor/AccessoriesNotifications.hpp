#pragma once
#include <optional>

#include "canvas/CanvasNotifications.hpp"
#include "platform/core/NotificationCenter.hpp"

namespace pellix {

// Posted by the accessories layer whenever its current accessory is set, with "isSelected".
inline constexpr const char* kAccessoriesSelectionChangeNotification = "AccessoriesSelectionChangeNotification";

// The "isSelected" of either notification as a flag (any non-zero number is true); none when the
// entry is missing or not a number.
std::optional<bool> accessoryIsSelected(const core::Notification& notification);

}  // namespace pellix
