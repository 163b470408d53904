#pragma once
#include <string>
#include <vector>

namespace pellix {

namespace ads {
class AdProvider;
}

// The ad layer's test devices: the simulator's identifier twice, then the devices of the settings.
struct ZVRTestDevices {
    static constexpr const char* simulatorIdentifier = "Simulator";

    // Builds the list, installs it as the provider's test-device identifiers and returns it.
    static std::vector<std::string> getZVRTestDevices(ads::AdProvider& provider, const std::vector<std::string>& devices);
};

}  // namespace pellix
