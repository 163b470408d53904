/*
 * Measures in one pass how deep the brackets of a JSON text nest, and parses only text within the
 * limit, so deeper text never builds a value.
 */
#include "platform/core/JsonNesting.hpp"

#include <string>

namespace pellix::core {

int jsonNestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                // Stops early: with a limit of 2, "[[[[" gives 3.
                if (++depth > deepest && (deepest = depth) > limit) return deepest;
                break;
            case ']':
            case '}': --depth; break;
            default: break;
        }
    }
    return deepest;
}

Result<nlohmann::json> parseJsonText(std::string_view text, int limit) {
    if (jsonNestingDepth(text, limit) > limit)
        return Error{"nests more than " + std::to_string(limit) + " levels deep"};
    // Without exceptions, bad text gives a discarded value.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) return Error{"not valid JSON"};
    return json;
}

}  // namespace pellix::core
