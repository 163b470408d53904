/*
 * Drives the house ad provider from a load request to an ad on screen. A load answers through a
 * completion that runs later from the run loop, so a test starts the load, lets the loop or the
 * manual clock advance, and then reads the Answer that kept the result. The later tests skip
 * loading and present a full-screen ad directly, following it through its delegate's journal. The
 * tests also touch process-wide state, the URL opener's handlers and the resource path in the
 * environment, which they put back themselves.
 */
#include "platform/ads/HouseAdProvider.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/ads/HouseAdViewController.hpp"
#include "platform/ads/HouseFullScreenAd.hpp"
#include "platform/ads/UnifiedNativeAdView.hpp"
#include "platform/media/URLOpener.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Window.hpp"
#include "tests/platform/ads/HouseAdTestSupport.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"

namespace pellix::ads {
namespace {

// Keeps the last answer of a load.
template <class T>
struct Answer {
    // Two layers: empty while no answer has come, otherwise a result that may itself be an error.
    // Tests therefore check got before *got, and a second answer would replace the first.
    std::optional<core::Result<T>> got;
    // The callback points back at this object, so an Answer has to outlive its load. Tests run the
    // loop before the Answer leaves its scope.
    AdProvider::Completion<T> completion() {
        return [this](core::Result<T> result) { got = std::move(result); };
    }
};

class HouseAds : public ::testing::Test {
protected:
    // The parse result is passed on whole, so an error in the description would end up inside the
    // provider and show only when a load fails.
    std::shared_ptr<HouseAdProvider> provider(double delay = 0.25, double failureRate = 0) {
        return std::make_shared<HouseAdProvider>(
            HouseAdCatalogue::parse(test::HouseAdFolder::description(delay, failureRate).dump(), folder.root.path()));
    }
    // Time moves only when a test runs the loop for a stretch, which makes the delays exact and
    // costs no real waiting.
    core::ScopedManualClock clock;
    test::HouseAdFolder folder;
};

TEST_F(HouseAds, ALoadAnswersAfterTheCataloguesDelay) {
    Answer<std::shared_ptr<FullScreenAd>> answer;
    // The provider is a temporary that the test lets go at the end of this line, yet the answer
    // still has to arrive.
    provider(0.25)->loadInterstitial("i", answer.completion());
    // 0.2 seconds fall short of the 0.25 delay; the further 0.1 below brings the total to 0.3 and
    // past it.
    core::RunLoop::runFor(0.2);
    EXPECT_FALSE(answer.got);
    core::RunLoop::runFor(0.1);
    ASSERT_TRUE(answer.got);
    ASSERT_TRUE(*answer.got) << answer.got->error();
    EXPECT_EQ((**answer.got)->adUnitID(), "i");
}

TEST_F(HouseAds, AUnitTakesTheAdsOfItsKindInTurn) {
    // One provider serves all three loads, because the turn is remembered between them; a new one
    // each time would start over.
    auto ads = provider(0);
    std::vector<std::string> headlines;
    for (int i = 0; i < 3; ++i) {
        Answer<std::shared_ptr<FullScreenAd>> answer;
        ads->loadInterstitial("i", answer.completion());
        core::RunLoop::runUntilIdle();
        ASSERT_TRUE(answer.got && *answer.got);
        // A cast to a reference throws if the ad is of another type, so a wrong kind of ad cannot
        // pass unnoticed.
        headlines.push_back(dynamic_cast<HouseFullScreenAd&>(*answer.got->value()).headline());
    }
    // The description has two interstitials, so the third load comes round to the first again.
    EXPECT_EQ(headlines, (std::vector<std::string>{"First", "Second", "First"}));
}

TEST_F(HouseAds, ANativeAdCarriesItsAssets) {
    Answer<NativeAd> native;
    const auto ads = provider(0);
    ads->loadNative("n", {.startMuted = true}, native.completion());
    // Checked before the loop runs: the options have to be stored by the request itself, not when
    // the answer arrives.
    EXPECT_TRUE(ads->nativeVideoOptions().startMuted) << "the request's video options are kept";
    core::RunLoop::runUntilIdle();
    ASSERT_TRUE(native.got && *native.got);
    EXPECT_EQ((*native.got)->headline, "Native");
    EXPECT_DOUBLE_EQ((*native.got)->mediaAspectRatio, 2);
    EXPECT_TRUE((*native.got)->icon);
    EXPECT_EQ((*native.got)->starRating, 4.5);
    EXPECT_EQ((*native.got)->advertiser, "Maker");
    EXPECT_FALSE((*native.got)->price);
    EXPECT_EQ((*native.got)->destination, "pellix://newcontent?category=Party");
}

// A tap anywhere on a native ad's view, its call to action included, opens the ad's destination;
// an ad without one, or a view without an ad, opens nothing.
TEST_F(HouseAds, ATapOnANativeAdOpensItsDestination) {
    std::vector<std::string> opened;
    // The opener is shared by the whole process and this handler refers to a local vector, so it
    // has to be removed before the test ends. An ASSERT added in between could return early and
    // leave it in place.
    media::URLOpener::shared().setHandler("pellix", [&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    auto window = ui::test::makeWindow();
    auto view = std::make_shared<UnifiedNativeAdView>(core::Rect2D{{10, 10}, {94, 104}});
    view->callToActionView = std::make_shared<ui::Button>(ui::ButtonType::custom, core::Rect2D{{5, 79}, {84, 20}});
    // With interaction off the button does not take the touch itself, so a tap on it reaches the
    // ad view around it.
    view->callToActionView->setUserInteractionEnabled(false);
    view->addSubview(view->callToActionView);
    window->addSubview(view);
    struct Case {
        const char* what;
        std::optional<NativeAd> ad;
        std::vector<std::string> opens;
    };
    NativeAd withoutLink;
    withoutLink.adUnitID = "n";
    withoutLink.headline = "Native";
    NativeAd withLink = withoutLink;
    withLink.destination = "pellix://newcontent?category=Party";
    // All cases use the same view and nothing takes an ad away again, so the case without an ad
    // has to come first.
    const Case cases[] = {{"no ad yet", std::nullopt, {}},
                          {"an ad without a destination", withoutLink, {}},
                          {"an ad with one", withLink, {"pellix://newcontent?category=Party"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        opened.clear();
        if (c.ad) view->setNativeAd(*c.ad);
        // The button's centre in the ad view is (5 + 84 / 2, 79 + 20 / 2) = (47, 89); the view's
        // origin adds 10 to each, giving (57, 99) in the window.
        ui::test::Finger(*window).tap({10 + 47, 10 + 89});  // on the call to action
        core::RunLoop::runUntilIdle();
        EXPECT_EQ(opened, c.opens);
    }
    media::URLOpener::shared().setHandler("pellix", nullptr);
}

TEST_F(HouseAds, RequestsTheCatalogueCannotServeFailWithTheReason) {
    struct Case {
        const char* what;
        std::function<void(HouseAdProvider&, Answer<BannerAd>&)> load;
        const char* reason;
    };
    // Both are banner requests: "x" is no unit of the catalogue, while "n" exists but belongs to
    // native ads.
    const Case cases[] = {
        {"an unknown unit", [](HouseAdProvider& p, Answer<BannerAd>& a) { p.loadBanner("x", a.completion()); },
         "Invalid ad unit: x"},
        {"a unit of another kind", [](HouseAdProvider& p, Answer<BannerAd>& a) { p.loadBanner("n", a.completion()); },
         "serves native ads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Answer<BannerAd> answer;
        c.load(*provider(0), answer);
        core::RunLoop::runUntilIdle();
        // A refusal arrives through the completion like any other answer, so it is the error that
        // marks it and not silence.
        ASSERT_TRUE(answer.got);
        ASSERT_FALSE(*answer.got);
        EXPECT_NE(answer.got->error().find(c.reason), std::string::npos) << answer.got->error();
    }
}

TEST_F(HouseAds, TheFailureRateFailsAnEvenShareOfLoads) {
    auto ads = provider(0, 0.5);
    std::vector<bool> served;
    for (int i = 0; i < 6; ++i) {
        Answer<BannerAd> answer;
        ads->loadBanner("b", answer.completion());
        core::RunLoop::runUntilIdle();
        // A load that was never answered would count as not served, just like one that failed.
        served.push_back(answer.got && *answer.got);
    }
    // The failures follow a fixed pattern and not chance: at a rate of 0.5 the first load is
    // served and every second one fails, three of the six.
    EXPECT_EQ(served, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(HouseAds, ABadBundledCatalogueMeansNoAdsAndAConsoleLine) {
    std::filesystem::create_directories(folder.root.path() / "ads");
    std::ofstream(folder.root.path() / "ads" / "house-ads.json") << "{\"units\": [";
    const char* saved = std::getenv("PELLIX_RESOURCES");
    // Copied before setenv runs, because changing the environment may invalidate the text getenv
    // returned. After that the old pointer serves only to tell whether the variable was set at
    // all.
    const std::string savedValue = saved ? saved : "";
    setenv("PELLIX_RESOURCES", folder.root.path().c_str(), 1);
    // The capture has to exist before the provider is made, since the line is written while the
    // bundle is read.
    core::ConsoleCapture console;
    const auto ads = HouseAdProvider::fromBundle();
    // Put back before the first check, so no outcome of the checks can leave later tests reading
    // this folder. A variable that was not set is removed again and not left empty.
    if (saved)
        setenv("PELLIX_RESOURCES", savedValue.c_str(), 1);
    else
        unsetenv("PELLIX_RESOURCES");
    EXPECT_TRUE(console.contains("AD: no house ads: house-ads.json: not valid JSON")) << console.lines().size();
    // Even without a catalogue there is a provider, and a load on it is answered with an error, so
    // callers need no special case.
    Answer<std::shared_ptr<FullScreenAd>> answer;
    ads->loadInterstitial("i", answer.completion());
    core::RunLoop::runUntilIdle();
    ASSERT_TRUE(answer.got);
    EXPECT_FALSE(*answer.got);
}

TEST_F(HouseAds, TheBundledCatalogueServesItsUnits) {
    const auto ads = HouseAdProvider::fromBundle();
    Answer<std::shared_ptr<FullScreenAd>> interstitial;
    Answer<NativeAd> native;
    ads->loadInterstitial("house-interstitial-launch", interstitial.completion());
    ads->loadNative("house-native", {}, native.completion());
    // One second of clock time has to cover the load delay set in the bundled catalogue; a longer
    // delay there would leave both answers empty.
    core::RunLoop::runFor(1);
    ASSERT_TRUE(interstitial.got && native.got);
    EXPECT_TRUE(*interstitial.got) << interstitial.got->error();
    EXPECT_TRUE(*native.got) << native.got->error();
}

// A full-screen house ad covers the window once and tells its delegate what became of it.
class Presenting : public HouseAds {
protected:
    // Runs after the members below are initialised. The window gets its root and is made visible
    // here, because an ad can be presented only from a screen that is in a window.
    Presenting() {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        ad->setFullScreenContentDelegate(delegate);
    }
    // Keeps events and refusals in one list, so a test can compare their order as well as their
    // text.
    struct Journal : FullScreenContentDelegate {
        std::vector<std::string> lines;
        void adWillPresentFullScreenContent(FullScreenAd&) override { lines.push_back("will present"); }
        void adDidFailToPresentFullScreenContent(FullScreenAd&, const std::string& e) override { lines.push_back(e); }
        void adDidDismissFullScreenContent(FullScreenAd&) override { lines.push_back("dismissed"); }
    };
    // A tap on the screen's close button, where the window shows it.
    void tapClose(HouseAdViewController& screen) {
        // The button has its final frame only after layout; without this the tap could land where
        // the button is not yet.
        window->layoutIfNeeded();
        const ui::View& button = *screen.closeButton();
        // The null target converts the button's centre to window coordinates, which is what the
        // finger expects.
        ui::test::Finger(*window).tap(button.convertPointTo({button.bounds().midX(), button.bounds().midY()}, nullptr));
    }
    std::shared_ptr<ui::Window> window = ui::test::makeWindow();
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<Journal> delegate = std::make_shared<Journal>();
    std::shared_ptr<HouseFullScreenAd> ad =
        std::make_shared<HouseFullScreenAd>("i", img::Image::make(img::Bitmap(9, 16)), "Headline", "Open");
};

TEST_F(Presenting, TheCloseButtonEndsAnAdThatOnlyItsScreenHolds) {
    ad->presentFromRootViewController(*root);
    const auto screen = ad->presentedScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->view().window(), window.get());
    // Whoever loaded the ad may let it go once it is shown: the screen keeps it until it is closed.
    const std::weak_ptr<HouseFullScreenAd> shown = std::exchange(ad, nullptr);
    // The exchange emptied the fixture's pointer and its temporary died with that statement, so
    // the test itself no longer keeps the ad alive.
    ASSERT_FALSE(shown.expired());
    tapClose(*screen);
    EXPECT_EQ(screen->view().window(), nullptr);
    EXPECT_TRUE(shown.expired()) << "a closed ad is let go";
    EXPECT_EQ(delegate->lines, (std::vector<std::string>{"will present", "dismissed"}));
}

TEST_F(Presenting, ASecondPresentationFails) {
    ad->presentFromRootViewController(*root);
    tapClose(*ad->presentedScreen());
    ad->presentFromRootViewController(*root);
    // An ad is used up by its first showing, even after it was closed. The refusal comes as the
    // delegate's failure text, with no second "will present" before it.
    EXPECT_EQ(delegate->lines, (std::vector<std::string>{"will present", "dismissed", "The ad has already been shown."}));
}

TEST_F(Presenting, AScreenOutsideAWindowCannotPresent) {
    auto stray = std::make_shared<ui::ViewController>();
    // The view of this controller was never added to a window, so there is nothing for the ad to
    // cover.
    ad->presentFromRootViewController(*stray);
    EXPECT_EQ(delegate->lines, std::vector<std::string>{"The screen cannot present the ad."});
    EXPECT_FALSE(ad->presentedScreen());
}

// A window shows one full-screen ad at a time, whichever screen of it asks: the root, or a hidden
// screen of its own in the window (as interstitials are presented from). Once the first is closed
// the other may come.
TEST_F(Presenting, AnAdDoesNotComeOverAnotherInTheSameWindow) {
    auto host = std::make_shared<ui::ViewController>();
    window->addSubview(host->viewPtr());
    host->view().setHidden(true);
    // Both orders are tried, because the refusal must depend on the window and not on which of its
    // screens asked first.
    const std::pair<ui::ViewController*, ui::ViewController*> presenters[] = {{root.get(), host.get()}, {host.get(), root.get()}};
    for (const auto& [first, second] : presenters) {
        SCOPED_TRACE(first == root.get() ? "the root first" : "the hidden screen first");
        // New ads for each round, since one that has been shown cannot be shown again.
        auto shown = std::make_shared<HouseFullScreenAd>("a", img::Image::make(img::Bitmap(9, 16)), "Shown", "Open");
        auto later = std::make_shared<HouseFullScreenAd>("b", img::Image::make(img::Bitmap(9, 16)), "Later", "Open");
        auto journal = std::make_shared<Journal>();
        later->setFullScreenContentDelegate(journal);
        shown->presentFromRootViewController(*first);
        const auto screen = shown->presentedScreen();
        ASSERT_TRUE(screen);
        later->presentFromRootViewController(*second);
        EXPECT_EQ(journal->lines, std::vector<std::string>{"Another full-screen ad is on screen."});
        EXPECT_FALSE(later->presentedScreen());
        EXPECT_EQ(HouseAdViewController::shownIn(*window), screen);
        tapClose(*screen);
        EXPECT_FALSE(HouseAdViewController::shownIn(*window));
        // The same object as was refused above: a refusal does not use up an ad's single showing.
        later->presentFromRootViewController(*second);
        EXPECT_EQ(journal->lines.back(), "will present") << "a refused ad may come once the other has gone";
        // Closed so that the next round starts with no ad in the window.
        tapClose(*later->presentedScreen());
    }
}

}  // namespace
}  // namespace pellix::ads
