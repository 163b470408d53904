/*
 * Checks UTF-8 one sequence at a time: the lead byte gives the length, the bytes after it must be
 * continuations, and lead and second byte together must fall in the allowed ranges.
 */
#include "platform/core/Utf8.hpp"

namespace pellix::core {

std::size_t utf8Length(std::string_view text, std::size_t i) {
    if (i >= text.size()) return 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // The second byte's range rules out the overlong forms, the surrogates and what lies past U+10FFFF.
    const unsigned char second = length > 1 ? byte(i + 1) : 0;
    // C0 and C1 could only begin overlong forms: C1 81 would spell 41, a plain one-byte character.
    if (length == 2 && lead < 0xC2) return 0;
    if (length == 3 && ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F))) return 0;
    if (length == 4 && ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F) || lead > 0xF4)) return 0;
    return length;
}

bool isUtf8(std::string_view text) {
    // Steps from one sequence's end to the next; empty text passes.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8Length(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace pellix::core
