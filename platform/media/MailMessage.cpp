/*
 * Turns mail content into outgoing text: compose builds a complete MIME message, while plainText,
 * headerSafe and attachmentName also prepare the pieces handed to a mail program one by one.
 * compose checks the recipients first, then writes the headers, the HTML part and, when there is
 * data, one attachment part, separated by boundary lines. Both bodies go out as base64, so their
 * lines stay short and ASCII whatever they contain. The functions share no changing state.
 */
#include "platform/media/MailMessage.hpp"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

namespace pellix::media {

namespace {
constexpr const char* kCrlf = "\r\n";

bool isAscii(const std::string& text) {
    // Where char is signed, a byte such as 0xC3 is negative and would pass for ASCII without the
    // cast.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Base64 text cut into lines of 76 characters, as MIME bodies want.
std::string base64Lines(const std::uint8_t* data, std::size_t size) {
    const std::string flat = MailMessage::base64(data, size);
    std::string lines;
    // 76 is a multiple of 4, so no base64 group is split: 100 bytes become 136 characters, in
    // lines of 76 and 60. Empty data gives no line.
    for (std::size_t i = 0; i < flat.size(); i += 76) lines += flat.substr(i, 76) + kCrlf;
    return lines;
}

// Non-ASCII subjects become UTF-8 encoded words of at most 45 bytes each, never cutting a character.
std::string encodedSubject(const std::string& subject) {
    if (isAscii(subject)) return subject;
    std::string out;
    std::size_t start = 0;
    while (start < subject.size()) {
        // 45 bytes encode to 60 characters, and with 12 for the markers a word has 72, within the
        // limit of 75. The cut then backs up over UTF-8 continuation bytes: for 23 two-byte
        // letters, 46 bytes, it moves from 45 to 44.
        std::size_t end = std::min(subject.size(), start + 45);
        while (end < subject.size() && (static_cast<unsigned char>(subject[end]) & 0xC0) == 0x80) --end;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(subject.data() + start);
        // Mail readers drop the white space between neighbouring encoded words, so the folded line
        // adds nothing to the subject.
        out +=
            (out.empty() ? "" : "\r\n ") + std::string("=?UTF-8?B?") + MailMessage::base64(bytes, end - start) + "?=";
        start = end;
    }
    return out;
}

std::string rfc5322Date(std::chrono::system_clock::time_point when) {
    // Mail dates use English names in every locale, which strftime would not guarantee.
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    // The time is broken down in UTC, which is what makes the fixed +0000 true.
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[utc.tm_wday], utc.tm_mday,
                  months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

const char* mimeName(MailMimeType type) {
    return type == MailMimeType::jpegImage ? "image/jpeg" : "application/octet-stream";
}
}  // namespace

std::string MailMessage::base64(const std::uint8_t* data, std::size_t size) {
    static const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        // Three bytes are packed into 24 bits and read out six at a time. Missing bytes count as
        // zero and their digits become "=": the single byte 77 gives 19, 16 and two pads, "TQ==".
        const std::uint32_t n = (std::uint32_t{data[i]} << 16) | (i + 1 < size ? std::uint32_t{data[i + 1]} << 8 : 0) |
                                (i + 2 < size ? std::uint32_t{data[i + 2]} : 0);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < size ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < size ? alphabet[n & 63] : '=';
    }
    return out;
}

core::Result<bool> MailMessage::checkAddress(const std::string& address) {
    const auto at = address.find('@');
    // Requires exactly one "@" with text on both sides, no leading dash, and no spaces, control
    // characters or list and quoting punctuation. A display name with angle brackets is therefore
    // refused, while a domain without a dot and bytes above 0x7F pass.
    const bool plain =
        !address.empty() && address.front() != '-' && at != std::string::npos && at > 0 && at + 1 < address.size() &&
        address.find('@', at + 1) == std::string::npos && std::none_of(address.begin(), address.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u <= 0x20 || u == 0x7F || std::string_view(",;<>\"()[]\\:").find(c) != std::string_view::npos;
        });
    if (!plain) return core::Error{"not a plain mail address: \"" + headerSafe(address) + "\""};
    return true;
}

std::string MailMessage::headerSafe(const std::string& text) {
    std::string out;
    // Replaced one for one, so words stay apart and a CRLF becomes two spaces.
    for (char c : text) out += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
    return out;
}

std::string MailMessage::attachmentName(const std::string& fileName) {
    // Only the last path component is kept, so "a/b.jpg" gives "b.jpg" and "a/" gives nothing.
    // Quotes and backslashes go next, since they would end or escape the quoted name in the part's
    // headers.
    std::string name = std::filesystem::path(fileName).filename().string();
    std::erase_if(name, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || c == '"' || c == '\\' || c == '/';
    });
    // Both dot names mean folders, and runMailClient appends this name to a folder to get a file.
    return name.empty() || name == "." || name == ".." ? "attachment" : name;
}

std::string MailMessage::plainText(const std::string& html) {
    std::string text;
    for (std::size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            const auto close = html.find('>', i);
            // A "<" that is never closed ends the text: "a < b" comes out as "a ".
            if (close == std::string::npos) break;
            std::string tag = html.substr(i + 1, close - i - 1);
            std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return std::tolower(c); });
            // Matching the start of the tag also accepts a self-closing break or one with
            // attributes.
            if (tag.rfind("br", 0) == 0 || tag == "/p" || tag == "/div") text += '\n';
            i = close + 1;
            continue;
        }
        static const std::pair<const char*, char> entities[] = {{"&amp;", '&'},  {"&lt;", '<'},   {"&gt;", '>'},
                                                                {"&quot;", '"'}, {"&#39;", '\''}, {"&nbsp;", ' '}};
        bool replaced = false;
        for (const auto& [entity, c] : entities)
            if (html.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
                text += c;
                // Skipping the whole entity keeps its result from being decoded again: "&amp;lt;"
                // yields "&lt;" and not "<".
                i += std::char_traits<char>::length(entity);
                replaced = true;
                break;
            }
        if (!replaced) text += html[i++];
    }
    return text;
}

core::Result<std::string> MailMessage::compose(const ContactUsContent& content, const MailEnvelope& envelope) {
    if (content.recipients.empty()) return core::Error{"a mail needs at least one recipient"};
    std::string to;
    for (const auto& address : content.recipients) {
        if (auto valid = checkAddress(address); !valid) return core::Error{valid.error()};
        to += (to.empty() ? "" : ", ") + address;
    }
    // The base64 alphabet has no underscore, so this boundary cannot turn up inside a body.
    const std::string boundary = "=_pellix_" + envelope.messageId;
    std::string m;
    m += "From: " + headerSafe(envelope.from) + kCrlf;
    m += "To: " + to + kCrlf;
    // Line breaks are removed before encoding; the other way round, the folds between encoded
    // words would be lost.
    m += "Subject: " + encodedSubject(headerSafe(content.subject)) + kCrlf;
    m += "Date: " + rfc5322Date(envelope.date) + kCrlf;
    m += "Message-ID: <" + headerSafe(envelope.messageId) + ">" + kCrlf;
    m += std::string("MIME-Version: 1.0") + kCrlf;
    m += std::string("X-Unsent: 1") + kCrlf;
    // The second line break makes the empty line that ends the headers; each part's own headers
    // end the same way.
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + kCrlf + kCrlf;

    m += "--" + boundary + kCrlf;
    m += std::string("Content-Type: text/html; charset=UTF-8") + kCrlf;
    m += std::string("Content-Transfer-Encoding: base64") + kCrlf + kCrlf;
    m += base64Lines(reinterpret_cast<const std::uint8_t*>(content.htmlBody.data()), content.htmlBody.size());
    if (!content.attachmentData.empty()) {
        const std::string name = attachmentName(content.fileName);
        m += "--" + boundary + kCrlf;
        m += std::string("Content-Type: ") + mimeName(content.mimeType) + "; name=\"" + name + "\"" + kCrlf;
        m += "Content-Disposition: attachment; filename=\"" + name + "\"" + kCrlf;
        m += std::string("Content-Transfer-Encoding: base64") + kCrlf + kCrlf;
        m += base64Lines(content.attachmentData.data(), content.attachmentData.size());
    }
    // The two trailing dashes mark the end of the last part.
    m += "--" + boundary + "--" + kCrlf;
    return m;
}

}  // namespace pellix::media
