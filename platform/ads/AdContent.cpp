/*
 * Turns ad kinds into names and back through one table, so both directions agree.
 */
#include "platform/ads/AdContent.hpp"

#include <array>
#include <utility>

namespace pellix::ads {

namespace {
// A new AdKind needs a row here, or adKindName answers "unknown" for it.
constexpr std::array<std::pair<AdKind, const char*>, 4> kAdKindNames{{
    {AdKind::interstitial, "interstitial"},
    {AdKind::appOpen, "appOpen"},
    {AdKind::native, "native"},
    {AdKind::banner, "banner"},
}};
}  // namespace

std::optional<AdKind> adKindNamed(const std::string& name) {
    // The match is exact: "appopen" finds nothing.
    for (const auto& [kind, text] : kAdKindNames)
        if (name == text) return kind;
    return std::nullopt;
}

const char* adKindName(AdKind kind) {
    for (const auto& [each, text] : kAdKindNames)
        if (each == kind) return text;
    return "unknown";
}

}  // namespace pellix::ads
