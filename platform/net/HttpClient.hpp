#pragma once
#include <cstddef>
#include <map>
#include <string>

#include "platform/core/Result.hpp"

namespace pellix::net {

struct HttpResponse {
    long status = 0;                             // 200 for a file:// read
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case
    bool isSuccess() const { return status >= 200 && status < 300; }
};

// Blocking transfers over libcurl (http, https and file URLs). Call from a background queue.
class HttpClient {
public:
    // A body is kept in memory, so it may not grow past a limit; 64 MiB unless the caller says.
    static constexpr std::size_t defaultBodyLimit = std::size_t{64} << 20;

    // A transport failure (no connection, time-out, bad URL) and a body larger than the limit
    // are errors; an HTTP error status is a response, for the caller to judge.
    static core::Result<HttpResponse> get(const std::string& url, double timeoutSeconds = 30,
                                          std::size_t bodyLimit = defaultBodyLimit);
};

}  // namespace pellix::net
