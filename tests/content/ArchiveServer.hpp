#pragma once
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "platform/cloud/CloudOptions.hpp"

namespace pellix::test {

// Serves the files of a folder over HTTP on a free loopback port, each with an ETag of its bytes,
// honouring "Range: bytes=N-" with 206 (the server library does) unless an "If-Range" names
// another version of the file, which gets the whole file with 200 (the library does not look at
// If-Range, so the handler does). It can misbehave on purpose: answer an error status, close
// the connection after some bytes (once), leave out the files' ETag, hold the transfer after some
// bytes until released, drip a byte at a time after some bytes until released, or send bytes
// without end. Remembers the path and the Range header of every request. Stops when it goes out
// of scope.
class ArchiveServer {
public:
    explicit ArchiveServer(std::filesystem::path root) : root_(std::move(root)) {
        server_.Get(R"(/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
            serve(request, response);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~ArchiveServer() { stop(); }
    ArchiveServer(const ArchiveServer&) = delete;
    ArchiveServer& operator=(const ArchiveServer&) = delete;

    void stop() {
        release();
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
    }

    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    const std::filesystem::path& root() const { return root_; }

    void answerWith(int status) { status_ = status; }
    // Files go without an ETag, as from a server that states no version of them.
    void withoutValidators() { validators_ = false; }
    void cutOnceAfter(std::size_t bytes) { cutAfter_ = bytes; }
    void holdAfter(std::size_t bytes) {
        std::lock_guard lock(mutex_);
        holdAfter_ = bytes;
    }
    void dripAfter(std::size_t bytes) { dripAfter_ = bytes; }
    // Answers every request with chunks that do not end until the client goes (at the latest after
    // `kEndlessCap` bytes). Without a declared length none is stated; with one, a range request
    // is answered 206 with it as the Content-Range's total, any other with it as a Content-Length
    // beside the chunks.
    void sendEndlessly(std::optional<std::size_t> declaredLength = std::nullopt) {
        std::lock_guard lock(mutex_);
        endless_ = true;
        declaredLength_ = declaredLength;
    }
    // Bytes sent by the endless answers so far.
    std::size_t sentEndlessly() const { return sentEndlessly_; }
    static constexpr std::size_t kEndlessCap = 64 << 20;
    void release() {
        std::lock_guard lock(mutex_);
        holdAfter_.reset();
        dripAfter_ = SIZE_MAX;
        released_.notify_all();
    }
    // Whether a transfer waits at the hold point.
    bool isHolding() const { return holding_; }
    // Bytes sent one at a time so far.
    std::size_t dripped() const { return dripped_; }
    std::vector<std::string> ranges() const {
        std::lock_guard lock(mutex_);
        return ranges_;
    }
    // The paths asked for, in order.
    std::vector<std::string> paths() const {
        std::lock_guard lock(mutex_);
        return paths_;
    }

private:
    void serve(const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(mutex_);
            ranges_.push_back(request.get_header_value("Range"));
            paths_.push_back(request.matches[1].str());
        }
        if (std::unique_lock lock(mutex_); endless_) {
            const auto declared = declaredLength_;
            lock.unlock();
            sendWithoutEnd(request, response, declared);
            return;
        }
        if (status_ != 200) {
            // A held server keeps its failure back too, so the waiting can be seen before it.
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return !holdAfter_; });
            lock.unlock();
            response.status = status_;
            response.set_content("failure page", "text/plain");
            return;
        }
        const std::filesystem::path file = root_ / request.matches[1].str();
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            response.status = 404;
            return;
        }
        auto body = std::make_shared<std::string>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string etag = "\"" + std::to_string(std::hash<std::string>{}(*body)) + "\"";
        if (validators_) response.set_header("ETag", etag);
        if (request.has_header("Range") && request.has_header("If-Range") &&
            (!validators_ || request.get_header_value("If-Range") != etag)) {
            // The bytes the client holds are of another version: the whole file, in chunks, as the
            // library would apply the range to a body of known length.
            response.status = 200;
            response.set_chunked_content_provider("application/zip", [this, body](std::size_t, httplib::DataSink& sink) {
                if (!send(*body, 0, body->size(), sink)) return false;
                sink.done();
                return true;
            });
            return;
        }
        // The server library answers a range request with 206 and asks for the range's bytes.
        response.set_content_provider(body->size(), "application/zip",
                                      [this, body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                          return send(*body, offset, length, sink);
                                      });
    }

    void sendWithoutEnd(const httplib::Request& request, httplib::Response& response, std::optional<std::size_t> declared) {
        const std::string range = request.get_header_value("Range");  // "bytes=N-"
        if (declared && !range.empty()) {
            response.status = 206;
            response.set_header("Content-Range", "bytes " + range.substr(6) + std::to_string(*declared - 1) + "/" +
                                                     std::to_string(*declared));
        } else if (declared) {
            response.set_header("Content-Length", std::to_string(*declared));
        }
        response.set_chunked_content_provider("application/zip", [this](std::size_t, httplib::DataSink& sink) {
            const std::string piece(4096, 'z');
            while (sentEndlessly_ < kEndlessCap) {
                if (!sink.write(piece.data(), piece.size())) return false;
                sentEndlessly_ += piece.size();
            }
            sink.done();
            return true;
        });
    }

    // Sends in small pieces so that cuts and holds fall where they are asked for.
    bool send(const std::string& body, std::size_t from, std::size_t length, httplib::DataSink& sink) {
        const std::size_t end = from + length;
        for (std::size_t at = from; at < end;) {
            std::size_t piece = std::min<std::size_t>(4096, end - at);
            if (const auto cut = cutAfter_.load(); cut && at >= cut) {
                cutAfter_ = 0;
                return false;  // closes the connection
            }
            {
                std::unique_lock lock(mutex_);
                if (holdAfter_ && at >= *holdAfter_) {
                    holding_ = true;
                    released_.wait(lock, [this] { return !holdAfter_; });
                    holding_ = false;
                }
            }
            if (const auto cut = cutAfter_.load(); cut && at < cut) piece = std::min(piece, cut - at);
            if (at >= dripAfter_) {
                piece = 1;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                ++dripped_;
            }
            if (!sink.write(body.data() + at, piece)) return false;
            at += piece;
        }
        return true;
    }

    std::filesystem::path root_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> status_{200};
    std::atomic<bool> validators_{true};
    std::atomic<std::size_t> cutAfter_{0};
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::optional<std::size_t> holdAfter_;
    std::atomic<bool> holding_{false};
    std::atomic<std::size_t> dripAfter_{SIZE_MAX};
    std::atomic<std::size_t> dripped_{0};
    bool endless_ = false;
    std::optional<std::size_t> declaredLength_;
    std::atomic<std::size_t> sentEndlessly_{0};
    std::vector<std::string> ranges_;
    std::vector<std::string> paths_;
};

// Points the content server's base at a location for the scope.
class ScopedContentServer {
public:
    explicit ScopedContentServer(const std::string& url) : previous_(cloud::CloudApp::options()) {
        // Only the content server moves: the database and the rest stay as the test process has them.
        cloud::CloudOptions options = previous_.value_or(cloud::CloudOptions{});
        options.contentServerURL = url;
        cloud::CloudApp::configure(options);
    }
    ~ScopedContentServer() { cloud::CloudApp::configure(previous_.value_or(cloud::CloudOptions{})); }
    ScopedContentServer(const ScopedContentServer&) = delete;
    ScopedContentServer& operator=(const ScopedContentServer&) = delete;

private:
    std::optional<cloud::CloudOptions> previous_;
};

}  // namespace pellix::test
