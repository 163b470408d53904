#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace pellix {

// The makeup kinds with downloadable looks. Their raw values build database paths,
// user-defaults keys and content folders.
enum class CosmeticsType { Eye, Lip, Hair };

inline constexpr std::array<CosmeticsType, 3> allCosmeticsTypes{CosmeticsType::Eye, CosmeticsType::Lip,
                                                                CosmeticsType::Hair};

std::string_view rawValue(CosmeticsType type);  // "eye", "lip", "hair"
// Only the three raw values, exactly as written, make a kind.
std::optional<CosmeticsType> cosmeticsTypeFromRawValue(std::string_view raw);

}  // namespace pellix
