#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Result.hpp"
#include "platform/net/DownloadFailure.hpp"

namespace pellix::net {

// One blocking GET of a picture's bytes over libcurl (http, https, file), for a worker thread.
struct ImageTransfer {
    // Received and expected byte counts; expected is −1 while unknown.
    using Progress = std::function<void(std::int64_t received, std::int64_t expected)>;

    std::string url;
    double timeoutSeconds = 15;
    std::size_t maximumBytes = 64u << 20;
    const std::atomic<bool>* cancelled = nullptr;  // checked while the bytes arrive
    Progress progress;

    // The whole body of a 2xx answer; an error for anything else: a failed connection, a time-out,
    // an HTTP error status, a body that ends before its announced length or grows past the
    // maximum, a cancellation. `failure`, when given, hears the kind of an error.
    core::Result<std::vector<std::uint8_t>> run(DownloadFailureKind* failure = nullptr) const;
};

}  // namespace pellix::net
