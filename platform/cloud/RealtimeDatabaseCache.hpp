#pragma once
#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/cloud/DatabaseDocument.hpp"
#include "platform/cloud/RealtimeDatabaseSnapshot.hpp"

namespace pellix::cloud {

// The database's local persistence: the last value read at each location, kept in one JSON file
// (written atomically) so it can stand in when the source cannot be reached, also after a restart.
class DatabaseCache {
public:
    // A copy the sources' limits never let in is refused as unreadable: entries are keyed by
    // path, one level above their values, and a patched copy may add its path's depth.
    explicit DatabaseCache(std::filesystem::path file, DocumentLimits sourceLimits = {});

    void store(const DatabasePath& path, const DatabaseValue& value);
    // The last value known for the path: from the deepest location read at or above it. A value
    // read as missing is known too (null). Nothing when the path was never covered by a read.
    std::optional<DatabaseValue> lookup(const DatabasePath& path) const;

    const std::filesystem::path& file() const { return file_; }

private:
    void loadOnce() const;

    std::filesystem::path file_;
    DocumentLimits limits_;
    mutable std::mutex mutex_;
    mutable bool loaded_ = false;
    mutable DatabaseValue entries_ = DatabaseValue::object();  // "/path" → value
    bool writeFailing_ = false;  // the last write of the file failed (said once until one succeeds)
};

}  // namespace pellix::cloud
