/*
 * Hashes bytes into a fixed-width hexadecimal string.
 */
#include "platform/core/StableDigest.hpp"

#include <cstdint>
#include <cstdio>

namespace pellix::core {

std::string stableDigest(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Unsigned, or bytes from 0x80 up would be sign-extended where char is signed and change the
    // digest.
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace pellix::core
