#pragma once
#include "tools/content/ContentTree.hpp"

namespace pellix::tools {

// The promotion cards ("Promotion/Promotions") with their pictures under "Promotions".
Json writePromotions(const ContentTree& tree);
// The remote tutorial list ("Tutorial": "tutorial00", "tutorial01", …) with its thumbnails under
// "Tutorials"; the videos it names come with the tutorial videos.
Json writeTutorialList(const ContentTree& tree);

}  // namespace pellix::tools
