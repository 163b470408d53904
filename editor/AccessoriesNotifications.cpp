#include "editor/AccessoriesNotifications.hpp"

#include <any>

namespace pellix {
namespace {

template <class Number>
bool readFlag(const std::any& value, std::optional<bool>& flag) {
    const auto* number = std::any_cast<Number>(&value);
    if (number) flag = *number != 0;
    return number != nullptr;
}

}  // namespace

std::optional<bool> accessoryIsSelected(const core::Notification& notification) {
    const auto entry = notification.userInfo.find(kAccessoriesIsSelectedKey);
    if (entry == notification.userInfo.end()) return std::nullopt;
    const std::any& v = entry->second;
    std::optional<bool> flag;
    readFlag<bool>(v, flag) || readFlag<int>(v, flag) || readFlag<long>(v, flag) || readFlag<long long>(v, flag) ||
        readFlag<unsigned>(v, flag) || readFlag<unsigned long>(v, flag) || readFlag<unsigned long long>(v, flag) ||
        readFlag<short>(v, flag) || readFlag<float>(v, flag) || readFlag<double>(v, flag);
    return flag;
}

}  // namespace pellix
