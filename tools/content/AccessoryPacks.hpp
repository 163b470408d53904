#pragma once
#include <string>

#include "tools/content/ContentTree.hpp"

namespace pellix::tools {

inline constexpr int stickerSide = 512;

// The accessory packs: their records (the database's "Accessories" list) and their pictures
// "Accessories/<folder>/<n>.png", stickers with transparent surroundings.
Json writeAccessoryPacks(const ContentTree& tree);

// One sticker of a pack (straight-alpha BGRA, stickerSide × stickerSide).
cv::Mat drawSticker(const std::string& folder, int index);

}  // namespace pellix::tools
