/*
 * Decides whether a URL lies under one of a set of roots. Roots and candidates go through the same
 * parseLocation, so both are compared in one form: scheme and host in lower case, path
 * percent-decoded. The roots are parsed once, at construction.
 */
#include "platform/cloud/LocationAllowList.hpp"

#include <algorithm>
#include <cctype>

#include "platform/net/PercentEncoding.hpp"

namespace pellix::cloud {
namespace {

std::string lowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// Looks at whole segments: "/a/../b" is caught, "/a..b" is not. It expects a decoded path, in
// which "%2e%2e" already reads "..".
bool hasDotDotSegment(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

std::string withoutTrailingSlash(std::string path) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

// The root must end at a segment border: "/packs" holds "/packs" and "/packs/a" but not
// "/packs2/a". An empty root path, left when the root names just a host, holds every path.
bool isUnder(const std::string& path, const std::string& rootPath) {
    if (rootPath.empty()) return true;
    return path == rootPath || (path.size() > rootPath.size() && path.compare(0, rootPath.size(), rootPath) == 0 &&
                                path[rootPath.size()] == '/');
}

}  // namespace

std::optional<URLParts> parseLocation(std::string_view url) {
    for (char c : url)
        if (isControl(c) || c == ' ' || c == '\\' || c == '?' || c == '#') return std::nullopt;
    const auto separator = url.find("://");
    if (separator == std::string_view::npos || separator == 0) return std::nullopt;
    const std::string_view scheme = url.substr(0, separator);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return std::nullopt;
    for (char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;

    const std::string_view rest = url.substr(separator + 3);
    const std::size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    if (authority.find('@') != std::string_view::npos) return std::nullopt;
    auto path = net::percentDecoded(slash == std::string_view::npos ? std::string_view{} : rest.substr(slash));
    if (!path) return std::nullopt;
    // Checked again after decoding, since "%0A" or "%5C" gets past the first loop as plain text.
    for (char c : *path)
        if (isControl(c) || c == '\\') return std::nullopt;
    return URLParts{lowerCase(scheme), lowerCase(authority), std::move(*path)};
}

std::string fileURL(const std::filesystem::path& absolutePath) {
    return "file://" + net::percentEncoded(absolutePath.generic_string(), "/");
}

LocationAllowList::LocationAllowList(std::vector<std::string> roots) : roots_(std::move(roots)) {
    for (const auto& root : roots_) {
        auto parts = parseLocation(root);
        if (!parts) continue;  // a root that is no URL allows nothing
        // Without this a root "/packs/" would fail isUnder for "/packs/a", which looks for the
        // slash after the root's length.
        parts->path = withoutTrailingSlash(parts->path);
        parsedRoots_.push_back(std::move(*parts));
    }
}

bool LocationAllowList::allows(std::string_view url) const {
    auto parts = parseLocation(url);
    if (!parts || hasDotDotSegment(parts->path)) return false;
    const bool isFile = parts->scheme == "file";
    if (!isFile && parts->scheme != "http" && parts->scheme != "https") return false;
    if (!isFile && parts->host.empty()) return false;
    // Web hosts are compared as text, port included, so "example.com:443" does not match
    // "example.com". For files an empty host and "localhost" are the same, and any other host
    // matches no root.
    const auto sameHost = [isFile](const std::string& a, const std::string& b) {
        if (!isFile) return a == b;
        const auto local = [](const std::string& h) { return h.empty() || h == "localhost"; };
        return local(a) && local(b);
    };
    return std::any_of(parsedRoots_.begin(), parsedRoots_.end(), [&](const URLParts& root) {
        return root.scheme == parts->scheme && sameHost(root.host, parts->host) && isUnder(parts->path, root.path);
    });
}

}  // namespace pellix::cloud
