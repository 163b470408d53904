#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/cloud/RealtimeDatabaseSnapshot.hpp"

namespace pellix {

// The fields of a catalogue item: a value of another type counts as missing.
std::optional<std::string> catalogueText(const cloud::DatabaseValue& item, const char* key);
std::optional<std::int64_t> catalogueInteger(const cloud::DatabaseValue& item, const char* key);
std::optional<double> catalogueNumber(const cloud::DatabaseValue& item, const char* key);

// A refusal of an item, as one console line: "<reader>:: refused an item of "<category>": <why>".
void logRefusedItem(const std::string& reader, const std::string& category, const std::string& why);

}  // namespace pellix
