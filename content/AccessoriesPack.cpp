/*
 * Turns one database entry into a pack and builds the locations of its pictures. Reading is
 * lenient: initWithInfo works field by field and falls back to empty text or 0, so one bad field
 * does not cost the others. The folder name is kept as it came; contentLocation judges it each
 * time resourcePathForAccessoriesIndex is asked for a picture.
 */
#include "content/AccessoriesPack.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "content/ContentLocation.hpp"

namespace pellix {
namespace {

std::string textValue(const cloud::DatabaseValue& info, const char* key) {
    const auto it = info.find(key);
    return it != info.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::int64_t integerAt(const cloud::DatabaseValue& info, const char* key) {
    const auto it = info.find(key);
    return it == info.end() ? 0 : integerValue(*it);
}

}  // namespace

std::int64_t integerValue(const cloud::DatabaseValue& value) {
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min(), highest = std::numeric_limits<std::int64_t>::max();
    // Unsigned values above the signed maximum are capped before the cast, which would otherwise
    // turn them negative.
    if (value.is_number_integer()) return value.is_number_unsigned() ? static_cast<std::int64_t>(std::min<std::uint64_t>(value.get<std::uint64_t>(), highest)) : value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d)) return 0;
        if (d <= static_cast<double>(lowest)) return lowest;
        // The signed maximum has no exact double and rounds up to 2^63, one too large for the
        // cast, so equality must be caught here too.
        if (d >= static_cast<double>(highest)) return highest;
        return static_cast<std::int64_t>(d);
    }
    if (!value.is_string()) return 0;
    const std::string& text = value.get_ref<const std::string&>();
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t n = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const int digit = text[i] - '0';
        // Tests before multiplying, so n never overflows: with n at 922337203685477580 a further 7
        // still fits, while an 8 gives the limit matching the sign.
        if (n > (highest - digit) / 10) return negative ? lowest : highest;
        n = n * 10 + digit;
    }
    return negative ? -n : n;
}

AccessoriesPack AccessoriesPack::initWithInfo(const cloud::DatabaseValue& info) {
    AccessoriesPack pack;
    if (!info.is_object()) return pack;
    pack.folder = textValue(info, "folder");
    pack.title = textValue(info, "title");
    pack.index = integerAt(info, "index");
    pack.items = std::clamp<std::int64_t>(integerAt(info, "items"), 0, maximumItems);
    return pack;
}

std::optional<std::string> AccessoriesPack::resourcePathForAccessoriesIndex(
    std::int64_t n, const AccessoryFirebaseDatamanager& locations) const {
    if (n < 0) return std::nullopt;
    return contentLocation(locations.getAccessoriesDirURL(), {folder, std::to_string(n) + ".png"},
                           LocationEncoding::asWritten, locations.contentServer().allowList);
}

}  // namespace pellix
