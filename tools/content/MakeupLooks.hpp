#pragma once
#include "tools/content/ContentTree.hpp"

namespace pellix::tools {

// The makeup catalogues ("Makeup/lip", "Makeup/hair", "Makeup/eye": one child per category, one
// item per element) and the pictures their items point to under "makeup/<kind>".
Json writeLipLooks(const ContentTree& tree);
Json writeHairLooks(const ContentTree& tree);
Json writeEyelashLooks(const ContentTree& tree);

}  // namespace pellix::tools
