/*
 * Turns the answer about an install's attribution into an analytics event. trackSearchAdAttributes
 * sends the request; its callback hands a good answer to record, which makes event parameters of
 * the answer's first entry and tags them if getValueForKey finds the attribution key. A failed
 * request ends in the log, and only while logging is on.
 */
#include "services/SearchAdsEvents.hpp"

#include <algorithm>
#include <source_location>

#include "platform/core/Console.hpp"
#include "services/EventTracker.hpp"

namespace pellix {
namespace {
// The replace handler puts a substitute for invalid UTF-8, where dump would otherwise throw; the
// −1 keeps the text on one line.
std::string printable(const nlohmann::ordered_json& json) {
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Attribution values are mostly strings; others keep their JSON text ("true", 1234).
std::string textOf(const nlohmann::ordered_json& value) {
    return value.is_string() ? value.get<std::string>() : printable(value);
}

// The presence of the key decides about the event, not its value. An answer of {"a":
// {"iad-attribution": "true", "iad-x": 12}} gives the parameters iad_attribution = "true" and
// iad_x = "12". An answer that is empty, or whose first value is not an object, is dropped.
void record(const nlohmann::ordered_json& details, bool logging) {
    const auto attribution = SearchAdsEvents::getValueForKey(details, "iad-attribution");
    if (!details.is_object() || details.empty() || !details.begin().value().is_object()) return;

    EventAttributes parameters;
    for (const auto& [key, value] : details.begin().value().items()) {
        std::string rewritten = key;
        std::replace(rewritten.begin(), rewritten.end(), '-', '_');
        parameters[rewritten] = textOf(value);
    }
    core::log("PARAMS " + printable(nlohmann::ordered_json(parameters)));
    if (attribution) EventTracker::tagEvent("Search ad", parameters);
    if (logging) core::log("SearchAds Attribution : " + printable(details));
}
}  // namespace

SearchAdsEvents& SearchAdsEvents::sharedInstance() {
    static SearchAdsEvents instance(cloud::SearchAdsClient::shared());
    return instance;
}

SearchAdsEvents::SearchAdsEvents(std::shared_ptr<cloud::SearchAdsClient> client) : client_(std::move(client)) {}

void SearchAdsEvents::trackSearchAdAttributes() {
    if (!client_) return;
    // Taken outside the lambda, as inside it the location would name the lambda's own call
    // operator.
    const auto where = std::source_location::current();
    // The flag is read when the answer comes, so a shouldLogging call made in between still
    // counts.
    client_->requestAttributionDetails([logging = boolLoging_, where](const core::Result<nlohmann::ordered_json>& details) {
        if (details) {
            record(*details, *logging);
        } else if (*logging) {
            core::log(std::string(where.function_name()) + " at " + std::to_string(where.line()) + " : " + details.error());
        }
    });
}

// Looks exactly one level down: a key of the dictionary itself is not found, nor one nested
// deeper. The result is a copy, independent of the dictionary.
std::optional<nlohmann::ordered_json> SearchAdsEvents::getValueForKey(const nlohmann::ordered_json& dictionary,
                                                                      const std::string& key) {
    if (!dictionary.is_object()) return std::nullopt;
    for (const auto& [name, value] : dictionary.items())
        if (value.is_object() && value.contains(key)) return value.at(key);
    return std::nullopt;
}

}  // namespace pellix
