/*
 * Checks that HttpClient::get refuses a body over its byte limit, whether the length is stated or
 * the body comes in chunks without one, against a small local server that makes bodies of the size
 * its path names.
 */
#include "platform/net/HttpClient.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

namespace pellix::net {
namespace {

// Serves "/<n>" as n bytes, "/chunked/<n>" as n bytes without a stated length; 127.0.0.1 only.
class SizedBodyServer {
public:
    SizedBodyServer() {
        server_.Get(R"(/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(std::string(std::stoul(request.matches[1]), 'x'), "text/plain");
        });
        server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            const std::size_t total = std::stoul(request.matches[1]);
            // Called repeatedly until done: 5000 bytes go out as seven pieces of 700 and one of
            // 100.
            response.set_chunked_content_provider("text/plain", [total](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= total) {
                    sink.done();
                    return true;
                }
                const std::string piece(std::min<std::size_t>(total - offset, 700), 'x');
                return sink.write(piece.data(), piece.size());
            });
        });
        // The system picks a free port, known before the thread starts, so url() is right once the
        // constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~SizedBodyServer() {
        // Stopping makes the listening call return; without it the join would wait forever.
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

TEST(HttpClientTest, BodiesLargerThanTheLimitAreRefused) {
    SizedBodyServer server;
    struct Case {
        const char* path;
        bool accepted;
    } cases[] = {
        {"/5000", true}, {"/5001", false}, {"/chunked/5000", true}, {"/chunked/20000", false}, {"/0", true},
    };
    // The limit itself is allowed: 5000 bytes pass, 5001 do not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto response = HttpClient::get(server.url(c.path), 10, 5000);
        ASSERT_EQ(response.ok(), c.accepted) << response.error();
        if (!c.accepted) {
            EXPECT_NE(response.error().find("is refused: its body is larger than 5000 bytes"), std::string::npos);
        }
    }
    const auto whole = HttpClient::get(server.url("/chunked/5000"), 10, 5000);
    EXPECT_EQ(whole->body, std::string(5000, 'x'));
}

}  // namespace
}  // namespace pellix::net
