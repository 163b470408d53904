#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pellix::media {

// Kinds of mail attachment by their raw values.
enum class MailMimeType : int { jpegImage = 1 };

// One mail to compose: recipients, subject, HTML body and at most one attachment.
struct ContactUsContent {
    std::vector<std::string> recipients;
    std::string subject;
    std::string htmlBody;
    std::vector<std::uint8_t> attachmentData;
    MailMimeType mimeType = MailMimeType::jpegImage;
    std::string fileName;
};

}  // namespace pellix::media
