/*
 * Checks that ad settings are read from JSON, that bad ones are refused with a usable reason, and
 * that the bundled ones agree with the bundled house ad catalogue. Parsing returns either the
 * settings or an error text, so each test looks at success first and then at the value or the
 * message. The last test covers the banner id, which is process-wide state and is put back at the
 * end.
 */
#include "services/AdSettings.hpp"

#include <gtest/gtest.h>

#include "platform/ads/HouseAdProvider.hpp"
#include "platform/core/Bundle.hpp"
#include "services/AdvertiseIDs.hpp"

namespace pellix {
namespace {

constexpr const char* kSettings = R"({"ads": {
    "bannerUnit": "b", "nativeUnit": "n", "appOpenUnit": "o",
    "interstitialUnits": {"launch": "l", "createNew": "c", "third": "t"},
    "testDevices": ["0123456789abcdef0123456789abcdef"]}})";

TEST(AdSettings, UnitsAndTestDevicesComeFromTheSettings) {
    const auto settings = AdSettings::parse(kSettings);
    ASSERT_TRUE(settings) << settings.error();
    EXPECT_EQ(settings->bannerUnit, "b");
    EXPECT_EQ(settings->appOpenUnit, "o");
    // The interstitial units come back in a set order: launch, createNew, third. The distinct
    // letters would reveal any swap.
    EXPECT_EQ(settings->interstitialUnits(), (std::vector<std::string>{"l", "c", "t"}));
    EXPECT_EQ(settings->testDevices, std::vector<std::string>{"0123456789abcdef0123456789abcdef"});
}

TEST(AdSettings, BadSettingsAreRefusedWithTheReason) {
    struct Case {
        std::string text;
        std::string reason;
    };
    // Each text breaks one rule. The 40 nested arrays are well-formed JSON and fail for their
    // depth alone, the number 7 is refused where a string is needed, and the last text differs
    // from valid settings by the capital letters in its device id.
    const Case cases[] = {
        {"{\"ads\": ", "not valid JSON"},
        {std::string(40, '[') + std::string(40, ']'), "nests more than"},
        {"{}", "no \"ads\" section"},
        {R"({"ads": {"bannerUnit": 7, "nativeUnit": "n", "appOpenUnit": "o",
             "interstitialUnits": {"launch": "l", "createNew": "c", "third": "t"}}})", "bannerUnit"},
        {R"({"ads": {"bannerUnit": "b", "nativeUnit": "n", "appOpenUnit": "o",
             "interstitialUnits": {"launch": "l", "createNew": "c", "third": "t"},
             "testDevices": ["0123456789ABCDEF0123456789ABCDEF"]}})", "test device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto settings = AdSettings::parse(c.text);
        ASSERT_FALSE(settings);
        // Looks for a fragment only, so the rest of the message may be reworded.
        EXPECT_NE(settings.error().find(c.reason), std::string::npos) << settings.error();
    }
}

// The bundled settings name units the bundled house ads serve, each with the kind it is used for.
TEST(AdSettings, TheBundledUnitsAreServedByTheHouseAds) {
    const auto& settings = AdSettings::bundled();
    const auto catalogue = ads::HouseAdCatalogue::read(*core::Bundle::path(ads::HouseAdProvider::bundledCatalogueName));
    ASSERT_TRUE(catalogue) << catalogue.error();
    // Pairs each unit with the kind of ad it is requested as; a unit listed in the catalogue under
    // another kind fails as well as one that is absent.
    const std::pair<std::string, ads::AdKind> uses[] = {
        {settings.bannerUnit, ads::AdKind::banner},
        {settings.nativeUnit, ads::AdKind::native},
        {settings.appOpenUnit, ads::AdKind::appOpen},
        {settings.launchInterstitialUnit, ads::AdKind::interstitial},
        {settings.createNewInterstitialUnit, ads::AdKind::interstitial},
        {settings.thirdInterstitialUnit, ads::AdKind::interstitial},
        {ads::testBannerUnitID, ads::AdKind::banner},
        {ads::testNativeUnitID, ads::AdKind::native},
    };
    for (const auto& [unit, kind] : uses) {
        SCOPED_TRACE(unit);
        // Stops before the lookup below, since at() throws for an unknown unit.
        ASSERT_TRUE(catalogue->units.count(unit));
        EXPECT_EQ(catalogue->units.at(unit), kind);
    }
}

TEST(AdvertiseIDs, TheTestUnitsHoldUntilTheRealOnesAreSet) {
    EXPECT_EQ(AdvertiseIDs::adBannerId(), ads::testBannerUnitID);
    AdvertiseIDs::setAdBannerId("house-banner");
    EXPECT_EQ(AdvertiseIDs::adBannerId(), "house-banner");
    // The id outlives this test, so the test unit is set again for tests that run later in the
    // same process.
    AdvertiseIDs::setAdBannerId(ads::testBannerUnitID);
}

}  // namespace
}  // namespace pellix
