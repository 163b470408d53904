/*
 * Holds the process's one ad provider, made as the ad-free base on first use; setShared swaps it,
 * and null brings a fresh base.
 */
#include "app/AppAds.hpp"

namespace pellix {

namespace app_ads {
std::shared_ptr<AppAds>& provider() {
    static std::shared_ptr<AppAds> shared = std::make_shared<AppAds>();
    return shared;
}
}  // namespace app_ads

// The reference does not keep the provider alive, so call shared() again instead of storing it
// across a setShared.
AppAds& AppAds::shared() { return *app_ads::provider(); }

void AppAds::setShared(std::shared_ptr<AppAds> provider) {
    app_ads::provider() = provider ? std::move(provider) : std::make_shared<AppAds>();
}

}  // namespace pellix
