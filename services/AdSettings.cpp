/*
 * Turns settings text into six ad unit strings and a list of test devices, stopping at the first
 * entry that does not fit and returning an error instead of partly filled settings. Parsing leans
 * on two small checks, one for a unit and one for a device. The bundled settings go through the
 * same parser, and their outcome is kept for the rest of the process.
 */
#include "services/AdSettings.hpp"

#include <fstream>
#include <sstream>
#include <tuple>

#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/JsonNesting.hpp"

namespace pellix {

namespace ad_settings {

using Json = nlohmann::json;

core::Result<std::string> unit(const Json& section, const char* key) {
    // The presence test has to come first: indexing a const JSON object with an absent key is
    // undefined. An empty string is refused like a missing one.
    if (!section.contains(key) || !section[key].is_string() || section[key].get<std::string>().empty())
        return core::Error{std::string("ads: \"") + key + "\" is not an ad unit identifier"};
    return section[key].get<std::string>();
}

bool isDeviceIdentifier(const std::string& text) {
    // Without the length test an empty string would pass, as the loop would find nothing to
    // refuse.
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace ad_settings

core::Result<AdSettings> AdSettings::parse(std::string_view settingsText) {
    auto parsed = core::parseJsonText(settingsText);
    if (!parsed) return core::Error{parsed.error()};
    if (!parsed->is_object() || !parsed->contains("ads") || !(*parsed)["ads"].is_object())
        return core::Error{"there is no \"ads\" section"};
    const auto& ads = (*parsed)["ads"];
    if (!ads.contains("interstitialUnits") || !ads["interstitialUnits"].is_object())
        return core::Error{"ads: \"interstitialUnits\" is not an object"};
    const auto& interstitials = ads["interstitialUnits"];
    AdSettings settings;
    // Each row pairs a key with the object that holds it and the member it fills. The order
    // decides which error is reported when several units are bad.
    for (auto [section, key, field] :
         {std::tuple{&ads, "bannerUnit", &settings.bannerUnit}, std::tuple{&ads, "nativeUnit", &settings.nativeUnit},
          std::tuple{&ads, "appOpenUnit", &settings.appOpenUnit},
          std::tuple{&interstitials, "launch", &settings.launchInterstitialUnit},
          std::tuple{&interstitials, "createNew", &settings.createNewInterstitialUnit},
          std::tuple{&interstitials, "third", &settings.thirdInterstitialUnit}}) {
        auto value = ad_settings::unit(*section, key);
        if (!value) return core::Error{value.error()};
        *field = std::move(value).value();
    }
    // The list may be absent, which leaves no test devices, but one bad entry fails the whole
    // parse, units included.
    if (ads.contains("testDevices")) {
        if (!ads["testDevices"].is_array()) return core::Error{"ads: \"testDevices\" is not a list"};
        for (const auto& device : ads["testDevices"]) {
            if (!device.is_string() || !ad_settings::isDeviceIdentifier(device.get<std::string>()))
                return core::Error{"ads: a test device is not 32 lowercase hexadecimal digits"};
            settings.testDevices.push_back(device.get<std::string>());
        }
    }
    return settings;
}

const AdSettings& AdSettings::bundled() {
    // Initialised on the first call only, so a failure is kept too and the file is not tried
    // again.
    static const AdSettings settings = [] {
        const auto file = core::Bundle::path("settings.json");
        std::ostringstream text;
        if (file) text << std::ifstream(*file, std::ios::binary).rdbuf();
        auto parsed = file ? parse(text.str()) : core::Result<AdSettings>(core::Error{"settings.json is missing"});
        if (parsed) return std::move(parsed).value();
        core::log(core::LogLevel::warning, "AD: no ad units: " + parsed.error());
        return AdSettings{};
    }();
    return settings;
}

}  // namespace pellix
