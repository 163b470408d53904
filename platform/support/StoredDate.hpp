#pragma once
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

namespace pellix::support {

using Date = std::chrono::system_clock::time_point;

// Dates are kept as seconds since 1970 with a fraction, so the store sorts them as numbers.
nlohmann::json storedDate(Date date);
std::optional<Date> dateFromStored(const nlohmann::json& value);

}  // namespace pellix::support
