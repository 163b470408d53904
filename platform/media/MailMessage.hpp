#pragma once
#include <chrono>
#include <string>

#include "platform/core/Result.hpp"
#include "platform/media/ContactUsContent.hpp"

namespace pellix::media {

// What a message carries besides its content.
struct MailEnvelope {
    std::string from;
    std::chrono::system_clock::time_point date;
    std::string messageId;  // without the angle brackets
};

// Mail texts as they go out. Recipients must be plain addresses; subjects and file names lose
// line breaks and quotes, so no text can add a header of its own.
class MailMessage {
public:
    static core::Result<bool> checkAddress(const std::string& address);
    // The whole message as RFC 5322 text with MIME parts, lines ending in CRLF, marked unsent so
    // mail programs open it as a draft.
    static core::Result<std::string> compose(const ContactUsContent& content, const MailEnvelope& envelope);
    // The body for programs that take plain text: line breaks for <br> and paragraph ends, tags
    // dropped, the common entities decoded.
    static std::string plainText(const std::string& html);
    // A single-line subject.
    static std::string headerSafe(const std::string& text);
    // A plain file name for the attachment ("attachment" when nothing usable is left).
    static std::string attachmentName(const std::string& fileName);
    static std::string base64(const std::uint8_t* data, std::size_t size);
};

}  // namespace pellix::media
