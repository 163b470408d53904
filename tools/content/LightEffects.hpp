#pragma once
#include "tools/content/ContentTree.hpp"

namespace pellix::tools {

inline constexpr int lightEffectCount = 44;

// The light-effect overlays under "lightFX": "All/overlayNN/content.png" (light with alpha, laid
// over the photo) and "All/overlayNN/thumb.png" (the same light over a dark backdrop).
void writeLightEffects(const ContentTree& tree);

}  // namespace pellix::tools
