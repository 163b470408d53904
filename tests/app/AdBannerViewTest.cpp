/*
 * Checks when a banner shows itself, using a scripted ad provider whose answers the test gives by
 * hand. The fixture puts the banner in a window under a manual clock; the tests then request,
 * answer and read the alpha or the loads still pending.
 */
#include "app/AdBannerView.hpp"

#include <gtest/gtest.h>

#include "platform/core/Clock.hpp"
#include "platform/ui/ImageView.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"
#include "tests/services/ScriptedAdProvider.hpp"

namespace pellix {
namespace {

class Banner : public ::testing::Test {
protected:
    Banner() {
        window->addSubview(banner);
        banner->setFrame({{0, 0}, {320, AdBannerView::height}});
    }
    core::ScopedManualClock clock;
    std::shared_ptr<ui::Window> window = ui::test::makeWindow();
    std::shared_ptr<test::ScriptedAdProvider> provider = std::make_shared<test::ScriptedAdProvider>();
    // Declared after provider because its initializer reads it, and members are initialized in
    // declaration order.
    std::shared_ptr<AdBannerView> banner = std::make_shared<AdBannerView>(core::Size2D{320, 50}, provider);
};

TEST_F(Banner, StaysInvisibleUntilItsAdArrivesAndAfterAFailure) {
    EXPECT_EQ(banner->adUnitID(), AdvertiseIDs::adBannerId());
    banner->loadRequest(320);
    EXPECT_EQ(banner->alpha(), 0);
    provider->answer(banner->adUnitID(), true);
    EXPECT_EQ(banner->alpha(), 1);
    EXPECT_TRUE(banner->adPicture());
    // The banner is showing an ad at this point, so the final 0 is a change and not the initial
    // state.
    banner->loadRequest(320);
    provider->answer(banner->adUnitID(), false);
    EXPECT_EQ(banner->alpha(), 0) << "the editor works on without a banner";
}

TEST_F(Banner, ATapOnTheAdIsAClickThatLoadsTheNext) {
    ui::test::Finger finger(*window);
    finger.tap({100, 25});
    EXPECT_TRUE(provider->loads.empty()) << "an empty banner takes no clicks";
    banner->loadRequest(320);
    provider->answer(banner->adUnitID(), true);
    finger.tap({100, 25});
    // The first load has been answered, so the one pending is the tap's.
    EXPECT_EQ(provider->pendingFor(banner->adUnitID()), 1);
}

TEST_F(Banner, OnlyTheLatestRequestIsShown) {
    banner->loadRequest(320);
    banner->loadRequest(300);
    provider->answer(banner->adUnitID(), false);  // the older request's answer
    provider->answer(banner->adUnitID(), true);
    EXPECT_EQ(banner->alpha(), 1);
}

}  // namespace
}  // namespace pellix
