#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "platform/cloud/RealtimeDatabaseSnapshot.hpp"
#include "platform/core/Result.hpp"

namespace pellix::cloud {

// What one read of a location gave.
struct SourceRead {
    enum class Status {
        value,        // the location's value (null when nothing is there)
        unreachable,  // the source could not be reached or did not answer: a persisted copy may stand in
        malformed,    // the source answered with something that is no JSON document
    };
    Status status = Status::value;
    DatabaseValue value;
    std::string message;  // why, when there is no value

    static SourceRead found(DatabaseValue value) { return {Status::value, std::move(value), {}}; }
    static SourceRead failed(Status status, std::string message) { return {status, nullptr, std::move(message)}; }
};

// Where the database's document lives. Reads block: the database calls them on its own queue.
class DatabaseSource {
public:
    virtual ~DatabaseSource() = default;
    virtual SourceRead read(const DatabasePath& path) const = 0;
    // Names the source in messages and keys its persisted copy.
    virtual std::string identity() const = 0;

    // "http(s)://host[/prefix]" reads "<url>/<path>.json"; "file://" names a JSON document, or a
    // folder holding "database.json".
    static core::Result<std::shared_ptr<DatabaseSource>> fromURL(const std::string& url);
};

// One JSON document on disk, read again at every request so edits are seen.
class DocumentFileSource final : public DatabaseSource {
public:
    explicit DocumentFileSource(std::filesystem::path document) : document_(std::move(document)) {}
    SourceRead read(const DatabasePath& path) const override;
    std::string identity() const override;

private:
    std::filesystem::path document_;
};

// A database served over HTTP: the value at a path is the document "<root>/<path>.json".
class HttpDatabaseSource final : public DatabaseSource {
public:
    explicit HttpDatabaseSource(std::string rootURL, double timeoutSeconds = 20);
    SourceRead read(const DatabasePath& path) const override;
    std::string identity() const override { return root_; }
    std::string urlFor(const DatabasePath& path) const;

private:
    std::string root_;
    double timeoutSeconds_;
};

// Stands in when no usable source is configured: every read reports why.
class UnavailableSource final : public DatabaseSource {
public:
    explicit UnavailableSource(std::string reason) : reason_(std::move(reason)) {}
    SourceRead read(const DatabasePath&) const override {
        return SourceRead::failed(SourceRead::Status::unreachable, reason_);
    }
    std::string identity() const override { return "unavailable"; }

private:
    std::string reason_;
};

}  // namespace pellix::cloud
