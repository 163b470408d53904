#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/ads/AdProvider.hpp"
#include "platform/ads/HouseAdCatalogue.hpp"

namespace pellix::ads {

// Serves the house ads of a catalogue, with no network: each unit takes the ads of its kind in
// turn; every load answers after the catalogue's delay (on the current clock), and the
// catalogue's failure rate turns an even share of loads into failures. Without a catalogue every
// load fails with the reason the catalogue was refused. Main thread only.
class HouseAdProvider : public AdProvider {
public:
    explicit HouseAdProvider(core::Result<HouseAdCatalogue> catalogue);
    // Over the bundle's "ads/house-ads.json"; a refused one is named on the console.
    static std::shared_ptr<HouseAdProvider> fromBundle();

    void loadInterstitial(const std::string& adUnitID, Completion<std::shared_ptr<FullScreenAd>> completion) override;
    void loadAppOpen(const std::string& adUnitID, Completion<std::shared_ptr<FullScreenAd>> completion) override;
    // House ads carry still pictures only: the video options are kept, and play no part.
    void loadNative(const std::string& adUnitID, const VideoOptions& videoOptions, Completion<NativeAd> completion) override;
    // The video options of the latest native request.
    const VideoOptions& nativeVideoOptions() const { return nativeVideoOptions_; }
    void loadBanner(const std::string& adUnitID, Completion<BannerAd> completion) override;

    static constexpr const char* bundledCatalogueName = "ads/house-ads.json";

private:
    // The next ad of the unit, or why the load fails.
    core::Result<const HouseAd*> nextAd(const std::string& adUnitID, AdKind kind);
    // Answers after the catalogue's delay.
    template <class T>
    void answerLater(Completion<T> completion, core::Result<T> result) const;
    core::Result<std::shared_ptr<FullScreenAd>> fullScreenAd(const std::string& adUnitID, AdKind kind);

    core::Result<HouseAdCatalogue> catalogue_;
    std::map<std::string, std::size_t> turns_;  // per unit: how many ads it has served
    unsigned long long loads_ = 0;
    VideoOptions nativeVideoOptions_;
};

}  // namespace pellix::ads
