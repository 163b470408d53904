#pragma once
// Reading back what a composed message carries.
#include <cstdint>
#include <string>
#include <vector>

namespace pellix::test {

// The bytes of base64 text; whatever is not of the alphabet (line ends, padding) is passed over.
inline std::vector<std::uint8_t> decodedBase64(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> out;
    unsigned buffer = 0;
    int bits = 0;
    for (const char c : text) {
        const auto at = alphabet.find(c);
        if (at == std::string::npos) continue;
        buffer = (buffer << 6) | static_cast<unsigned>(at);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

// The bytes of the message's MIME part that names the file; none when no part does.
inline std::vector<std::uint8_t> attachedFile(const std::string& message, const std::string& fileName) {
    const auto named = message.find("filename=\"" + fileName + "\"");
    if (named == std::string::npos) return {};
    const auto body = message.find("\r\n\r\n", named);
    if (body == std::string::npos) return {};
    const auto end = message.find("\r\n--", body);
    return decodedBase64(message.substr(body + 4, end == std::string::npos ? std::string::npos : end - body - 4));
}

}  // namespace pellix::test
