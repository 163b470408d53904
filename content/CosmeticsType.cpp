/*
 * Turns each makeup kind into its raw text through one switch, and finds the way back by searching
 * the kinds with that same switch.
 */
#include "content/CosmeticsType.hpp"

namespace pellix {

std::string_view rawValue(CosmeticsType type) {
    switch (type) {
        case CosmeticsType::Eye: return "eye";
        case CosmeticsType::Lip: return "lip";
        case CosmeticsType::Hair: return "hair";
    }
    return {};
}

std::optional<CosmeticsType> cosmeticsTypeFromRawValue(std::string_view raw) {
    for (CosmeticsType type : allCosmeticsTypes)
        if (rawValue(type) == raw) return type;
    return std::nullopt;
}

}  // namespace pellix
