#include "platform/cloud/RealtimeDatabaseSource.hpp"

#include <cctype>

#include "platform/cloud/LocationAllowList.hpp"
#include "platform/core/Files.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/net/PercentEncoding.hpp"

namespace pellix::cloud {
namespace fs = std::filesystem;
namespace {

SourceRead parsedDocument(const std::string& text, const std::string& where) {
    auto document = DatabaseValue::parse(text, nullptr, false);
    if (document.is_discarded())
        return SourceRead::failed(SourceRead::Status::malformed, "the database document at " + where + " is not valid JSON");
    return SourceRead::found(std::move(document));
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
        if (fs::is_directory(document, ec)) document /= "database.json";
        return std::shared_ptr<DatabaseSource>(std::make_shared<DocumentFileSource>(document));
    }
    return core::Error{"the database URL \"" + url + "\" has an unsupported scheme"};
}

SourceRead DocumentFileSource::read(const DatabasePath& path) const {
    const auto text = core::readTextFile(document_);
    if (!text) return SourceRead::failed(SourceRead::Status::unreachable, "cannot read the database document " + identity());
    auto document = parsedDocument(*text, identity());
    if (document.status != SourceRead::Status::value) return document;
    return SourceRead::found(valueAt(document.value, path.keys()));
}

std::string DocumentFileSource::identity() const { return document_.string(); }

HttpDatabaseSource::HttpDatabaseSource(std::string rootURL, double timeoutSeconds)
    : root_(std::move(rootURL)), timeoutSeconds_(timeoutSeconds) {
    while (!root_.empty() && root_.back() == '/') root_.pop_back();
}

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
    auto response = net::HttpClient::get(url, timeoutSeconds_);
    if (!response) return SourceRead::failed(SourceRead::Status::unreachable, response.error());
    if (!response->isSuccess())
        return SourceRead::failed(SourceRead::Status::unreachable,
                                  "the database at " + root_ + " answered HTTP " + std::to_string(response->status) +
                                      " for " + url);
    return parsedDocument(response->body, url);
}

}  // namespace pellix::cloud
