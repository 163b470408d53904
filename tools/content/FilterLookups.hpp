#pragma once
#include "tools/content/ContentTree.hpp"

namespace pellix::tools {

// The lookup pictures of the six filter categories under "Filters": "NN.Category/lookupNN.png",
// lookup01 of each being the unchanged picture ("None").
void writeFilterLookups(const ContentTree& tree);

}  // namespace pellix::tools
