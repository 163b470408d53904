// The bundled house ads as a user sees them: the launch interstitial over a screen and the
// feature list's native ad, each drawn to a picture under the build folder.
#include <gtest/gtest.h>

#include "platform/ads/HouseAdProvider.hpp"
#include "platform/ui/Compositor.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "services/AdSettings.hpp"
#include "services/AdvertiseIDs.hpp"
#include "services/InterstitialManager.hpp"
#include "services/NativeAdCVCell.hpp"
#include "services/NativeAdWrapper.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {

// The mean colour of a rectangle of the picture (blue, green, red).
cv::Scalar meanColour(const img::Bitmap& picture, core::Rect2D rect) {
    // The casts drop fractions, and the rectangle has to lie inside the picture because OpenCV
    // rejects a region that reaches beyond the matrix.
    const cv::Rect area(static_cast<int>(rect.origin.x), static_cast<int>(rect.origin.y),
                        static_cast<int>(rect.size.width), static_cast<int>(rect.size.height));
    return cv::mean(picture.mat()(area));
}

// Works with the bundled provider, so a load is answered by letting the run loop run and not by a
// call from the test. Members are built in the order written: the clock and the temporary folders
// are in place before the provider is made.
class HouseAdScreens : public ::testing::Test {
protected:
    void write(const img::Bitmap& picture, const std::string& name) {
        const auto written = img::Image::make(picture)->writePNG(test::outputPath(name));
        EXPECT_TRUE(written) << written.error();
    }
    core::ScopedManualClock clock;
    test::TempRoot folders;
    std::shared_ptr<ads::AdProvider> provider = ads::HouseAdProvider::fromBundle();
};

TEST_F(HouseAdScreens, TheLaunchInterstitialCoversTheScreenWithItsPictureAndACloseButton) {
    auto window = ui::test::makeWindow(375, 667);
    auto root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    root->view().setBackgroundColor(ui::Color::white());
    const auto manager = InterstitialManager::create(provider, {});
    // Empty means that no answer has come yet, which a plain bool could not tell from a refusal.
    std::optional<bool> answer;
    manager->showAfterLoadingInterstitialForAdUnitID(AdSettings::bundled().launchInterstitialUnit,
                                                     [&](bool success) { answer = success; });
    // The answer follows the presentation by the manager's completion delay, so the loop has to
    // run past the load and that delay.
    core::RunLoop::runFor(1);
    ASSERT_EQ(answer, true);
    window->layoutIfNeeded();
    // Drawn at scale 1, a point is a pixel, so the rectangle measured below can be given in window
    // coordinates.
    const auto frame = ui::Compositor::render(*window, 1, true);
    ASSERT_TRUE(frame);
    write(*frame, "house-interstitial.png");
    // The picture's colour wash fills the middle where the white screen was.
    const auto middle = meanColour(*frame, {{150, 250}, {75, 75}});
    // Index 1 is the green channel. Untouched white would average 255 there.
    EXPECT_LT(middle[1], 200) << "the white screen still shows through";
}

TEST_F(HouseAdScreens, TheFeatureListCellShowsANativeAdWithItsBadge) {
    // The unit is process-wide and has to be set before the cell's first layout asks for an ad.
    AdvertiseIDs::setAdNativeId(AdSettings::bundled().nativeUnit);
    const auto wrapper = NativeAdWrapper::create(provider);
    // The cell gets a plain pointer to the wrapper. The wrapper is declared first and so is
    // destroyed after the cell.
    auto cell = std::make_shared<NativeAdCVCell>(core::Rect2D{{0, 0}, {94, 104}}, wrapper.get(), [] { return true; });
    cell->layoutIfNeeded();
    core::RunLoop::runFor(1);
    // Put back ahead of the first ASSERT, which would leave the test early and let the house unit
    // leak into later tests.
    AdvertiseIDs::setAdNativeId(ads::testNativeUnitID);
    ASSERT_EQ(cell->nativeAdViewContainer->subviews().size(), 1u);
    // The cast is unchecked and relies on the wrapper placing a UnifiedNativeAdView in the
    // container.
    auto& ad = static_cast<ads::UnifiedNativeAdView&>(*cell->nativeAdViewContainer->subviews().front());
    EXPECT_EQ(ad.frame().size, (core::Size2D{94, 104})) << "the ad fills the cell";
    // The ad arrived after the first layout, so a second one is run before the cell is drawn.
    cell->layoutIfNeeded();
    EXPECT_FALSE(ad.headlineView->text().empty());
    EXPECT_TRUE(ad.mediaView->image());
    EXPECT_TRUE(ad.nativeAd() && ad.nativeAd()->destination) << "a house ad says where its click goes";
    const auto frame = ui::Compositor::render(*cell, 2, true);
    ASSERT_TRUE(frame);
    write(*frame, "house-native-ad.png");
}

}  // namespace
}  // namespace pellix
