#pragma once
#include <filesystem>

namespace pellix::tools {

// The bundle pictures of the makeup thumbnails, written into `folder`: "lipthumb.png" (a mouth on
// skin, 512 × 512) with "mask_lip_upper.png" and "mask_lip_lower.png" (white where each lip is),
// and "hair_thumb_texture.png" (a lock of mid-brown hair on a clear ground, 256 × 256).
void writeMakeupBundlePictures(const std::filesystem::path& folder);

}  // namespace pellix::tools
