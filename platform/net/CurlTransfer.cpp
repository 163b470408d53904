/*
 * Prepares curl handles with common limits and translates what curl reports into the program's own
 * terms. A caller adds its callbacks to the handle and performs the transfer, reading headers
 * through the line parser as they arrive. Afterwards a curl error code or an HTTP status is turned
 * into a failure kind.
 */
#include "platform/net/CurlTransfer.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <mutex>

namespace pellix::net {

CURL* startCurlTransfer(const std::string& url, double timeoutSeconds, std::uint64_t bodyLimit) {
    // Concurrent first callers wait here until curl's global set-up is done, which must precede
    // any handle.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) return nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Keeps curl from using signals for time-outs, which is unsuitable in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Curl takes milliseconds: 1.5 becomes 1500, and 0 sets no time limit.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000));
    // curl_off_t is signed, so a limit of UINT64_MAX is capped at INT64_MAX instead of turning
    // negative.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::min<std::uint64_t>(bodyLimit, INT64_MAX)));
    return curl;
}

std::optional<std::pair<std::string, std::string>> parseHeaderLine(std::string_view line) {
    // The first colon ends the name, so a value may hold colons itself, as a time like 10:30:00
    // does.
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string name(line.substr(0, colon));
    // Taken as unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string_view value = line.substr(colon + 1);
    const auto first = value.find_first_not_of(" \t");
    const auto last = value.find_last_not_of(" \t\r\n");
    return std::pair{std::move(name), first == std::string_view::npos ? std::string()
                                                                      : std::string(value.substr(first, last - first + 1))};
}

DownloadFailureKind failureOfTransfer(CURLcode code, bool bodyStarted) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
            return DownloadFailureKind::noConnection;
        case CURLE_FILE_COULDNT_READ_FILE: return DownloadFailureKind::notOnServer;
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            // Silence or a dropped connection before the answer is a server out of reach.
            return bodyStarted ? DownloadFailureKind::cutOff : DownloadFailureKind::noConnection;
        case CURLE_PARTIAL_FILE: return DownloadFailureKind::cutOff;
        case CURLE_FILESIZE_EXCEEDED: return DownloadFailureKind::tooLarge;
        // A progress callback that returns non-zero ends here, so a caller that also aborts for
        // other reasons must tell those apart first.
        case CURLE_ABORTED_BY_CALLBACK: return DownloadFailureKind::stopped;
        default: return DownloadFailureKind::other;
    }
}

DownloadFailureKind failureOfStatus(long status) {
    // 410 means gone for good and counts like 404; others, such as 403 or 500, become serverError.
    return status == 404 || status == 410 ? DownloadFailureKind::notOnServer : DownloadFailureKind::serverError;
}

}  // namespace pellix::net
