/*
 * Passes events and screen views to the analytics client, unless the build is a simulator one.
 * Event names and attributes are normalised on the way, and the overload with attributes also logs
 * what it sends. A screen name skips that step and goes out unchanged.
 */
#include "services/EventTracker.hpp"

#include <nlohmann/json.hpp>

#include "platform/cloud/Analytics.hpp"
#include "platform/core/Console.hpp"
#include "services/AnalyticConfig.hpp"
#include "services/AnalyticsText.hpp"

namespace pellix {
namespace {
cloud::AnalyticsParameters asParameters(const EventAttributes& attributes) {
    cloud::AnalyticsParameters parameters;
    for (const auto& [key, value] : attributes) parameters.emplace(key, value);
    return parameters;
}
}  // namespace

void EventTracker::tagEvent(const std::string& name) {
    if (AnalyticConfig::isSimulatorMode()) return;
    cloud::Analytics::logEvent(replacingBlanks(name));
}

void EventTracker::tagEvent(const std::string& name, const EventAttributes& attributes) {
    if (AnalyticConfig::isSimulatorMode()) return;
    const std::string eventName = replacingBlanks(name);
    cloud::Analytics::logEvent(eventName, asParameters(getModifiedDictionaryForAttributes(attributes)));
}

void EventTracker::tagEvent(const std::string& name, const EventAttributes& attributes, double) {
    tagEvent(name, attributes);
}

void EventTracker::tagScreen(const std::string& screenName) {
    if (AnalyticConfig::isSimulatorMode()) return;
    cloud::Analytics::logEvent("screen_view", {{"screen_name", screenName}});
}

EventAttributes EventTracker::getModifiedDictionaryForAttributes(const EventAttributes& attributes) {
    EventAttributes modified;
    // The map is walked in key order and a blank sorts before "_", so of "a b" and "a_b" the value
    // of "a_b" is kept.
    for (const auto& [key, value] : attributes)
        modified[replacingBlanks(key)] = replacingBlanks(clippedForAnalytics(value));
    nlohmann::json printable(modified);
    // The replace handler matters for values with malformed UTF-8: the default one would throw
    // from this log line.
    core::log("EventTracker: " + printable.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return modified;
}

}  // namespace pellix
