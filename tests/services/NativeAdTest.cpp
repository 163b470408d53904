/*
 * Takes native ads from the request to the filled view, along three routes: the manager filling a
 * given ad view, the wrapper and cell placing ads in list containers, and the second network's ad
 * in its own view. The tests shape the ad by editing provider->nativeAd, start a load and then
 * answer it by hand, so the order of edit, load and answer decides what a view receives. The ad
 * unit of the list route is process-wide state that its fixture sets and puts back. The first
 * tests check the star and media arithmetic without any ad.
 */
#include <gtest/gtest.h>

#include "platform/net/ZVRInternetConnection.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Compositor.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/core/Console.hpp"
#include "platform/media/URLOpener.hpp"
#include "services/AdvertiseIDs.hpp"
#include "services/NativeAdLayouts.hpp"
#include "services/NativeAdView.hpp"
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
    // Each step is a lower bound that belongs to the higher picture: 4.5 gives stars_4_5, while
    // 4.49 falls to stars_4. Below 3.5 there is no picture, the same result as for an ad without a
    // rating.
    const Case cases[] = {
        {5.0, "stars_5"},   {4.99, "stars_4_5"}, {4.5, "stars_4_5"}, {4.49, "stars_4"},   {4.0, "stars_4"},
        {3.99, "stars_3_5"}, {3.5, "stars_3_5"}, {3.49, std::nullopt}, {0.0, std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rating ? std::to_string(*c.rating) : "no rating");
        EXPECT_EQ(ZVRNativeAdManager::starPictureName(c.rating), c.picture);
    }
    // The names above are plain text. This shows that one of them also leads to a real picture.
    EXPECT_TRUE(ZVRNativeAdManager::imageForStars(4.5)) << "the star pictures are in the bundle";
}

TEST(NativeAdMedia, TheMediaFillsTheWidthOrTheHeightAndIsCentred) {
    struct Case {
        core::Size2D container;
        double ratio;
        core::Rect2D frame;
    };
    // The container's shape, 300 / 100 = 3, is compared with the media's ratio. Ratio 2 is
    // narrower: the height stays 100, the width becomes 200 and (300 - 200) / 2 = 50 is left on
    // each side. Ratio 4 is wider: the width stays 300, the height becomes 75 and 12.5 is left
    // above and below. In the last row 0.5 exceeds 100 / 300, so the width rules there too.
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
    // The container gets its size from this rule when the ad view is laid out, so the media's
    // frame means nothing before a layout.
    mediaContainer->setLayoutRule([](const ui::View& p) { return p.bounds(); });
    mediaContainer->addSubview(view->mediaView);
    // Just the media's container joins the view tree. The other asset views are reachable through
    // their members, which is enough for tests that read texts and flags and do not draw.
    view->addSubview(mediaContainer);
    return view;
}

class NativeAds : public test::AdScreenFixture {
protected:
    std::shared_ptr<ZVRNativeAdManager> manager = std::make_shared<ZVRNativeAdManager>(provider);
    // The view and the unit are set before any load, because the manager takes both from the
    // holder. There is no view controller behind it, hence the empty weak pointer.
    std::shared_ptr<ZVRNativeAdvanceAd> holder = [] {
        auto h = std::make_shared<ZVRNativeAdvanceAd>(std::weak_ptr<ui::ViewController>{}, "");
        h->nativeAdView = everyAssetView();
        h->setStrNAdID("unit-native");
        return h;
    }();
    test::Answers answers;
};

TEST_F(NativeAds, AReceivedAdFillsItsViewAndHidesOnlyWhatItLacks) {
    // Edits to the provider's ad have to come before the answer that hands it out. The price is
    // removed altogether, while the rating is present but below 3.5, the lowest step with a
    // picture.
    provider->nativeAd.price.reset();
    provider->nativeAd.starRating = 2.0;
    manager->loadNativeForSettingInfo(holder, answers.completion());
    provider->answer("unit-native", true);
    ASSERT_EQ(answers.got, std::vector<bool>{true});
    const auto& view = *manager->nativeAdView();
    // The manager fills the holder's own view and does not make another.
    EXPECT_EQ(&view, holder->nativeAdView.get());
    EXPECT_EQ(view.headlineView->text(), "Headline");
    EXPECT_EQ(view.callToActionView->title(ui::controlStateNormal), "Install");
    // A missing asset hides its view. The store and the advertiser are present and stay visible.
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
    // The frame is set after the ad has arrived, so the fit has to happen during layout. In 300 by
    // 100, ratio 2 gives 200 by 100 starting at x = 50, which puts the centre at 150.
    view.setFrame({{0, 0}, {300, 100}});  // the media's container fills the view
    view.layoutIfNeeded();
    const auto media = view.mediaView->frame();
    EXPECT_DOUBLE_EQ(media.size.width, 200);
    EXPECT_DOUBLE_EQ(media.size.height, 100);
    EXPECT_DOUBLE_EQ(media.midX(), 150);
}

TEST_F(NativeAds, AnAdWithoutRatingHidesTheStarsAndAFailureSaysNo) {
    // No rating at all hides the view, unlike the low rating above, which keeps it visible without
    // a picture.
    provider->nativeAd.starRating.reset();
    manager->loadNativeForSettingInfo(holder, answers.completion());
    provider->answer("unit-native", true);
    EXPECT_TRUE(holder->nativeAdView->starRatingView->isHidden());
    // Refreshing repeats the request with the holder and the completion given earlier, so the
    // second answer lands in the same list.
    manager->refreshNativeAd();
    provider->answer("unit-native", false);
    EXPECT_EQ(answers.got, (std::vector<bool>{true, false}));
    // The flag speaks of the latest load: the failure clears it although an earlier ad had
    // arrived.
    EXPECT_FALSE(manager->boolNAdLoaded());
}

TEST_F(NativeAds, OnlyTheLatestRequestIsAnswered) {
    manager->loadNativeForSettingInfo(holder, answers.completion());
    // The first load is still open at the provider, so two answers will come for the same unit.
    // The first must be dropped, or the caller would be answered twice.
    manager->refreshNativeAd();
    provider->answer("unit-native", true);  // the replaced request's answer
    EXPECT_TRUE(answers.got.empty());
    provider->answer("unit-native", true);
    EXPECT_EQ(answers.got, std::vector<bool>{true});
}

class FeatureListAds : public test::AdScreenFixture {
protected:
    // The wrapper member is already built when this body runs, so the tests rely on the unit being
    // read when an ad is requested, not when the wrapper is made.
    FeatureListAds() { AdvertiseIDs::setAdNativeId("unit-native"); }
    // Puts the process-wide unit back for the tests that follow.
    ~FeatureListAds() override { AdvertiseIDs::setAdNativeId(ads::testNativeUnitID); }

    std::shared_ptr<ui::View> container(double width = 160) {
        return std::make_shared<ui::View>(core::Rect2D{{0, 0}, {width, 200}});
    }
    std::shared_ptr<NativeAdWrapper> wrapper = NativeAdWrapper::create(provider);
};

TEST_F(FeatureListAds, EachContainerKeepsAnAdViewOfItsOwn) {
    const auto a = container(), b = container();
    // Nothing is held yet, so the container is remembered and gets its ad when the load is
    // answered.
    wrapper->showNativeAd(a, a->bounds());
    provider->answer("unit-native", true);
    ASSERT_EQ(a->subviews().size(), 1u);
    const auto firstView = a->subviews().front();
    EXPECT_EQ(provider->pendingFor("unit-native"), 1) << "the next ad loads while this one shows";

    // The load begun after the first ad is still open. The new container waits for it and does not
    // share the view already placed.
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
    // The second container starts no load of its own. The two queue for the one that is open.
    EXPECT_EQ(provider->pendingFor("unit-native"), 1);
    // One answer serves one container, in the order they asked. It also starts the next load,
    // which the second answer completes.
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
    // The flag says that the cell has asked, not that an ad is there: it is set before the load is
    // answered and in spite of the missing connection.
    EXPECT_TRUE(cell->isLoadedNative);
    provider->answer("unit-native", false);
    EXPECT_TRUE(cell->nativeAdViewContainer->subviews().empty());
    // The flag survives the failed load, so laying out again does not repeat the request.
    cell->layoutIfNeeded();
    EXPECT_EQ(provider->pendingFor("unit-native"), 0) << "a cell asks once until the connection changes";

    auto& center = core::NotificationCenter::defaultCenter();
    // The notification reports any change, so the cell has to ask whether there is a connection.
    // Here the answer is still no, and the next layout requests nothing.
    center.post(net::kReachabilityChangedNotification);  // the connection went
    cell->layoutIfNeeded();
    EXPECT_EQ(provider->pendingFor("unit-native"), 0);
    // Changed before the post, so the cell finds the connection back when it hears of it. The
    // layout that follows may then ask again.
    connected = true;
    center.post(net::kReachabilityChangedNotification);
    cell->layoutIfNeeded();
    ASSERT_EQ(provider->pendingFor("unit-native"), 1);
    provider->answer("unit-native", true);
    EXPECT_EQ(cell->nativeAdViewContainer->subviews().size(), 1u);
}

// Requests ask the provider for videos that start muted, and the end of a video ad's playback
// reaches the manager, which logs it; a still ad's controller has nobody to tell. The class keeps
// one manager of its own that the placements leave alone.
TEST_F(NativeAds, RequestsStartVideosMutedAndAVideosEndIsLogged) {
    EXPECT_EQ(&ZVRNativeAdManager::sharedInstance(), &ZVRNativeAdManager::sharedInstance());
    EXPECT_NE(&ZVRNativeAdManager::sharedInstance(), manager.get());
    struct Case {
        bool video;
        std::vector<std::string> logged;
    };
    for (const Case& c : {Case{true, {"ZVRNAd: Video playback has ended."}}, Case{false, {}}}) {
        SCOPED_TRACE(c.video ? "a video ad" : "a still ad");
        provider->nativeAd.hasVideoContent = c.video;
        // A new controller for each round, so a listener attached for the video ad cannot speak
        // for the still one.
        provider->nativeAd.videoController = std::make_shared<ads::VideoController>();
        manager->loadNativeForSettingInfo(holder, answers.completion());
        // The answer of the previous round has removed its load, so front() below is this round's
        // request.
        ASSERT_EQ(provider->loads.size(), 1u);
        EXPECT_TRUE(provider->loads.front().videoOptions.startMuted);
        provider->answer("unit-native", true);
        // Capturing starts after the ad has arrived, so the lines compared are those of the
        // playback's end alone.
        core::ConsoleCapture console;
        provider->nativeAd.videoController->playbackDidEnd();
        EXPECT_EQ(console.lines(), c.logged);
    }
}

// Every placement's interface file names a layout holding the assets the manager fills.
TEST(NativeAdLayouts, EachPlacementHasALayoutWithTheAssetsTheManagerFills) {
    // Layouts are looked up by these exact names, including the spelling of "GNAdViewPrjectCell".
    for (const char* name : {"GNAdMusicCell", "GNAdViewPromotion", "GNAdViewPrjectCell", "GNAdViewProjectFooter"}) {
        SCOPED_TRACE(name);
        const auto view = makeNativeAdLayout(name);
        ASSERT_TRUE(view);
        EXPECT_TRUE(view->headlineView && view->callToActionView && view->mediaView);
        view->layoutIfNeeded();
        EXPECT_GT(view->headlineView->frame().width(), 0);
        // A frame equals its intersection with the bounds just when it lies wholly inside them.
        EXPECT_EQ(view->bounds().intersection(view->callToActionView->frame()), view->callToActionView->frame()) << "inside the view";
    }
    // An unknown name gives a null view, which callers have to check for.
    EXPECT_FALSE(makeNativeAdLayout("GNAdViewElsewhere"));
}

// The second network's ad in its layout: hidden until filled, then the advertiser in both titles,
// the texts, "Sponsored" and the ad-choices mark in the top-right corner; its call to action and
// media open the ad, and a new ad takes over from the one before.
class PartnerNativeAds : public test::AdScreenFixture {
protected:
    // Counts the loads and keeps the reasons of failures. One instance serves all ads of a test,
    // so the numbers add up over them.
    struct Heard : ads::PartnerNativeAd::Delegate {
        int loaded = 0;
        std::vector<std::string> failures;
        void nativeAdDidLoad(ads::PartnerNativeAd&) override { ++loaded; }
        void nativeAdDidFail(ads::PartnerNativeAd&, const std::string& error) override { failures.push_back(error); }
    };
    std::shared_ptr<ads::PartnerNativeAd> loaded(const std::string& placement) {
        auto ad = ads::PartnerNativeAd::initWithPlacementID(placement, provider);
        // Set before the load starts, so that the outcome is heard however early it comes.
        ad->delegate = heard;
        ad->loadAdWithMediaCachePolicy(ads::PartnerNativeAd::MediaCachePolicy::all);
        EXPECT_TRUE(provider->answer(placement, true));
        return ad;
    }
    void tap(const ui::View& view) {
        // The tap point is worked out from frames, so the window is laid out first. Converting to
        // nullptr gives window coordinates, which is what the finger expects, and the run loop is
        // then drained so that the tap has taken effect on return.
        window->layoutIfNeeded();
        ui::test::Finger(*window).tap(view.convertPointTo({view.bounds().midX(), view.bounds().midY()}, nullptr));
        core::RunLoop::runUntilIdle();
    }
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
};

TEST_F(PartnerNativeAds, TheViewShowsTheAdOpensItFromItsCallToActionAndMediaAndLetsThePreviousGo) {
    std::vector<std::string> opened;
    // Links are recorded and not opened. The handler refers to opened and applies to the whole
    // process, so the desktop's own is put back at the end.
    media::URLOpener::shared().setHandler("https", [&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    provider->nativeAd.destination = "https://maker.example/";
    const auto first = loaded("partner-unit");
    EXPECT_EQ(heard->loaded, 1);
    EXPECT_TRUE(first->isAdValid());
    EXPECT_EQ(first->mediaCachePolicy(), ads::PartnerNativeAd::MediaCachePolicy::all);

    auto view = std::make_shared<NativeAdView>(core::Rect2D{{0, 0}, {320, 250}});
    // The view has to be in the window, since the taps below are delivered through it.
    window->addSubview(view);
    EXPECT_TRUE(view->isHidden()) << "nothing shows before an ad";
    view->fillWithNativeAd(first);
    view->layoutIfNeeded();
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(view->headerTitleLabel->text(), "Maker");
    EXPECT_EQ(view->footerTitleLabel->text(), "Maker");
    EXPECT_EQ(view->socialContextLabel->text(), "Store");
    EXPECT_EQ(view->bodyLabel->text(), "Body");
    EXPECT_EQ(view->sponsoredLabel->text(), "Sponsored");
    EXPECT_EQ(view->callToActionButton->title(ui::controlStateNormal), "Install");
    EXPECT_FALSE(view->adChoicesView->isHidden());
    // The view is 320 wide, so a right edge at 320 and a top at 0 put the mark in the corner.
    EXPECT_DOUBLE_EQ(view->adChoicesView->frame().maxX(), 320);
    EXPECT_DOUBLE_EQ(view->adChoicesView->frame().minY(), 0);
    EXPECT_EQ(view->iconView->layer().cornerRadius(), 8);
    EXPECT_TRUE(view->iconView->clipsToBounds());
    EXPECT_EQ(view->callToActionButton->layer().cornerRadius(), 6);
    EXPECT_TRUE(view->callToActionButton->clipsToBounds());
    EXPECT_EQ(first->registeredView(), view.get());
    const auto drawn = ui::Compositor::render(*view, 2);
    ASSERT_TRUE(drawn && img::Image::make(*drawn)->writePNG(test::outputPath("ads/partner-native-ad.png")));

    tap(*view->callToActionButton);
    tap(*view->mediaView);
    // The tap on the body must add nothing: the two entries expected below belong to the button
    // and the media.
    tap(*view->bodyLabel);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://maker.example/", "https://maker.example/"}))
        << "the call to action and the media open the ad, the rest does not";

    // Both ads use the same placement, so the destination is what tells them apart.
    provider->nativeAd.destination = "https://other.example/";
    const auto second = loaded("partner-unit");
    view->fillWithNativeAd(second);
    // Filling the view again releases the first ad. If it stayed registered, one tap on the button
    // could open both destinations.
    EXPECT_EQ(first->registeredView(), nullptr);
    EXPECT_EQ(second->registeredView(), view.get());
    // Clears the earlier openings, so that the list shows this one tap alone.
    opened.clear();
    tap(*view->callToActionButton);
    EXPECT_EQ(opened, std::vector<std::string>{"https://other.example/"}) << "only the ad shown now";
    media::URLOpener::shared().restoreDesktopHandler("https");
}

TEST_F(PartnerNativeAds, AFailedLoadIsToldWithItsReasonAndLeavesNoAd) {
    auto ad = ads::PartnerNativeAd::initWithPlacementID("partner-unit", provider);
    ad->delegate = heard;
    ad->loadAdWithMediaCachePolicy(ads::PartnerNativeAd::MediaCachePolicy::none);
    ASSERT_TRUE(provider->answer("partner-unit", false));
    // The provider's own reason reaches the delegate unchanged, once, and no load is counted
    // beside it.
    EXPECT_EQ(heard->failures, std::vector<std::string>{"no fill"});
    EXPECT_EQ(heard->loaded, 0);
    EXPECT_FALSE(ad->isAdValid());
}

}  // namespace
}  // namespace pellix
