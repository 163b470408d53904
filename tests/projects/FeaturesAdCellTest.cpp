// The feature list's last cell shows a house native ad from the bundle.
#include <gtest/gtest.h>

#include "platform/ads/UnifiedNativeAdView.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/image/Image.hpp"
#include "platform/ui/Compositor.hpp"
#include "platform/ui/Label.hpp"
#include "projects/FeaturesCV.hpp"
#include "services/NativeAdCVCell.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {

// The cell is fetched before the run loop turns and inspected after it, followed by another
// layout, so the ad may arrive late and still get its final frame.
TEST(FeaturesAdCell, TheAdCellShowsAHouseNativeAd) {
    core::ScopedManualClock clock;
    test::TempRoot folders;
    auto tiles = FeaturesCV::create({{0, 0}, {375, 230}});
    tiles->setBackgroundColor(ui::Color::white());
    tiles->layoutIfNeeded();
    // Item 5 is the last of six: five feature tiles come first. Any other cell type makes the cast
    // null and ends the test here.
    const auto cell = std::dynamic_pointer_cast<NativeAdCVCell>(tiles->cellForItem(ui::IndexPath{0, 5}));
    ASSERT_TRUE(cell) << "the last item is the native ad cell";
    core::RunLoop::runFor(1);
    tiles->layoutIfNeeded();
    ASSERT_EQ(cell->nativeAdViewContainer->subviews().size(), 1u);
    // The static cast is unchecked. It relies on the assertion above for there being a subview at
    // all, and on the container holding nothing but the ad view.
    const auto& ad = static_cast<const ads::UnifiedNativeAdView&>(*cell->nativeAdViewContainer->subviews().front());
    EXPECT_EQ(ad.frame().size, cell->bounds().size);
    EXPECT_FALSE(ad.headlineView->text().empty());
    const auto picture = ui::Compositor::render(*tiles, 2, true);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(img::Image::make(*picture)->writePNG(test::outputPath("feature-tiles-with-ad.png")));
}

}  // namespace
}  // namespace pellix
