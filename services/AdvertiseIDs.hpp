#pragma once
#include <string>

namespace pellix {

// The banner and native ad units the screens read, and the banner's height. Until the home screen
// sets the real units the ad layer's test units are in force. Main thread only.
struct AdvertiseIDs {
    // The height of the editor's banner ad, in points, whatever the device.
    static constexpr double bannerHeight = 50;

    static std::string adBannerId();
    static std::string adNativeId();
    static void setAdBannerId(std::string unit);
    static void setAdNativeId(std::string unit);
};

}  // namespace pellix
