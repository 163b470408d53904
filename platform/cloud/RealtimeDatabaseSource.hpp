#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/cloud/DatabaseDocument.hpp"
#include "platform/cloud/RealtimeDatabaseSnapshot.hpp"
#include "platform/core/Result.hpp"

namespace pellix::cloud {

// What one read of a location gave.
struct SourceRead {
    enum class Status {
        value,        // the location's value (null when nothing is there)
        unreachable,  // the source could not be reached or did not answer: a persisted copy may stand in
        malformed,    // the source answered with something that is no JSON document, or one refused by its limits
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

// One JSON document on disk. It is parsed once per change of the file (its identity, size or
// modification time), so edits are seen and repeated reads cost no parsing.
class DocumentFileSource final : public DatabaseSource {
public:
    explicit DocumentFileSource(std::filesystem::path document, DocumentLimits limits = {})
        : document_(std::move(document)), limits_(limits) {}
    SourceRead read(const DatabasePath& path) const override;
    std::string identity() const override;

private:
    struct FileVersion {
        unsigned long long device = 0, inode = 0, size = 0;
        long long modifiedSeconds = 0, modifiedNanoseconds = 0;
        bool operator==(const FileVersion&) const = default;
    };

    std::filesystem::path document_;
    DocumentLimits limits_;
    mutable std::mutex mutex_;
    mutable std::optional<FileVersion> parsedVersion_;
    mutable DatabaseValue parsed_;
};

// A database served over HTTP: the value at a path is the document "<root>/<path>.json".
class HttpDatabaseSource final : public DatabaseSource {
public:
    explicit HttpDatabaseSource(std::string rootURL, double timeoutSeconds = 20, DocumentLimits limits = {});
    SourceRead read(const DatabasePath& path) const override;
    std::string identity() const override { return root_; }
    std::string urlFor(const DatabasePath& path) const;

private:
    std::string root_;
    double timeoutSeconds_;
    DocumentLimits limits_;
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
