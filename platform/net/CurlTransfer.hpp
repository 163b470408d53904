#pragma once
#include <curl/curl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/net/DownloadFailure.hpp"

namespace pellix::net {

// A transfer handle with the rules every request of ours follows: redirects stay on the web
// (an http answer must not point at a local file), a time-out, and a body limit that a stated
// length over it is refused by before any byte arrives. Null when curl cannot start one; the
// caller cleans it up.
CURL* startCurlTransfer(const std::string& url, double timeoutSeconds, std::uint64_t bodyLimit);

// A header line as curl hands it over, as its name in lower case and its value without the blanks
// around it; none for a line that is no header (the status line, the blank end).
std::optional<std::pair<std::string, std::string>> parseHeaderLine(std::string_view line);

// The kind of failure of a transfer curl ended with `code` (not CURLE_OK), `bodyStarted` telling
// whether any byte of the answer had come by then; and of an HTTP error answer, by its status.
DownloadFailureKind failureOfTransfer(CURLcode code, bool bodyStarted);
DownloadFailureKind failureOfStatus(long status);

}  // namespace pellix::net
