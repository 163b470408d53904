/*
 * Checks which URLs a list of allowed root locations lets through, and that a file URL made from a
 * path parses back to that path. Most tests build a list and run a table of URLs through
 * expectAll. A URL passes when its scheme, host and port agree with a root and its path is the
 * root's or lies below it, while forms that could be read in two ways are refused.
 */
#include "platform/cloud/LocationAllowList.hpp"

#include <gtest/gtest.h>

namespace pellix::cloud {
namespace {

struct Case {
    const char* url;
    bool allowed;
};

// A wrong row does not stop the others, and the printed URL tells which one failed.
void expectAll(const LocationAllowList& list, std::initializer_list<Case> cases) {
    for (const auto& c : cases) EXPECT_EQ(list.allows(c.url), c.allowed) << c.url;
}

TEST(LocationAllowListTest, AnHttpRootAllowsItsSchemeHostAndPathOnly) {
    // The host matches in either case, and the root matches without its last slash. Refused are
    // the host's name as the start of a longer host, before an "@" or inside a path, dot segments
    // in plain, encoded or backslash form, and queries, fragments, raw spaces and broken escapes.
    const LocationAllowList list({"https://content.example.com/"});
    expectAll(list, {
                        {"https://content.example.com/Filters", true},
                        {"https://CONTENT.example.com/makeup/lip", true},
                        {"https://content.example.com", true},
                        {"http://content.example.com/Filters", false},
                        {"https://content.example.com:8443/Filters", false},
                        {"https://content.example.com.evil.net/Filters", false},
                        {"https://content.example.com@evil.net/Filters", false},
                        {"https://evil.net/content.example.com/Filters", false},
                        {"https://content.example.com/a/../../etc", false},
                        {"https://content.example.com/a/%2e%2e/b", false},
                        {"https://content.example.com/a\\..\\b", false},
                        {"https://content.example.com/Filters?redirect=x", false},
                        {"https://content.example.com/Filters#x", false},
                        {"https://content.example.com/Fil ters", false},
                        {"https://content.example.com/Fil%zzters", false},
                        {"https://content.example.com/\nFilters", false},
                        {"", false},
                        {"Filters", false},
                        {"//content.example.com/Filters", false},
                        {"javascript:alert(1)", false},
                    });
}

TEST(LocationAllowListTest, ARootWithAPathAllowsOnlyWhatLiesBelowIt) {
    // "/contents" begins with the same letters as "/content" but is another folder, so the match
    // has to end at a slash or at the end of the path.
    const LocationAllowList list({"http://127.0.0.1:8080/content/"});
    expectAll(list, {
                        {"http://127.0.0.1:8080/content/Filters", true},
                        {"http://127.0.0.1:8080/content", true},
                        {"http://127.0.0.1:8080/contents/Filters", false},
                        {"http://127.0.0.1:8080/other", false},
                        {"http://127.0.0.1:9090/content/Filters", false},
                    });
}

TEST(LocationAllowListTest, AFileRootAllowsOnlyItsFolder) {
    // In a file URL an empty host and "localhost" both mean this machine. "..%2F" decodes to
    // "../", so the path has to be judged with its escapes in mind.
    const LocationAllowList list({"file:///srv/content/"});
    expectAll(list, {
                        {"file:///srv/content/Filters", true},
                        {"file://localhost/srv/content/Filters", true},
                        {"file:///srv/content", true},
                        {"file:///srv/contentX/Filters", false},
                        {"file:///etc/passwd", false},
                        {"file://evil/srv/content/Filters", false},
                        {"file:///srv/content/..%2F..%2Fetc", false},
                        {"https://srv/content/Filters", false},
                    });
}

TEST(LocationAllowListTest, NoRootsAllowNothingAndBrokenRootsAreIgnored) {
    EXPECT_FALSE(LocationAllowList().allows("https://content.example.com/Filters"));
    // A broken root still counts in roots() but matches nothing, and it does not disable the good
    // root beside it.
    const LocationAllowList list({"not a url", "https://content.example.com/"});
    EXPECT_TRUE(list.allows("https://content.example.com/Filters"));
    EXPECT_EQ(list.roots().size(), 2u);
}

TEST(LocationAllowListTest, FileURLsEncodeWhatAURLCannotHoldAndParseBack) {
    const std::filesystem::path folder = "/tmp/content server/B&W #1";
    const std::string url = fileURL(folder);
    EXPECT_EQ(url, "file:///tmp/content%20server/B%26W%20%231");
    const auto parts = parseLocation(url);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->scheme, "file");
    EXPECT_EQ(parts->host, "");
    // The parsed path is decoded again: "B%26W%20%231" comes back as "B&W #1".
    EXPECT_EQ(parts->path, folder.string());
    EXPECT_TRUE(LocationAllowList({url + "/"}).allows(url + "/lookup01.png"));
}

}  // namespace
}  // namespace pellix::cloud
