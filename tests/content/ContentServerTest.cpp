/*
 * Checks which base URL and allow list the content server gets, once with a content server URL in
 * the cloud options and once with default options. The options belong to the whole process, so
 * each test installs its own through a scoped guard before it asks for the server, and the guard's
 * destructor puts the earlier ones back.
 */
#include "content/ContentServer.hpp"

#include <gtest/gtest.h>

#include "platform/cloud/CloudOptions.hpp"

namespace pellix {
namespace {

// Restores the process's cloud options when a test is done with them.
class ScopedCloudOptions {
public:
    explicit ScopedCloudOptions(cloud::CloudOptions options) : previous_(cloud::CloudApp::options()) {
        cloud::CloudApp::configure(std::move(options));
    }
    // If no options had been set before, value_or installs default ones, so the next test still
    // finds a configured process.
    ~ScopedCloudOptions() { cloud::CloudApp::configure(previous_.value_or(cloud::CloudOptions{})); }

private:
    std::optional<cloud::CloudOptions> previous_;
};

TEST(ContentServerTest, TheConfiguredServerEndsInASlashAndIsAlwaysAllowed) {
    cloud::CloudOptions options;
    options.contentServerURL = "https://cdn.example.com/pellix";
    options.allowedContentRoots = {"https://mirror.example.org/"};
    ScopedCloudOptions scoped(options);

    const auto server = ContentServer::configured();
    EXPECT_EQ(server.baseURL, "https://cdn.example.com/pellix/");
    EXPECT_EQ(contentServerBaseURL(), server.baseURL);
    EXPECT_TRUE(server.allowList.allows("https://cdn.example.com/pellix/Filters"));
    EXPECT_TRUE(server.allowList.allows("https://mirror.example.org/Filters"));
    // An allowed root covers its path as well as its host: /other/ is on the same host but outside
    // /pellix/.
    EXPECT_FALSE(server.allowList.allows("https://cdn.example.com/other/Filters"));
    EXPECT_FALSE(server.allowList.allows("https://example.net/Filters"));
}

TEST(ContentServerTest, WithoutASettingTheGeneratedTreeIsTheServer) {
    ScopedCloudOptions scoped(cloud::CloudOptions{});
    const auto server = ContentServer::configured();
    ASSERT_TRUE(server.baseURL.starts_with("file:///") && server.baseURL.ends_with("/content/server/")) << server.baseURL;
    const auto folder = cloud::parseLocation(server.baseURL);
    ASSERT_TRUE(folder);
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(folder->path) / "Filters"));
    EXPECT_TRUE(server.allowList.allows(server.baseURL + "makeup/lip"));
}

}  // namespace
}  // namespace pellix
