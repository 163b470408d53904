/*
 * Turns a database URL into a source and reads JSON values from a local document or over HTTP. The
 * file source parses the whole document, keeps it, and picks the requested value out of it, while
 * the HTTP source requests just the document for the path. Both sort failures into unreachable and
 * malformed through the same result type, which decides whether a persisted copy may stand in.
 */
#include "platform/cloud/RealtimeDatabaseSource.hpp"

#include <sys/stat.h>

#include <cctype>

#include "platform/cloud/LocationAllowList.hpp"
#include "platform/core/Files.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/net/PercentEncoding.hpp"

namespace pellix::cloud {
namespace fs = std::filesystem;
namespace {

SourceRead parsedDocument(const std::string& text, const std::string& where, DocumentLimits limits) {
    auto document = parseDocument(text, where, limits);
    if (!document) return SourceRead::failed(SourceRead::Status::malformed, document.error());
    return SourceRead::found(std::move(document.value()));
}

}  // namespace

core::Result<std::shared_ptr<DatabaseSource>> DatabaseSource::fromURL(const std::string& url) {
    const auto parts = parseLocation(url);
    if (!parts) return core::Error{"the database URL \"" + url + "\" is not a usable URL"};
    if (parts->scheme == "http" || parts->scheme == "https") {
        if (parts->host.empty()) return core::Error{"the database URL \"" + url + "\" names no host"};
        return std::shared_ptr<DatabaseSource>(std::make_shared<HttpDatabaseSource>(url));
    }
    if (parts->scheme == "file") {
        fs::path document(parts->path);
        std::error_code ec;
        // A missing path is not a directory and raises nothing here, so a source can be made
        // before its document exists; the failure then appears at read time.
        if (fs::is_directory(document, ec)) document /= "database.json";
        return std::shared_ptr<DatabaseSource>(std::make_shared<DocumentFileSource>(document));
    }
    return core::Error{"the database URL \"" + url + "\" has an unsupported scheme"};
}

SourceRead DocumentFileSource::read(const DatabasePath& path) const {
    const auto unreadable = [&] {
        return SourceRead::failed(SourceRead::Status::unreachable, "cannot read the database document " + identity());
    };
    struct stat info {};
    if (::stat(document_.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return unreadable();
    using Count = unsigned long long;
    using Time = long long;
    // Taken before the file is read: if the file changes in between, the next read sees a
    // different version and parses again.
    const FileVersion version{Count(info.st_dev), Count(info.st_ino), Count(info.st_size), Time(info.st_mtim.tv_sec),
                              Time(info.st_mtim.tv_nsec)};
    std::lock_guard lock(mutex_);
    if (version != parsedVersion_) {
        // Cleared first, so after a failed reload the old document is not served and the next read
        // tries again, even if the file has not changed.
        parsedVersion_.reset();
        // Checked ahead of the read so that an oversized document is reported as malformed; a
        // failing readRegularFile would be reported as unreachable.
        if (version.size > limits_.bytes)
            return SourceRead::failed(SourceRead::Status::malformed, tooLargeMessage(identity(), limits_.bytes));
        const auto text = core::readRegularFile(document_, limits_.bytes);
        if (!text) return unreadable();
        auto document = parsedDocument(*text, identity(), limits_);
        if (document.status != SourceRead::Status::value) return document;
        parsed_ = std::move(document.value);
        parsedVersion_ = version;
    }
    // The value is copied out while the lock is held, since another thread's reload may replace
    // parsed_ afterwards.
    return SourceRead::found(valueAt(parsed_, path.keys()));
}

std::string DocumentFileSource::identity() const { return document_.string(); }

HttpDatabaseSource::HttpDatabaseSource(std::string rootURL, double timeoutSeconds, DocumentLimits limits)
    : root_(std::move(rootURL)), timeoutSeconds_(timeoutSeconds), limits_(limits) {
    while (!root_.empty() && root_.back() == '/') root_.pop_back();
}

// Keys are encoded one by one, so the slashes between them remain separators. Makeup/lip gives
// "<root>/Makeup/lip.json" and the root path gives "<root>/.json".
std::string HttpDatabaseSource::urlFor(const DatabasePath& path) const {
    std::string url = root_ + "/";
    for (std::size_t i = 0; i < path.keys().size(); ++i) {
        if (i > 0) url += '/';
        url += net::percentEncoded(path.keys()[i]);
    }
    return url + ".json";
}

SourceRead HttpDatabaseSource::read(const DatabasePath& path) const {
    const std::string url = urlFor(path);
    auto response = net::HttpClient::get(url, timeoutSeconds_, limits_.bytes);
    if (!response) return SourceRead::failed(SourceRead::Status::unreachable, response.error());
    // An unsuccessful status counts as unreachable, not malformed, although the server did answer.
    if (!response->isSuccess())
        return SourceRead::failed(SourceRead::Status::unreachable,
                                  "the database at " + root_ + " answered HTTP " + std::to_string(response->status) +
                                      " for " + url);
    return parsedDocument(response->body, url, limits_);
}

}  // namespace pellix::cloud
