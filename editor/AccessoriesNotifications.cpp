/*
 * Reads the selection flag out of a notification's user info, keeping "not selected" (zero) apart
 * from a notification that carries no usable flag.
 */
#include "editor/AccessoriesNotifications.hpp"

#include "editor/NumberValue.hpp"

namespace pellix {

std::optional<bool> accessoryIsSelected(const core::Notification& notification) {
    const auto entry = notification.userInfo.find(kAccessoriesIsSelectedKey);
    if (entry == notification.userInfo.end()) return std::nullopt;
    const std::optional<double> number = numberValue(entry->second);
    if (!number) return std::nullopt;
    return *number != 0;
}

}  // namespace pellix
