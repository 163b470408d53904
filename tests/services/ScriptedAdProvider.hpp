/*
 * Turns each ad request into a queued entry whose closure holds the caller's completion, so a test
 * decides when and how it ends. Answering an entry with true builds an ad on the spot and hands it
 * over; false hands over an error. Interstitial and app-open loads share one path, while native
 * and banner loads build their own kinds of ad. The queue has no lock, so requests and answers
 * must not run at the same time on different threads. Most closures point back to the provider,
 * which therefore has to outlive them.
 */
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ads/AdProvider.hpp"
#include "platform/ads/HouseFullScreenAd.hpp"
#include "platform/image/Image.hpp"

namespace pellix::test {

// An ad provider whose loads wait until the test answers them (or never, when it does not).
class ScriptedAdProvider : public ads::AdProvider {
public:
    struct Load {
        std::string adUnit;
        // Only recorded for the test to inspect: answer() and pendingFor() match on the ad unit
        // alone.
        ads::AdKind kind;
        std::function<void(bool success)> answer;
        std::vector<std::string> testDevices;  // as installed when the load was asked for
        ads::VideoOptions videoOptions;        // a native load's
    };

    void loadInterstitial(const std::string& adUnit, Completion<std::shared_ptr<ads::FullScreenAd>> completion) override {
        fullScreen(adUnit, ads::AdKind::interstitial, std::move(completion));
    }
    void loadAppOpen(const std::string& adUnit, Completion<std::shared_ptr<ads::FullScreenAd>> completion) override {
        fullScreen(adUnit, ads::AdKind::appOpen, std::move(completion));
    }
    void loadNative(const std::string& adUnit, const ads::VideoOptions& videoOptions, Completion<ads::NativeAd> completion) override {
        loads.push_back({adUnit, ads::AdKind::native, [this, adUnit, completion](bool success) {
                             if (!success) return completion(core::Error{"no fill"});
                             // Copied when the load is answered, not when it is asked for, so a
                             // test can still change nativeAd in between. The copy then gets the
                             // requested unit in place of the empty one.
                             ads::NativeAd ad = nativeAd;
                             ad.adUnitID = adUnit;
                             completion(ad);
                         }, testDeviceIdentifiers(), videoOptions});
    }
    void loadBanner(const std::string& adUnit, Completion<ads::BannerAd> completion) override {
        loads.push_back({adUnit, ads::AdKind::banner, [adUnit, completion](bool success) {
                             if (!success) return completion(core::Error{"no fill"});
                             completion(ads::BannerAd{adUnit, picture(), "banner"});
                         }, testDeviceIdentifiers(), {}});
    }

    // Answers the oldest unanswered load of the unit; false when there is none.
    bool answer(const std::string& adUnit, bool success) {
        const auto it = std::find_if(loads.begin(), loads.end(), [&](const Load& l) { return l.adUnit == adUnit; });
        if (it == loads.end()) return false;
        // The closure is moved out and its entry erased before it runs, because the completion may
        // ask for another load and so change the vector under the iterator. With A, B, A waiting,
        // answering A takes the first, and pendingFor(A) is already 1 inside the completion.
        auto answer = std::move(it->answer);
        loads.erase(it);
        answer(success);
        // True means that a load was found and answered, even when the answer was a failure.
        return true;
    }
    int pendingFor(const std::string& adUnit) const {
        return static_cast<int>(std::count_if(loads.begin(), loads.end(), [&](const Load& l) { return l.adUnit == adUnit; }));
    }

    static img::ImagePtr picture() { return img::Image::make(img::Bitmap(8, 8)); }

    std::vector<Load> loads;  // unanswered, oldest first
    // Full-screen ads handed out, in the order of the answers. Sharing ownership keeps them open
    // to inspection after the code under test has dropped them.
    std::vector<std::shared_ptr<ads::HouseFullScreenAd>> served;
    // The aspect ratio is set by hand and does not follow from the 8 by 8 picture.
    ads::NativeAd nativeAd{.adUnitID = "", .headline = "Headline", .body = "Body", .callToAction = "Install", .icon = picture(),
                           .starRating = 4.5, .store = "Store", .price = "Free", .advertiser = "Maker",
                           .mediaImage = picture(), .mediaAspectRatio = 2, .hasVideoContent = false, .destination = std::nullopt};

private:
    void fullScreen(const std::string& adUnit, ads::AdKind kind, Completion<std::shared_ptr<ads::FullScreenAd>> completion) {
        loads.push_back({adUnit, kind, [this, adUnit, completion](bool success) {
                             if (!success) return completion(core::Error{"no fill for " + adUnit});
                             auto ad = std::make_shared<ads::HouseFullScreenAd>(adUnit, picture(), "Headline", "Open");
                             // Recorded before the completion runs, so the ad can already be found
                             // here from inside it.
                             served.push_back(ad);
                             completion(std::shared_ptr<ads::FullScreenAd>(ad));
                         }, testDeviceIdentifiers(), {}});
    }
};

}  // namespace pellix::test
