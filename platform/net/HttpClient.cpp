/*
 * Runs one blocking libcurl transfer and gathers its answer in memory. `get` gives libcurl two
 * callbacks that write straight into locals of that call, the body up to a limit and the headers
 * into a map, and then turns the transfer's end into a response or an error.
 */
#include "platform/net/HttpClient.hpp"

#include "platform/net/CurlTransfer.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace pellix::net {
namespace {
struct BodyTarget {
    std::string* body;
    std::size_t limit;
    bool overLimit = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* target) {
    auto& body = *static_cast<BodyTarget*>(target);
    // The body never outgrows the limit, so the subtraction cannot wrap: with a limit of 100 and
    // 90 bytes held, 10 more fit and 11 are refused.
    if (size * count > body.limit - body.body->size()) {
        body.overLimit = true;
        return 0;  // ends the transfer
    }
    body.body->append(data, size * count);
    return size * count;
}

size_t collectHeader(char* data, size_t size, size_t count, void* target) {
    // A repeated header name keeps its last value. Lines that do not parse still count as taken,
    // because libcurl ends the transfer on a shorter count.
    if (auto header = parseHeaderLine({data, size * count}))
        (*static_cast<std::map<std::string, std::string>*>(target))[header->first] = std::move(header->second);
    return size * count;
}
}  // namespace

core::Result<HttpResponse> HttpClient::get(const std::string& url, double timeoutSeconds, std::size_t bodyLimit) {
    CURL* curl = startCurlTransfer(url, timeoutSeconds, bodyLimit);
    if (!curl) return core::Error{"could not start a transfer"};
    HttpResponse response;
    BodyTarget body{&response.body, bodyLimit};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.headers);
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
        if (url.rfind("file:", 0) == 0) response.status = 200;
    }
    curl_easy_cleanup(curl);
    // Tested before the general failure: a refused chunk also makes `code` an error, and would be
    // reported as a failed write.
    if (body.overLimit || code == CURLE_FILESIZE_EXCEEDED)
        return core::Error{"the answer from " + url + " is refused: its body is larger than " +
                           std::to_string(bodyLimit) + " bytes"};
    if (code != CURLE_OK) return core::Error{std::string("request to ") + url + " failed: " + curl_easy_strerror(code)};
    return response;
}

}  // namespace pellix::net
