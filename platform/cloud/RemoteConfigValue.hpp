#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace pellix::cloud {

// One remote-configuration value (a string, number or boolean, or nothing), read as its caller needs.
class RemoteConfigValue {
public:
    RemoteConfigValue() = default;  // a key nobody set: "" and 0
    explicit RemoteConfigValue(nlohmann::json value);

    // Numbers in their shortest form ("1", "0.25"), booleans "true" or "false".
    std::string stringValue() const;
    // A string counts only when it is a number as a whole; anything else reads as 0.
    double numberValue() const;

private:
    nlohmann::json value_;
};

}  // namespace pellix::cloud
