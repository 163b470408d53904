#pragma once
#include <vector>

#include "panels/AccessoriesView.hpp"
#include "platform/image/Bitmap.hpp"

namespace pellix::accessories {

// The background with the accessories drawn over it in order (premultiplied source-over), each
// only within its drawn pixels; the background gives the size. Spread over all cores.
img::Bitmap flattenAccessories(const img::Bitmap& background, const std::vector<DrawnAccessory>& accessories);

}  // namespace pellix::accessories
