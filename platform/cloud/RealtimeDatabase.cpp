/*
 * Serves single reads and observers of a JSON tree from one source, with an optional persisted
 * copy to fall back on. The source is read on the database queue, while completions and observer
 * callbacks run on the main queue. Observers are polled: a timer queues a new read for each, and a
 * callback follows when the value differs from the last one offered. The observers, cache pointer
 * and timer state share one mutex, which is released before the source is read or a callback runs.
 */
#include "platform/cloud/RealtimeDatabase.hpp"

#include <map>
#include <mutex>
#include <vector>

#include "platform/cloud/CloudOptions.hpp"
#include "platform/cloud/RealtimeDatabaseCache.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/StableDigest.hpp"

namespace pellix::cloud {
namespace {

constexpr double defaultRefreshSeconds = 60;

core::DispatchQueue& databaseQueue() { return core::DispatchQueue::named(Database::queueLabel); }

// A stable file name for a source's persisted copy (FNV-1a of its identity).
std::string cacheFileName(const std::string& identity) { return core::stableDigest(identity) + ".json"; }

// The bundled document serves an empty or unconfigured URL only. A URL that gives no source is
// logged and leads to an UnavailableSource with the same message, not to the bundled data.
std::shared_ptr<DatabaseSource> defaultSource() {
    const auto options = CloudApp::options();
    const std::string url = options ? options->databaseURL : std::string();
    if (url.empty()) {
        if (auto document = core::Bundle::path("content/database.json"))
            return std::make_shared<DocumentFileSource>(*document);
        return std::make_shared<UnavailableSource>("no bundled database document content/database.json");
    }
    auto source = DatabaseSource::fromURL(url);
    if (source) return *source;
    core::log("RealtimeDatabase:: " + source.error());
    return std::make_shared<UnavailableSource>(source.error());
}

}  // namespace

// Must be owned by a shared_ptr, as shared_from_this needs one. Work on the database queue holds
// the core strongly, so it outlives a read under way; the timer and the queued observer callbacks
// hold it weakly and do nothing once it is gone.
class DatabaseCore : public std::enable_shared_from_this<DatabaseCore> {
public:
    // Exactly one of the two is set.
    struct ReadOutcome {
        std::optional<DatabaseError> error;
        std::optional<DataSnapshot> snapshot;
    };

    explicit DatabaseCore(std::shared_ptr<DatabaseSource> source) : source_(std::move(source)) {}

    const DatabaseSource& source() const { return *source_; }

    // Waits for the source, so getData calls it on the database queue. Each value read also
    // refreshes the persisted copy.
    ReadOutcome read(const DatabasePath& path) {
        SourceRead result = source_->read(path);
        const auto cache = persistedCopy();
        if (result.status == SourceRead::Status::value) {
            if (cache) cache->store(path, result.value);
            return {std::nullopt, DataSnapshot(path.key(), std::move(result.value))};
        }
        // The copy stands in only for an unreachable source; any other failure reaches the caller
        // even when a copy exists.
        if (result.status == SourceRead::Status::unreachable && cache) {
            if (auto kept = cache->lookup(path)) {
                core::log("RealtimeDatabase:: " + result.message + "; serving the persisted copy of /" + path.text());
                return {std::nullopt, DataSnapshot(path.key(), std::move(*kept))};
            }
        }
        return {DatabaseError{result.message}, std::nullopt};
    }

    // The observer is stored before its first read is queued, because refreshObserver drops a
    // handle it cannot find. The lock ends before scheduleRefresh, which takes the same
    // non-recursive mutex.
    ObserverHandle addObserver(DatabasePath path, DatabaseReference::ValueCallback callback) {
        ObserverHandle handle;
        {
            std::lock_guard lock(mutex_);
            handle = nextHandle_++;
            observers_.emplace(handle, Observer{std::move(path), std::move(callback), std::nullopt});
        }
        databaseQueue().async([self = shared_from_this(), handle] { self->refreshObserver(handle, true); });
        scheduleRefresh();
        return handle;
    }

    // Also stops a callback still waiting on the main queue, which looks its handle up again
    // before it runs.
    void removeObserver(ObserverHandle handle) {
        std::lock_guard lock(mutex_);
        observers_.erase(handle);
    }

    // Goes by path, not by handle, so observers added through other references to an equal path
    // are removed too.
    void removeObservers(const DatabasePath& path) {
        std::lock_guard lock(mutex_);
        std::erase_if(observers_, [&](const auto& entry) { return entry.second.path == path; });
    }

    void setPersistenceEnabled(bool enabled) {
        auto cache = enabled ? std::make_shared<DatabaseCache>(core::Paths::caches() / "realtime-database" /
                                                               cacheFileName(source_->identity()))
                             : nullptr;
        std::lock_guard lock(mutex_);
        // Enabling twice keeps the cache already in use and drops the new object.
        if (enabled == (cache_ != nullptr)) return;
        cache_ = std::move(cache);
    }

    bool isPersistenceEnabled() const {
        std::lock_guard lock(mutex_);
        return cache_ != nullptr;
    }

    // A pending timer keeps its old delay: going from 60 to 5 seconds takes effect after the round
    // already scheduled. Zero or less ends the polling after that round, and a positive value
    // starts it again.
    void setRefreshInterval(double seconds) {
        {
            std::lock_guard lock(mutex_);
            refreshInterval_ = seconds;
        }
        scheduleRefresh();
    }

private:
    struct Observer {
        DatabasePath path;
        DatabaseReference::ValueCallback callback;
        std::optional<DatabaseValue> lastValue;  // what the observer was last told
    };

    // The returned pointer keeps the cache alive for a read under way even if persistence is
    // turned off meanwhile.
    std::shared_ptr<DatabaseCache> persistedCopy() const {
        std::lock_guard lock(mutex_);
        return cache_;
    }

    // On the database queue: reads the observed location and tells the observer when it changed.
    void refreshObserver(ObserverHandle handle, bool firstEvent) {
        std::optional<DatabasePath> path;
        {
            std::lock_guard lock(mutex_);
            if (auto it = observers_.find(handle); it != observers_.end()) path = it->second.path;
        }
        if (!path) return;
        const auto cache = persistedCopy();
        // The persisted value is offered before the source is asked, so a new observer need not
        // wait for a slow source; the fresh value follows only if it differs.
        if (firstEvent && cache)
            if (auto kept = cache->lookup(*path)) offer(handle, *path, std::move(*kept));
        SourceRead result = source_->read(*path);
        // A failed read is only logged: the observer keeps its last value, and the next round
        // tries again.
        if (result.status != SourceRead::Status::value) {
            core::log("RealtimeDatabase:: cannot read /" + path->text() + ": " + result.message);
            return;
        }
        if (cache) cache->store(*path, result.value);
        offer(handle, *path, std::move(result.value));
    }

    // Compares with the value last queued, not last delivered, so reads of 1, 1, 2 queue two
    // callbacks. An empty lastValue differs from every value, JSON null included, so the first one
    // is always told.
    void offer(ObserverHandle handle, const DatabasePath& path, DatabaseValue value) {
        {
            std::lock_guard lock(mutex_);
            auto it = observers_.find(handle);
            if (it == observers_.end() || it->second.lastValue == value) return;
            it->second.lastValue = value;
        }
        core::DispatchQueue::main().async(
            [weak = weak_from_this(), handle, snapshot = DataSnapshot(path.key(), std::move(value))] {
                auto self = weak.lock();
                if (!self) return;
                // Copied out so that it runs without the lock and may itself add or remove
                // observers.
                DatabaseReference::ValueCallback callback;
                {
                    std::lock_guard lock(self->mutex_);
                    auto it = self->observers_.find(handle);
                    if (it == self->observers_.end()) return;  // removed meanwhile
                    callback = it->second.callback;
                }
                callback(snapshot);
            });
    }

    // Keeps at most one timer pending. Without observers no new one starts, until addObserver
    // calls this again.
    void scheduleRefresh() {
        double interval;
        {
            std::lock_guard lock(mutex_);
            if (refreshScheduled_ || refreshInterval_ <= 0 || observers_.empty()) return;
            refreshScheduled_ = true;
            interval = refreshInterval_;
        }
        core::DispatchQueue::main().asyncAfter(interval, [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->refreshAll();
        });
    }

    void refreshAll() {
        std::vector<ObserverHandle> handles;
        {
            std::lock_guard lock(mutex_);
            // Cleared before the closing scheduleRefresh, which would otherwise return at once and
            // end the polling. The next round is timed from there, not from the end of the reads
            // queued here.
            refreshScheduled_ = false;
            for (const auto& entry : observers_) handles.push_back(entry.first);
        }
        for (ObserverHandle handle : handles)
            databaseQueue().async([self = shared_from_this(), handle] { self->refreshObserver(handle, false); });
        scheduleRefresh();
    }

    std::shared_ptr<DatabaseSource> source_;
    mutable std::mutex mutex_;
    std::shared_ptr<DatabaseCache> cache_;
    std::map<ObserverHandle, Observer> observers_;
    // Starts at 1, since observe returns 0 when it could not register.
    ObserverHandle nextHandle_ = 1;
    double refreshInterval_ = defaultRefreshSeconds;
    bool refreshScheduled_ = false;
};

// A bad path gives a reference that carries the error, and further child calls pass it on; getData
// reports it later.
DatabaseReference DatabaseReference::child(std::string_view path) const {
    if (!path_) return *this;
    auto relative = DatabasePath::parse(path);
    if (!relative) return DatabaseReference(core_, core::Error{relative.error()});
    return DatabaseReference(core_, path_->child(*relative));
}

std::string DatabaseReference::key() const { return path_ ? path_->key() : std::string(); }

std::string DatabaseReference::path() const { return path_ ? path_->text() : std::string(); }

// The completion arrives through the main queue for an invalid path too, so callers handle one
// order of events.
void DatabaseReference::getData(ReadCompletion completion) const {
    if (!path_) {
        core::DispatchQueue::main().async(
            [completion = std::move(completion), error = DatabaseError{path_.error()}] { completion(error, std::nullopt); });
        return;
    }
    databaseQueue().async([core = core_, path = *path_, completion = std::move(completion)]() mutable {
        auto outcome = core->read(path);
        core::DispatchQueue::main().async([completion = std::move(completion), outcome = std::move(outcome)] {
            completion(outcome.error, outcome.snapshot);
        });
    });
}

ObserverHandle DatabaseReference::observe(ValueCallback callback) const {
    if (!path_) {
        core::log("RealtimeDatabase:: cannot observe: " + path_.error());
        return 0;
    }
    return core_->addObserver(*path_, std::move(callback));
}

// The handle alone decides, so any reference of the same database will do; 0 removes nothing.
void DatabaseReference::removeObserver(ObserverHandle handle) const { core_->removeObserver(handle); }

void DatabaseReference::removeAllObservers() const {
    if (path_) core_->removeObservers(*path_);
}

Database& Database::database() {
    // Made on the first call and never destroyed. CloudApp::configure has to run before that, as
    // the source is chosen here once and later options do not change it.
    static auto* instance = new Database(defaultSource());
    return *instance;
}

Database::Database(std::shared_ptr<DatabaseSource> source) : core_(std::make_shared<DatabaseCore>(std::move(source))) {}

// Each call makes a core of its own, with separate observers, persistence and refresh interval,
// even for a URL already in use.
core::Result<Database> Database::forURL(const std::string& url) {
    auto source = DatabaseSource::fromURL(url);
    if (!source) return core::Error{source.error()};
    return Database(*source);
}

DatabaseReference Database::reference() const { return DatabaseReference(core_, DatabasePath()); }

void Database::setPersistenceEnabled(bool enabled) { core_->setPersistenceEnabled(enabled); }

bool Database::isPersistenceEnabled() const { return core_->isPersistenceEnabled(); }

void Database::setRefreshInterval(double seconds) { core_->setRefreshInterval(seconds); }

const DatabaseSource& Database::source() const { return core_->source(); }

}  // namespace pellix::cloud
