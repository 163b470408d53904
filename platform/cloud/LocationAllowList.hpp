#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellix::cloud {

// The parts of an absolute URL that decide where it leads.
struct URLParts {
    std::string scheme;  // lower case
    std::string host;    // lower case, with ":port" when given; empty for most file URLs
    std::string path;    // percent-decoded
};

// Parses "scheme://host/path". Refuses what could make a location mean something else than it
// shows: blanks and control characters, backslashes, user information before the host, queries,
// fragments, broken percent escapes.
std::optional<URLParts> parseLocation(std::string_view url);

// "file://" followed by the absolute path, percent-encoded where a URL needs it.
std::string fileURL(const std::filesystem::path& absolutePath);

// Where remote content may come from: a location is allowed when its scheme and host equal those
// of one root (for file URLs, when its path lies inside the root's folder), it stays under the
// root's path, and no segment of its path is "..".
class LocationAllowList {
public:
    explicit LocationAllowList(std::vector<std::string> roots = {});

    bool allows(std::string_view url) const;
    const std::vector<std::string>& roots() const { return roots_; }

private:
    std::vector<std::string> roots_;
    std::vector<URLParts> parsedRoots_;
};

}  // namespace pellix::cloud
