/*
 * Puts the fixed simulator entries ahead of the caller's devices and hands the provider the whole
 * list in one call; empty settings still give two entries.
 */
#include "services/ZVRTestDevices.hpp"

#include "platform/ads/AdProvider.hpp"

namespace pellix {

std::vector<std::string> ZVRTestDevices::getZVRTestDevices(ads::AdProvider& provider,
                                                           const std::vector<std::string>& devices) {
    std::vector<std::string> list{simulatorIdentifier, simulatorIdentifier};
    list.insert(list.end(), devices.begin(), devices.end());
    provider.setTestDeviceIdentifiers(list);
    return list;
}

}  // namespace pellix
