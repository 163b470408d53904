#pragma once
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <httplib.h>

#include "platform/cloud/RealtimeDatabaseSnapshot.hpp"

namespace pellix::test {

// A realtime database served the way the HTTP source reads one: GET "/<path>.json" answers the
// JSON value at that path ("null" when nothing is there). Listens on 127.0.0.1 only, on a free
// port, and stops when it goes out of scope.
class JsonDocumentServer {
public:
    explicit JsonDocumentServer(cloud::DatabaseValue document) : document_(std::move(document)) {
        server_.Get(R"(/(.*)\.json)", [this](const httplib::Request& request, httplib::Response& response) {
            ++requests_;
            std::lock_guard lock(mutex_);
            if (rawBody_) {
                response.set_content(*rawBody_, "application/json");
                return;
            }
            std::vector<std::string> keys;
            const std::string path = request.matches[1];
            for (std::size_t start = 0; start <= path.size();) {
                const std::size_t end = std::min(path.find('/', start), path.size());
                if (end > start) keys.push_back(path.substr(start, end - start));
                start = end + 1;
            }
            response.set_content(cloud::valueAt(document_, keys).dump(), "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only ends a server that is already listening.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~JsonDocumentServer() {
        server_.stop();
        thread_.join();
    }

    JsonDocumentServer(const JsonDocumentServer&) = delete;
    JsonDocumentServer& operator=(const JsonDocumentServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int requests() const { return requests_; }

    void setDocument(cloud::DatabaseValue document) {
        std::lock_guard lock(mutex_);
        document_ = std::move(document);
        rawBody_.reset();
    }
    // Answers every request with these bytes, JSON or not.
    void setRawBody(std::string body) {
        std::lock_guard lock(mutex_);
        rawBody_ = std::move(body);
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    cloud::DatabaseValue document_;
    std::optional<std::string> rawBody_;
};

// The URL of a port that nothing listens on any more.
inline std::string closedServerURL() {
    JsonDocumentServer server(nullptr);
    return server.url();
}

}  // namespace pellix::test
