#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/AdContent.hpp"
#include "platform/core/Result.hpp"

namespace pellix::ads {

// The largest side a house-ad picture may declare: a full-screen ad on the largest screens we
// draw, with room to spare. A larger declaration is refused before the file is read.
inline constexpr int kLargestHouseAdSide = 4096;
// The longest a load may be told to take, in seconds.
inline constexpr double kLongestHouseAdLoadDelay = 60;

// A picture file of the catalogue's folder and the size its description declares.
struct HousePicture {
    std::filesystem::path file;
    int width = 0;
    int height = 0;
};

// One house ad: its kind, picture and texts. A native ad's media is its picture.
struct HouseAd {
    AdKind kind = AdKind::interstitial;
    HousePicture picture;
    std::optional<HousePicture> icon;
    std::string headline;
    std::string body;
    std::string callToAction;
    std::optional<double> starRating;
    std::optional<std::string> store;
    std::optional<std::string> price;
    std::optional<std::string> advertiser;
    std::optional<std::string> link;  // a native ad's destination
};

// The house ads of the bundle, read from their JSON description: the units and the kind each
// serves, the ads with their pictures, how long a load takes and what share of loads fail (both
// for tests). Reading checks everything: a description that is not valid JSON, nests too deeply,
// names a picture that is missing or whose file differs from the size it declares, or declares one
// larger than kLargestHouseAdSide, is refused whole, with the reason.
struct HouseAdCatalogue {
    double loadDelay = 0;     // seconds from a request to its answer
    double failureRate = 0;   // 0…1: the share of loads answered with a failure, spread evenly
    std::map<std::string, AdKind> units;
    std::vector<HouseAd> ads;

    // The description's text, its pictures named relative to `folder`.
    static core::Result<HouseAdCatalogue> parse(std::string_view text, const std::filesystem::path& folder);
    // The description file, its pictures beside it.
    static core::Result<HouseAdCatalogue> read(const std::filesystem::path& file);
};

}  // namespace pellix::ads
