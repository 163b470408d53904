#pragma once
#include <filesystem>

namespace pellix::tools {

// The bundle's "teeth_lookup_1.png": a lookup picture that whitens teeth: yellowed, bright,
// low-chroma colours move toward a clean white, saturated and dark colours barely move.
void writeTeethLookup(const std::filesystem::path& file);

}  // namespace pellix::tools
