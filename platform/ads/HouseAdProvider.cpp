/*
 * Answers ad requests from a catalogue in memory. A load settles its outcome at once: it checks
 * the unit and its kind, applies the failure schedule, picks the unit's next ad and loads its
 * pictures. Only the delivery of that outcome waits, on the main queue. The count of loads is
 * shared by all units and kinds, while each unit keeps its own place in the rotation.
 */
#include "platform/ads/HouseAdProvider.hpp"

#include <cmath>
#include <vector>

#include "platform/ads/HouseFullScreenAd.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"

namespace pellix::ads {

namespace house_provider {

// Whether the n-th load (from 1) is one of the failures: with rate r, the failures are the loads
// where the running count ⌊n·r⌋ steps up, so they are spread evenly and every run repeats them.
bool isScheduledFailure(unsigned long long n, double rate) {
    // Without the slack, a product that rounds to just under a whole number would move a failure:
    // 100 × 0.29 gives 28.999999999999996 in doubles, and load 101 would fail instead of load 100.
    constexpr double slack = 1e-9;
    // With a rate of 0.25 the count goes 0, 0, 0, 1, so loads 4, 8, 12 fail; a rate of 1 fails
    // each load and 0 none. n must be at least 1, since n - 1 is unsigned and would wrap.
    return std::floor(static_cast<double>(n) * rate + slack) > std::floor(static_cast<double>(n - 1) * rate + slack);
}

// The catalogue holds only the path, so the picture is loaded at request time and can still fail,
// for instance if the file has gone since the catalogue was read.
core::Result<img::ImagePtr> picture(const HousePicture& picture) {
    auto image = img::Image::load(picture.file);
    if (!image) return core::Error{"the picture " + picture.file.filename().string() + " cannot be read: " + image.error()};
    return std::move(image).value();
}

}  // namespace house_provider

HouseAdProvider::HouseAdProvider(core::Result<HouseAdCatalogue> catalogue) : catalogue_(std::move(catalogue)) {}

std::shared_ptr<HouseAdProvider> HouseAdProvider::fromBundle() {
    const auto file = core::Bundle::path(bundledCatalogueName);
    auto catalogue = file ? HouseAdCatalogue::read(*file)
                          : core::Result<HouseAdCatalogue>(core::Error{std::string(bundledCatalogueName) + " is missing"});
    // The reason has to be logged before the next line moves the catalogue away.
    if (!catalogue) core::log(core::LogLevel::warning, "AD: no house ads: " + catalogue.error());
    return std::make_shared<HouseAdProvider>(std::move(catalogue));
}

// The pointer returned refers into catalogue_, which stays unchanged after construction, so it
// holds for as long as the provider lives.
core::Result<const HouseAd*> HouseAdProvider::nextAd(const std::string& adUnitID, AdKind kind) {
    // Counted before the checks, so refused requests also advance the schedule. At a rate of 0.25,
    // an unknown unit on load 4 uses up that failure, and the next one falls on load 8.
    ++loads_;
    if (!catalogue_) return core::Error{"No house ads: " + catalogue_.error()};
    const auto& catalogue = *catalogue_;
    const auto unit = catalogue.units.find(adUnitID);
    if (unit == catalogue.units.end()) return core::Error{"Invalid ad unit: " + adUnitID};
    if (unit->second != kind)
        return core::Error{"The ad unit " + adUnitID + " serves " + adKindName(unit->second) + " ads, not " +
                           adKindName(kind) + " ads"};
    // A scheduled failure returns before the unit's turn is counted, so the rotation does not skip
    // an ad.
    if (house_provider::isScheduledFailure(loads_, catalogue.failureRate))
        return core::Error{"The house ad failed to load (a scheduled failure)"};
    std::vector<const HouseAd*> ofKind;
    for (const auto& ad : catalogue.ads)
        if (ad.kind == kind) ofKind.push_back(&ad);
    if (ofKind.empty()) return core::Error{"No fill for the ad unit " + adUnitID};
    // A new unit starts at 0, so with two ads it serves the first, the second, then the first
    // again. The check for an empty list above prevents a modulo by zero. The turn is spent even
    // if the ad's picture then fails to load.
    return ofKind[turns_[adUnitID]++ % ofKind.size()];
}

template <class T>
void HouseAdProvider::answerLater(Completion<T> completion, core::Result<T> result) const {
    // The closure owns the completion and the result and does not refer to the provider, so the
    // answer still arrives if the provider is gone by then.
    const double delay = catalogue_ ? catalogue_->loadDelay : 0;
    core::DispatchQueue::main().asyncAfter(delay, [completion = std::move(completion), result = std::move(result)] {
        completion(result);
    });
}

core::Result<std::shared_ptr<FullScreenAd>> HouseAdProvider::fullScreenAd(const std::string& adUnitID, AdKind kind) {
    const auto ad = nextAd(adUnitID, kind);
    if (!ad) return core::Error{ad.error()};
    const auto image = house_provider::picture((*ad)->picture);
    if (!image) return core::Error{image.error()};
    return std::shared_ptr<FullScreenAd>(
        std::make_shared<HouseFullScreenAd>(adUnitID, *image, (*ad)->headline, (*ad)->callToAction));
}

void HouseAdProvider::loadInterstitial(const std::string& adUnitID,
                                       Completion<std::shared_ptr<FullScreenAd>> completion) {
    answerLater(std::move(completion), fullScreenAd(adUnitID, AdKind::interstitial));
}

void HouseAdProvider::loadAppOpen(const std::string& adUnitID, Completion<std::shared_ptr<FullScreenAd>> completion) {
    answerLater(std::move(completion), fullScreenAd(adUnitID, AdKind::appOpen));
}

void HouseAdProvider::loadNative(const std::string& adUnitID, const VideoOptions& videoOptions,
                                 Completion<NativeAd> completion) {
    // Stored before the outcome is known, so a request that fails updates it too.
    nativeVideoOptions_ = videoOptions;
    // The lambda gives the early returns one way out, so failures and successes alike go through
    // answerLater below.
    auto result = [&]() -> core::Result<NativeAd> {
        const auto ad = nextAd(adUnitID, AdKind::native);
        if (!ad) return core::Error{ad.error()};
        const HouseAd& house = **ad;
        const auto media = house_provider::picture(house.picture);
        if (!media) return core::Error{media.error()};
        // The values are matched by position, so a change in the order of NativeAd's fields must
        // be followed here. The cast makes the ratio fractional: 1200 × 628 gives about 1.91,
        // where integer division would give 1.
        NativeAd native{adUnitID, house.headline, house.body, house.callToAction, nullptr, house.starRating,
                        house.store, house.price, house.advertiser, *media,
                        static_cast<double>(house.picture.width) / house.picture.height, false, house.link};
        // An icon that was declared but cannot be loaded fails the whole request; the ad is not
        // served without it.
        if (house.icon) {
            const auto icon = house_provider::picture(*house.icon);
            if (!icon) return core::Error{icon.error()};
            native.icon = *icon;
        }
        return native;
    }();
    answerLater(std::move(completion), std::move(result));
}

void HouseAdProvider::loadBanner(const std::string& adUnitID, Completion<BannerAd> completion) {
    auto result = [&]() -> core::Result<BannerAd> {
        const auto ad = nextAd(adUnitID, AdKind::banner);
        if (!ad) return core::Error{ad.error()};
        const auto image = house_provider::picture((*ad)->picture);
        if (!image) return core::Error{image.error()};
        return BannerAd{adUnitID, *image, (*ad)->headline};
    }();
    answerLater(std::move(completion), std::move(result));
}

}  // namespace pellix::ads
