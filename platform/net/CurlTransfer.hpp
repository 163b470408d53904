#pragma once
#include <curl/curl.h>

#include <cstdint>
#include <string>

namespace pellix::net {

// A transfer handle with the rules every request of ours follows: redirects stay on the web
// (an http answer must not point at a local file), a time-out, and a body limit that a stated
// length over it is refused by before any byte arrives. Null when curl cannot start one; the
// caller cleans it up.
CURL* startCurlTransfer(const std::string& url, double timeoutSeconds, std::uint64_t bodyLimit);

}  // namespace pellix::net
