#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/cloud/RealtimeDatabaseSnapshot.hpp"
#include "platform/cloud/RealtimeDatabaseSource.hpp"

namespace pellix::cloud {

struct DatabaseError {
    std::string message;
    const std::string& localizedDescription() const { return message; }
};

using ObserverHandle = std::uint64_t;  // 0 is never a handle

class DatabaseCore;

// A location in a database. Reads and observations run on the database's own queue; every
// completion and value event arrives on the main queue.
class DatabaseReference {
public:
    // The location at a path below this one; the path may hold "/" ("makeupDirURL/lip").
    DatabaseReference child(std::string_view path) const;
    std::string key() const;   // the last key; empty for the root
    std::string path() const;  // "Makeup/lip"; empty for the root

    // One read of the current value. Exactly one of the two arguments is set: an error when the
    // source failed and no persisted copy could stand in, else the snapshot (which may not exist).
    using ReadCompletion = std::function<void(std::optional<DatabaseError>, std::optional<DataSnapshot>)>;
    void getData(ReadCompletion completion) const;

    // Value events: the persisted copy first when there is one, then the source's value, then
    // every change seen while the database refreshes its observed locations.
    using ValueCallback = std::function<void(const DataSnapshot&)>;
    ObserverHandle observe(ValueCallback callback) const;
    void removeObserver(ObserverHandle handle) const;
    void removeAllObservers() const;

private:
    friend class Database;
    DatabaseReference(std::shared_ptr<DatabaseCore> core, core::Result<DatabasePath> path)
        : core_(std::move(core)), path_(std::move(path)) {}

    std::shared_ptr<DatabaseCore> core_;
    core::Result<DatabasePath> path_;
};

// A realtime JSON database: a handle that copies share.
class Database {
public:
    // The queue that reads the source for every database.
    static constexpr const char* queueLabel = "pellix.realtime-database";

    // The default instance, reading what the cloud options name (an empty database URL means the
    // bundled document "content/database.json").
    static Database& database();

    explicit Database(std::shared_ptr<DatabaseSource> source);
    static core::Result<Database> forURL(const std::string& url);

    DatabaseReference reference() const;

    // Keeps the last value read at each location under the caches folder and serves it when the
    // source cannot be reached.
    void setPersistenceEnabled(bool enabled);
    bool isPersistenceEnabled() const;
    // How often observed locations are read again (seconds); 0 stops refreshing.
    void setRefreshInterval(double seconds);

    const DatabaseSource& source() const;

private:
    std::shared_ptr<DatabaseCore> core_;
};

}  // namespace pellix::cloud
