/*
 * Measures UTF-8 text in UTF-16 units, clips long text and swaps blanks for underscores. Measuring
 * and clipping both step through characterBytes, so they agree on where a character starts and
 * what it costs. Nothing is kept between calls.
 */
#include "services/AnalyticsText.hpp"

#include <algorithm>

namespace pellix {
namespace {
constexpr std::size_t kLongestWholeText = 40;
constexpr std::size_t kClippedLength = 39;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes of the character starting at `at`; a malformed byte counts as a character of its own.
std::size_t characterBytes(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text counts as one byte, which keeps the loop below
    // within the text.
    if (at + length > text.size()) return 1;
    for (std::size_t i = 1; i < length; ++i)
        if (!isContinuation(static_cast<unsigned char>(text[at + i]))) return 1;
    return length;
}

// Characters beyond the basic plane take two UTF-16 units.
std::size_t unitsOf(std::size_t bytes) { return bytes == 4 ? 2 : 1; }
}  // namespace

std::size_t utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t bytes = characterBytes(utf8, at);
        units += unitsOf(bytes);
        at += bytes;
    }
    return units;
}

std::string clippedForAnalytics(std::string_view utf8) {
    if (utf16Length(utf8) <= kLongestWholeText) return std::string(utf8);
    std::size_t units = 0;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::size_t bytes = characterBytes(utf8, at);
        // With 38 units taken, a four-byte character would make 40, so the loop stops and the
        // result has 38 units, not 39.
        if (units + unitsOf(bytes) > kClippedLength) break;
        units += unitsOf(bytes);
        at += bytes;
    }
    return std::string(utf8.substr(0, at));
}

std::string replacingBlanks(std::string text) {
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

}  // namespace pellix
