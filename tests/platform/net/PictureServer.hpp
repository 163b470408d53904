#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <httplib.h>

namespace pellix::test {

// A content server for tests: GET "/<path>" answers the file at that path under a folder, or what
// a test set for the path (a status, any bytes, a body cut short, an answer held back). Listens on
// 127.0.0.1 only; can go down and come back on the same port.
class PictureServer {
public:
    enum class Fault { none, notFound, truncated, stall };

    explicit PictureServer(std::filesystem::path root = {}) : root_(std::move(root)) { start(); }
    ~PictureServer() { stop(); }
    PictureServer(const PictureServer&) = delete;
    PictureServer& operator=(const PictureServer&) = delete;

    // "http://127.0.0.1:<port>/", ending in "/".
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int requests(const std::string& path) const {
        std::lock_guard lock(mutex_);
        const auto it = counts_.find(path);
        return it == counts_.end() ? 0 : it->second;
    }

    void setBody(const std::string& path, std::string bytes) {
        std::lock_guard lock(mutex_);
        bodies_[path] = std::move(bytes);
    }
    void setFault(const std::string& path, Fault fault) {
        std::lock_guard lock(mutex_);
        faults_[path] = fault;
    }
    // Lets every held-back answer go (they also go by themselves after a few seconds).
    void releaseStalled() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        wake_.notify_all();
    }

    void stop() {
        if (!server_) return;
        releaseStalled();
        server_->stop();
        thread_.join();
        server_.reset();
    }

    // Listens again, on the port it had before when it had one.
    void start() {
        server_ = std::make_unique<httplib::Server>();
        server_->Get(R"(/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
            serve(request.matches[1], response);
        });
        if (port_ == 0) {
            port_ = server_->bind_to_any_port("127.0.0.1");
        } else {
            for (int attempt = 0; attempt < 200 && !server_->bind_to_port("127.0.0.1", port_); ++attempt)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        {
            std::lock_guard lock(mutex_);
            released_ = false;
        }
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    void serve(const std::string& path, httplib::Response& response) {
        Fault fault = Fault::none;
        std::string body;
        bool haveBody = false;
        {
            std::lock_guard lock(mutex_);
            ++counts_[path];
            if (const auto it = faults_.find(path); it != faults_.end()) fault = it->second;
            if (const auto it = bodies_.find(path); it != bodies_.end()) body = it->second, haveBody = true;
        }
        if (!haveBody) {
            std::ifstream in(root_ / path, std::ios::binary);
            if (root_.empty() || path.find("..") != std::string::npos || !in) fault = fault == Fault::none ? Fault::notFound : fault;
            else body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        switch (fault) {
        case Fault::notFound:
            response.status = 404;
            response.set_content("not found", "text/plain");
            return;
        case Fault::stall: {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, std::chrono::seconds(5), [&] { return released_; });
            break;
        }
        case Fault::truncated: {
            // Announces the whole length, sends half, then drops the connection.
            auto shared = std::make_shared<std::string>(std::move(body));
            response.set_content_provider(shared->size(), "image/png",
                                          [shared](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                              if (offset == 0) sink.write(shared->data(), shared->size() / 2);
                                              return false;
                                          });
            return;
        }
        case Fault::none:
            break;
        }
        response.set_content(body, "image/png");
    }

    std::filesystem::path root_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool released_ = false;
    std::map<std::string, int> counts_;
    std::map<std::string, std::string> bodies_;
    std::map<std::string, Fault> faults_;
};

}  // namespace pellix::test
