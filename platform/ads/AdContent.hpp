#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/VideoController.hpp"
#include "platform/image/Image.hpp"

namespace pellix::ads {

// The kinds of ad a unit serves.
enum class AdKind { interstitial, appOpen, native, banner };

// The kind of that name ("interstitial", "appOpen", "native", "banner"); nothing for another.
std::optional<AdKind> adKindNamed(const std::string& name);
const char* adKindName(AdKind kind);

// The assets of a native ad, which the placement lays out in its own view; any text but the
// headline may be missing.
struct NativeAd {
    std::string adUnitID;
    std::string headline;
    std::string body;
    std::string callToAction;
    img::ImagePtr icon;                     // none when the ad has no icon
    std::optional<double> starRating;       // 0…5; none when the ad has no rating
    std::optional<std::string> store;
    std::optional<std::string> price;
    std::optional<std::string> advertiser;
    img::ImagePtr mediaImage;
    double mediaAspectRatio = 1;            // width ÷ height of the media
    bool hasVideoContent = false;           // house ads carry still pictures only
    std::optional<std::string> destination; // the address a click on the ad opens; none: a click does nothing
    // The playback of the video, when the ad has one.
    std::shared_ptr<VideoController> videoController = std::make_shared<VideoController>();
};

// What a banner shows.
struct BannerAd {
    std::string adUnitID;
    img::ImagePtr picture;
    std::string headline;
};

}  // namespace pellix::ads
