#include "foundation/FeatureIndex.hpp"

#include <array>

namespace pellix {
namespace {

// Indexed by the raw value; "glimora" is lower case in the analytics events.
constexpr std::array<std::string_view, FeatureIndex::count> kFeatureNames{
    "Face", "glimora", "Makeup", "Filters", "Adjust", "Accessories",
};

}  // namespace

std::optional<FeatureIndex> FeatureIndex::fromRawValue(std::int64_t rawValue) {
    if (rawValue < 0 || rawValue >= count) return std::nullopt;
    return FeatureIndex(static_cast<Case>(rawValue));
}

std::string_view FeatureIndex::name() const { return kFeatureNames[static_cast<std::size_t>(value_)]; }

}  // namespace pellix
