/*
 * Converts time points to JSON numbers of seconds and back; a value that is not a number, null
 * included, gives no date.
 */
#include "platform/support/StoredDate.hpp"

namespace pellix::support {

nlohmann::json storedDate(Date date) { return std::chrono::duration<double>(date.time_since_epoch()).count(); }

std::optional<Date> dateFromStored(const nlohmann::json& value) {
    if (!value.is_number()) return std::nullopt;
    const std::chrono::duration<double> seconds(value.get<double>());
    return Date(std::chrono::duration_cast<Date::duration>(seconds));
}

}  // namespace pellix::support
