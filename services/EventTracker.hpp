#pragma once
#include <map>
#include <string>

namespace pellix {

// An event's attributes: string keys to string values (numbers are formatted by the caller).
using EventAttributes = std::map<std::string, std::string>;

// The one door to analytics. Names, keys and values are normalised before they reach the analytics
// client; a simulator build records nothing. Stateless, so callable from any thread.
class EventTracker {
public:
    // The normalised name, without parameters.
    static void tagEvent(const std::string& name);
    // The normalised name with the normalised attributes (an empty dictionary is still sent).
    static void tagEvent(const std::string& name, const EventAttributes& attributes);
    // As above; the customer value is accepted and not sent.
    static void tagEvent(const std::string& name, const EventAttributes& attributes, double customerValueIncrease);
    // "screen_view" with "screen_name" set to the screen name as it is.
    static void tagScreen(const std::string& screenName);

    // Values longer than 40 UTF-16 units cut to 39, then blanks become "_" in keys and values;
    // keys that meet after that keep the value enumerated last. Prints "EventTracker: " and the result.
    static EventAttributes getModifiedDictionaryForAttributes(const EventAttributes& attributes);
};

}  // namespace pellix
