#pragma once
#include <string>
#include <vector>

namespace pellix {

// One row of the model-name table: hardware model identifiers and their readable name.
struct DeviceModelRow {
    std::vector<std::string> identifiers;
    std::string name;
};

// The readable names of hardware model identifiers, in table order (the first matching row wins).
class DeviceModelNames {
public:
    static const std::vector<DeviceModelRow>& rows();
    // The identifier's name; an identifier not in the table comes back unchanged.
    static std::string nameFor(const std::string& identifier);
};

}  // namespace pellix
