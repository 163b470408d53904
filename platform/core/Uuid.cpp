/*
 * Fills sixteen bytes from the kernel, overwrites the version and variant bits, and prints them as
 * dashed hexadecimal.
 */
#include "platform/core/Uuid.hpp"

#include <sys/random.h>

#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/core/Fatal.hpp"

namespace pellix::core {

std::string makeUuidString() {
    std::array<std::uint8_t, 16> bytes{};
    // The kernel's generator: unique across forked processes, unlike a seeded engine.
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // The call may give fewer bytes than asked for, so each turn asks for the rest.
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) fatal("no random bytes for a UUID");
        filled += static_cast<std::size_t>(got);
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    // Byte 8 ends up in 80 … BF, so the fourth group starts with 8, 9, A or B.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // 32 digits, 4 dashes and the closing zero.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

}  // namespace pellix::core
