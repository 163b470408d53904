#pragma once

namespace pellix {

// What the screens know of the ads they make room for.
struct AdvertiseIDs {
    // The height of the editor's banner ad, in points.
    static constexpr double bannerHeight = 50;
};

}  // namespace pellix
