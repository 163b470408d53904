/*
 * Reads one stored JSON value as text or as a number, converting on each call and falling back to
 * an empty string or 0 when it holds neither.
 */
#include "platform/cloud/RemoteConfigValue.hpp"

#include <charconv>

namespace pellix::cloud {

RemoteConfigValue::RemoteConfigValue(nlohmann::json value) : value_(std::move(value)) {}

std::string RemoteConfigValue::stringValue() const {
    if (value_.is_string()) return value_.get<std::string>();
    if (value_.is_number() || value_.is_boolean()) return value_.dump();
    return "";
}

double RemoteConfigValue::numberValue() const {
    if (value_.is_number()) return value_.get<double>();
    if (value_.is_boolean()) return value_.get<bool>() ? 1 : 0;
    if (!value_.is_string()) return 0;
    const auto& text = value_.get_ref<const std::string&>();
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Both checks are needed: "12px" parses as 12 without an error but stops at the "p", so it
    // reads as 0.
    return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

}  // namespace pellix::cloud
