#pragma once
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
    // A transport failure (no connection, time-out, bad URL) is an error; an HTTP error status
    // is a response, for the caller to judge.
    static core::Result<HttpResponse> get(const std::string& url, double timeoutSeconds = 30);
};

}  // namespace pellix::net
