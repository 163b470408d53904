#pragma once
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/Result.hpp"

namespace pellix::core {

// How deeply the JSON we read and write may nest: as deep as hosted realtime databases allow, and
// deeper than anything of ours needs. Deeper text is refused before it is parsed, and deeper values
// are not stored, so the recursive code that walks and writes values never meets one that could
// overflow its stack or grow a file without bound.
inline constexpr int kDeepestJsonNesting = 32;

// How deeply the objects and arrays of JSON text nest (strings are skipped); stops counting
// once past `limit`, so the answer is then limit + 1.
int jsonNestingDepth(std::string_view text, int limit);

// The JSON value of the text, or why it is refused ("nests more than 32 levels deep", "not valid JSON").
Result<nlohmann::json> parseJsonText(std::string_view text, int limit = kDeepestJsonNesting);

// Whether the value's objects and arrays nest at most `limit` levels; looks no deeper than that.
template <class Json>
bool nestsWithin(const Json& value, int limit = kDeepestJsonNesting) {
    if (!value.is_structured()) return true;
    if (limit <= 0) return false;
    for (const auto& child : value)
        if (!nestsWithin(child, limit - 1)) return false;
    return true;
}

}  // namespace pellix::core
