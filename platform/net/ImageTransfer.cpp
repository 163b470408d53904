/*
 * Runs one libcurl transfer on the calling thread and collects the body in memory. While
 * curl_easy_perform runs, libcurl calls back into receive for the bytes and onProgress for the
 * counts, both working on a Receiver on run's stack. Either callback can stop the transfer, and
 * run then looks for their reasons before it turns to libcurl's own code.
 */
#include "platform/net/ImageTransfer.hpp"

#include "platform/net/CurlTransfer.hpp"

#include <curl/curl.h>


namespace pellix::net {
namespace {

struct Receiver {
    const ImageTransfer& transfer;
    std::vector<std::uint8_t> body;
    bool tooLarge = false;
    std::int64_t lastReported = -1;
};

// Returning fewer bytes than were handed over makes libcurl abort with a write error; tooLarge
// tells run that the limit was the cause.
size_t receive(char* data, size_t size, size_t count, void* target) {
    auto& receiver = *static_cast<Receiver*>(target);
    const size_t n = size * count;
    if (receiver.body.size() + n > receiver.transfer.maximumBytes) {
        receiver.tooLarge = true;
        return 0;  // ends the transfer
    }
    receiver.body.insert(receiver.body.end(), data, data + n);
    return n;
}

// A non-zero result aborts the transfer. libcurl also calls this when no new bytes came, so
// lastReported filters out repeats.
int onProgress(void* target, curl_off_t expected, curl_off_t received, curl_off_t, curl_off_t) {
    auto& receiver = *static_cast<Receiver*>(target);
    const auto& transfer = receiver.transfer;
    if (transfer.cancelled && transfer.cancelled->load()) return 1;
    if (transfer.progress && received > 0 && received != receiver.lastReported) {
        receiver.lastReported = received;
        // libcurl gives 0 for an unknown length, passed on as -1.
        transfer.progress(received, expected > 0 ? expected : -1);
    }
    return 0;
}

}  // namespace

core::Result<std::vector<std::uint8_t>> ImageTransfer::run(DownloadFailureKind* failure) const {
    const auto fail = [failure](DownloadFailureKind kind, std::string message) {
        if (failure) *failure = kind;
        return core::Error{std::move(message)};
    };
    CURL* curl = startCurlTransfer(url, timeoutSeconds, maximumBytes);
    if (!curl) return fail(DownloadFailureKind::other, "could not start a transfer");
    Receiver receiver{*this, {}};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &receiver);
    // The progress callback is off by default, and cancelling during the transfer depends on it.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &receiver);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    // Both callbacks abort with a code other than CURLE_OK, so their particular reasons are tested
    // before the general one.
    if (cancelled && cancelled->load()) return fail(DownloadFailureKind::stopped, "cancelled");
    if (receiver.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return fail(DownloadFailureKind::tooLarge,
                    "the picture at " + url + " is larger than " + std::to_string(maximumBytes) + " bytes");
    if (code != CURLE_OK)
        return fail(failureOfTransfer(code, !receiver.body.empty()),
                    "request to " + url + " failed: " + curl_easy_strerror(code));
    // A file: transfer has no HTTP status and leaves it at 0.
    const bool isFile = url.rfind("file:", 0) == 0;
    if (!isFile && (status < 200 || status >= 300))
        return fail(failureOfStatus(status), "request to " + url + " answered HTTP " + std::to_string(status));
    return std::move(receiver.body);
}

}  // namespace pellix::net
