/*
 * Holds two process-wide ad unit strings, each starting as its test unit on first use. Setters
 * assign through the same references the getters copy from, so a new unit shows at the next read.
 */
#include "services/AdvertiseIDs.hpp"

#include "platform/ads/AdProvider.hpp"

namespace pellix {

namespace advertise_ids {
std::string& banner() {
    static std::string unit = ads::testBannerUnitID;
    return unit;
}
std::string& native() {
    static std::string unit = ads::testNativeUnitID;
    return unit;
}
}  // namespace advertise_ids

std::string AdvertiseIDs::adBannerId() { return advertise_ids::banner(); }
std::string AdvertiseIDs::adNativeId() { return advertise_ids::native(); }
void AdvertiseIDs::setAdBannerId(std::string unit) { advertise_ids::banner() = std::move(unit); }
void AdvertiseIDs::setAdNativeId(std::string unit) { advertise_ids::native() = std::move(unit); }

}  // namespace pellix
