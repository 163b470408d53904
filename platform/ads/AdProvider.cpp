/*
 * Keeps the process's ad provider in one slot guarded by a mutex, creating the house ads on the
 * first request if the slot is empty.
 */
#include "platform/ads/AdProvider.hpp"

#include <mutex>

#include "platform/ads/HouseAdProvider.hpp"

namespace pellix::ads {

namespace ad_provider {
std::mutex sharedMutex;
std::shared_ptr<AdProvider>& sharedSlot() {
    static std::shared_ptr<AdProvider> provider;
    return provider;
}
}  // namespace ad_provider

std::shared_ptr<AdProvider> AdProvider::shared() {
    std::lock_guard lock(ad_provider::sharedMutex);
    auto& provider = ad_provider::sharedSlot();
    if (!provider) provider = HouseAdProvider::fromBundle();
    return provider;
}

// Installing null empties the slot, so the next shared() makes the house ads again.
void AdProvider::setShared(std::shared_ptr<AdProvider> provider) {
    std::lock_guard lock(ad_provider::sharedMutex);
    ad_provider::sharedSlot() = std::move(provider);
}

}  // namespace pellix::ads
