/*
 * Converts byte by byte in both directions, so a multi-byte UTF-8 character becomes one escape per
 * byte.
 */
#include "platform/net/PercentEncoding.hpp"

#include <cctype>

namespace pellix::net {

std::string percentEncoded(std::string_view text, std::string_view alsoKeep) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, because isalnum is undefined for most negative values and a negative shift result
    // would index outside digits.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' ||
            alsoKeep.find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The slash, 0x2F, gives digits 2 and 15, hence %2F.
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

namespace percent_encoding {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace percent_encoding

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be there: for the text "%4", i + 2 is 2, which is the size, so there is
        // no result.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = percent_encoding::hexValue(text[i + 1]), low = percent_encoding::hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // For %41 this is 4 * 16 + 1 = 65, the letter A.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

}  // namespace pellix::net
