#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.hpp"

namespace pellix {

// The ad unit identifiers and test devices of the app, from the "ads" section of the bundle's
// settings.json: identifiers of an ad account are settings, never part of the code.
struct AdSettings {
    std::string bannerUnit;
    std::string nativeUnit;
    std::string appOpenUnit;
    std::string launchInterstitialUnit;
    std::string createNewInterstitialUnit;
    std::string thirdInterstitialUnit;
    std::vector<std::string> testDevices;  // each 32 lowercase hexadecimal digits

    // The "ads" section of settings text; every unit must be a text, every test device 32 lowercase
    // hexadecimal digits.
    static core::Result<AdSettings> parse(std::string_view settingsText);
    // The bundle's settings, read once; when they cannot be read, empty units (every request then
    // fails) and a console line saying why.
    static const AdSettings& bundled();

    // The interstitial units in their preloading order: launch, create new, third.
    std::vector<std::string> interstitialUnits() const {
        return {launchInterstitialUnit, createNewInterstitialUnit, thirdInterstitialUnit};
    }
};

}  // namespace pellix
