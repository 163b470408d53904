/*
 * Reads single typed fields of a catalogue item and writes the console line for an item that was
 * turned down. The three readers look up the key, check the type and only then convert.
 */
#include "content/CatalogueValues.hpp"

#include "platform/core/Console.hpp"

namespace pellix {

std::optional<std::string> catalogueText(const cloud::DatabaseValue& item, const char* key) {
    const auto it = item.find(key);
    if (it == item.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Stricter than integerValue: the text "3" and the floating-point number 3.0 both count as
// missing.
std::optional<std::int64_t> catalogueInteger(const cloud::DatabaseValue& item, const char* key) {
    const auto it = item.find(key);
    if (it == item.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
}

// Accepts whole numbers too, so 2 is answered as 2.0.
std::optional<double> catalogueNumber(const cloud::DatabaseValue& item, const char* key) {
    const auto it = item.find(key);
    if (it == item.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

void logRefusedItem(const std::string& reader, const std::string& category, const std::string& why) {
    // The name is quoted as JSON, so remote text cannot write control characters to the console.
    core::log(reader + ":: refused an item of " + cloud::DatabaseValue(category).dump() + ": " + why);
}

}  // namespace pellix
