#include <gtest/gtest.h>

#include "platform/net/ZVRInternetConnection.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "services/AdvertiseIDs.hpp"
#include "services/NativeAdCVCell.hpp"
#include "services/NativeAdWrapper.hpp"
#include "services/ZVRNativeAdManager.hpp"
#include "tests/services/AdScreenFixture.hpp"

namespace pellix {
namespace {

TEST(NativeAdStars, ThePictureFollowsTheRatingSteps) {
    struct Case {
        std::optional<double> rating;
        std::optional<std::string> picture;
    };
    const Case cases[] = {
        {5.0, "stars_5"},   {4.99, "stars_4_5"}, {4.5, "stars_4_5"}, {4.49, "stars_4"},   {4.0, "stars_4"},
        {3.99, "stars_3_5"}, {3.5, "stars_3_5"}, {3.49, std::nullopt}, {0.0, std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rating ? std::to_string(*c.rating) : "no rating");
        EXPECT_EQ(ZVRNativeAdManager::starPictureName(c.rating), c.picture);
    }
    EXPECT_TRUE(ZVRNativeAdManager::imageForStars(4.5)) << "the star pictures are in the bundle";
}

TEST(NativeAdMedia, TheMediaFillsTheWidthOrTheHeightAndIsCentred) {
    struct Case {
        core::Size2D container;
        double ratio;
        core::Rect2D frame;
    };
    const Case cases[] = {
        {{300, 100}, 2, {{50, 0}, {200, 100}}},      // taller than the container's shape: full height
        {{300, 100}, 4, {{0, 12.5}, {300, 75}}},     // wider: full width
        {{300, 100}, 3, {{0, 0}, {300, 100}}},       // the same shape fills it
        {{100, 300}, 0.5, {{0, 50}, {100, 200}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        const auto frame = ZVRNativeAdManager::mediaFrame(c.container, c.ratio);
        EXPECT_DOUBLE_EQ(frame.origin.x, c.frame.origin.x);
        EXPECT_DOUBLE_EQ(frame.origin.y, c.frame.origin.y);
        EXPECT_DOUBLE_EQ(frame.size.width, c.frame.size.width);
        EXPECT_DOUBLE_EQ(frame.size.height, c.frame.size.height);
    }
}

// An ad view with every asset view a layout may have, the media in a container filling the view.
std::shared_ptr<ads::UnifiedNativeAdView> everyAssetView() {
    auto view = std::make_shared<ads::UnifiedNativeAdView>();
    view->headlineView = std::make_shared<ui::Label>();
    view->bodyView = std::make_shared<ui::Label>();
    view->callToActionView = std::make_shared<ui::Button>(ui::ButtonType::custom);
    view->iconView = std::make_shared<ui::ImageView>();
    view->starRatingView = std::make_shared<ui::ImageView>();
    view->storeView = std::make_shared<ui::Label>();
    view->priceView = std::make_shared<ui::Label>();
    view->advertiserView = std::make_shared<ui::Label>();
    view->mediaView = std::make_shared<ui::ImageView>();
    auto mediaContainer = std::make_shared<ui::View>();
    mediaContainer->setLayoutRule([](const ui::View& p) { return p.bounds(); });
    mediaContainer->addSubview(view->mediaView);
    view->addSubview(mediaContainer);
    return view;
}

class NativeAds : public test::AdScreenFixture {
protected:
    std::shared_ptr<ZVRNativeAdManager> manager = std::make_shared<ZVRNativeAdManager>(provider);
    std::shared_ptr<ZVRNativeAdvanceAd> holder = [] {
        auto h = std::make_shared<ZVRNativeAdvanceAd>(std::weak_ptr<ui::ViewController>{}, "");
        h->nativeAdView = everyAssetView();
        h->setStrNAdID("unit-native");
        return h;
    }();
    test::Answers answers;
};

TEST_F(NativeAds, AReceivedAdFillsItsViewAndHidesOnlyWhatItLacks) {
    provider->nativeAd.price.reset();
    provider->nativeAd.starRating = 2.0;
    manager->loadNativeForSettingInfo(holder, answers.completion());
    provider->answer("unit-native", true);
    ASSERT_EQ(answers.got, std::vector<bool>{true});
    const auto& view = *manager->nativeAdView();
    EXPECT_EQ(&view, holder->nativeAdView.get());
    EXPECT_EQ(view.headlineView->text(), "Headline");
    EXPECT_EQ(view.callToActionView->title(ui::controlStateNormal), "Install");
    EXPECT_TRUE(view.priceView->isHidden());
    EXPECT_FALSE(view.storeView->isHidden());
    EXPECT_FALSE(view.advertiserView->isHidden());
    EXPECT_FALSE(view.starRatingView->isHidden()) << "a low rating shows no stars but keeps the view";
    EXPECT_FALSE(view.starRatingView->image());
    EXPECT_FALSE(view.callToActionView->isUserInteractionEnabled());
    EXPECT_TRUE(view.mediaView->isUserInteractionEnabled());
}

TEST_F(NativeAds, AVideoAdsMediaIsFittedToItsContainer) {
    provider->nativeAd.hasVideoContent = true;
    provider->nativeAd.mediaAspectRatio = 2;
    manager->loadNativeForSettingInfo(holder, answers.completion());
    provider->answer("unit-native", true);
    auto& view = *holder->nativeAdView;
    view.setFrame({{0, 0}, {300, 100}});  // the media's container fills the view
    view.layoutIfNeeded();
    const auto media = view.mediaView->frame();
    EXPECT_DOUBLE_EQ(media.size.width, 200);
    EXPECT_DOUBLE_EQ(media.size.height, 100);
    EXPECT_DOUBLE_EQ(media.midX(), 150);
}

TEST_F(NativeAds, AnAdWithoutRatingHidesTheStarsAndAFailureSaysNo) {
    provider->nativeAd.starRating.reset();
    manager->loadNativeForSettingInfo(holder, answers.completion());
    provider->answer("unit-native", true);
    EXPECT_TRUE(holder->nativeAdView->starRatingView->isHidden());
    manager->refreshNativeAd();
    provider->answer("unit-native", false);
    EXPECT_EQ(answers.got, (std::vector<bool>{true, false}));
    EXPECT_FALSE(manager->boolNAdLoaded());
}

TEST_F(NativeAds, OnlyTheLatestRequestIsAnswered) {
    manager->loadNativeForSettingInfo(holder, answers.completion());
    manager->refreshNativeAd();
    provider->answer("unit-native", true);  // the replaced request's answer
    EXPECT_TRUE(answers.got.empty());
    provider->answer("unit-native", true);
    EXPECT_EQ(answers.got, std::vector<bool>{true});
}

class FeatureListAds : public test::AdScreenFixture {
protected:
    FeatureListAds() { AdvertiseIDs::setAdNativeId("unit-native"); }
    ~FeatureListAds() override { AdvertiseIDs::setAdNativeId(ads::testNativeUnitID); }

    std::shared_ptr<ui::View> container(double width = 160) {
        return std::make_shared<ui::View>(core::Rect2D{{0, 0}, {width, 200}});
    }
    std::shared_ptr<NativeAdWrapper> wrapper = NativeAdWrapper::create(provider);
};

TEST_F(FeatureListAds, EachContainerKeepsAnAdViewOfItsOwn) {
    const auto a = container(), b = container();
    wrapper->showNativeAd(a, a->bounds());
    provider->answer("unit-native", true);
    ASSERT_EQ(a->subviews().size(), 1u);
    const auto firstView = a->subviews().front();
    EXPECT_EQ(provider->pendingFor("unit-native"), 1) << "the next ad loads while this one shows";

    wrapper->showNativeAd(b, b->bounds());
    EXPECT_TRUE(b->subviews().empty()) << "the second container waits for the ad that is loading";
    provider->answer("unit-native", true);
    ASSERT_EQ(b->subviews().size(), 1u);
    EXPECT_NE(b->subviews().front(), firstView);
    ASSERT_EQ(a->subviews().size(), 1u);
    EXPECT_EQ(a->subviews().front(), firstView) << "the first container keeps its ad";
}

TEST_F(FeatureListAds, TwoContainersWaitingForTheSameLoadTakeOneAdEach) {
    const auto a = container(), b = container();
    wrapper->showNativeAd(a, a->bounds());
    wrapper->showNativeAd(b, b->bounds());
    EXPECT_EQ(provider->pendingFor("unit-native"), 1);
    provider->answer("unit-native", true);
    EXPECT_EQ(a->subviews().size(), 1u);
    EXPECT_TRUE(b->subviews().empty());
    provider->answer("unit-native", true);
    ASSERT_EQ(b->subviews().size(), 1u);
    EXPECT_NE(a->subviews().front(), b->subviews().front());
}

TEST_F(FeatureListAds, AFailedFirstLoadPlacesNothingAndTheCellAsksAgainWhenTheConnectionReturns) {
    bool connected = false;
    auto cell = std::make_shared<NativeAdCVCell>(core::Rect2D{{0, 0}, {160, 200}}, wrapper.get(), [&] { return connected; });
    cell->layoutIfNeeded();
    EXPECT_TRUE(cell->isLoadedNative);
    provider->answer("unit-native", false);
    EXPECT_TRUE(cell->nativeAdViewContainer->subviews().empty());
    cell->layoutIfNeeded();
    EXPECT_EQ(provider->pendingFor("unit-native"), 0) << "a cell asks once until the connection changes";

    auto& center = core::NotificationCenter::defaultCenter();
    center.post(net::kReachabilityChangedNotification);  // the connection went
    cell->layoutIfNeeded();
    EXPECT_EQ(provider->pendingFor("unit-native"), 0);
    connected = true;
    center.post(net::kReachabilityChangedNotification);
    cell->layoutIfNeeded();
    ASSERT_EQ(provider->pendingFor("unit-native"), 1);
    provider->answer("unit-native", true);
    EXPECT_EQ(cell->nativeAdViewContainer->subviews().size(), 1u);
}

}  // namespace
}  // namespace pellix
