/*
 * Opens object stores by key and shares one context per key, cached together with what opening it
 * found. A key needs a registered model before contextForKey can open it. When nothing fitting is
 * cached, openStore checks the file, moves a damaged one aside, opens a context over the path and
 * copies back the rows that can still be read. One mutex guards both maps and stays held while a
 * store opens, so a second caller for the same key waits and then gets the same context.
 */
#include "platform/support/ZVKeyedContext.hpp"

#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/core/Files.hpp"
#include "platform/core/Paths.hpp"
#include "platform/support/Sqlite.hpp"

namespace pellix::support {

ZVKeyedContext& ZVKeyedContext::sharedInstance() {
    // Allocated and never deleted, so no destructor closes the stores at exit: closeAll has to be
    // called for that.
    static ZVKeyedContext* instance = new ZVKeyedContext;
    return *instance;
}

std::filesystem::path ZVKeyedContext::storeFileForKey(const std::string& key) {
    // Keys are the app's own names; anything else would be a path waiting to escape the folder.
    if (!isPlainIdentifier(key)) core::fatal("object-store key is not a plain name: " + key);
    return core::Paths::documents() / (key + ".sqlite");
}

void ZVKeyedContext::registerModel(const std::string& key, std::shared_ptr<const ObjectModel> model) {
    std::lock_guard lock(mutex_);
    // Registering a key again replaces the model for later opens and leaves a context that is
    // already cached as it is.
    models_[key] = std::move(model);
}

namespace {
namespace fs = std::filesystem;

// Moves a damaged store and its log files to "<name>.damaged-<id>.sqlite" beside it.
core::Result<fs::path> moveStoreAside(const fs::path& file) {
    auto aside = core::moveAside(file);
    if (!aside) return aside;
    std::error_code ec;
    for (const char* log : {"-wal", "-shm"}) {
        // A log of the damaged file must never be applied to the fresh one.
        fs::rename(file.string() + log, aside->string() + log, ec);
        // A missing log is no error. One that cannot be renamed is deleted instead, giving up
        // whatever commits it held.
        if (ec && ec != std::errc::no_such_file_or_directory) {
            fs::remove(file.string() + log, ec);
        }
    }
    return aside;
}

// The log files kept beside a damaged copy go with it: those of a copy the user removed are removed.
void removeLogsOfRemovedCopies(const fs::path& file) {
    const std::string prefix = file.stem().string() + ".damaged-";
    std::error_code ec;
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        // For example, "notes.damaged-7.sqlite-wal" without its four-character ending is
        // "notes.damaged-7.sqlite"; the log goes only when no file of that name is found beside
        // it.
        for (const std::string log : {"-wal", "-shm"})
            if (name.ends_with(".sqlite" + log) &&
                !fs::exists(it->path().parent_path() / name.substr(0, name.size() - log.size()), ec)) {
                std::error_code removeError;
                if (fs::remove(it->path(), removeError))
                    core::log("ZVKeyedContext:: removed " + it->path().string() + ", the log of a removed damaged copy");
            }
    }
}
}  // namespace

core::Result<ZVKeyedContext::OpenStore> ZVKeyedContext::openStore(const std::shared_ptr<const ObjectModel>& model,
                                                                  const fs::path& file) {
    OpenStore store;
    removeLogsOfRemovedCopies(file);
    // Checked before the context opens, because a damaged file has to leave this path first; the
    // open below then starts a new store there.
    const auto damage = SqliteDatabase::damage(file);
    std::optional<fs::path> aside;
    if (damage) {
        auto moved = moveStoreAside(file);
        // A failed move ends the open here, so that no context is put over the damaged file.
        if (!moved) return core::Error{file.string() + " is damaged (" + *damage + ") and " + moved.error()};
        aside = moved.value();
        core::log(core::LogLevel::warning, "ZVKeyedContext:: " + file.string() + " is damaged (" + *damage +
                                               "); moved to " + aside->string() + ", starting a new store");
    }
    auto opened = ObjectContext::open(model, file);
    if (!opened) return core::Error{opened.error()};
    store.context = opened.value();
    if (aside) {
        // A failed recovery is only logged: the new store is still handed out, and its condition
        // then carries an empty Recovery beside the reason for the damage.
        auto recovered = store.context->recoverRowsFrom(*aside);
        if (!recovered) core::log(core::LogLevel::warning, "ZVKeyedContext:: nothing of " + aside->string() +
                                                               " could be recovered: " + recovered.error());
        // Reading the copy left log files beside it, and a log moved with it may hold commits: one
        // clean close folds them in and removes them, so that the copy the notice names is all
        // there is to remove.
        if (auto closed = SqliteDatabase::open(*aside); !closed)
            core::log(core::LogLevel::warning, "ZVKeyedContext:: the log files of " + aside->string() +
                                                   " stay beside it: " + closed.error());
        store.condition.damage =
            StoreCondition::Damage{*aside, *damage, recovered ? recovered.value() : ObjectContext::Recovery{}};
    }
    if (store.context->isReadOnly()) {
        core::log("ZVKeyedContext:: " + file.string() +
                  " may not be written: opened read-only, changes cannot be saved");
        store.condition.readOnly = true;
    }
    return store;
}

std::vector<fs::path> ZVKeyedContext::damagedCopiesForKey(const std::string& key) {
    const fs::path folder = storeFileForKey(key).parent_path();
    // As moveAside names them: "<key>.damaged-<id>.sqlite"; log files beside one are not copies.
    const std::string prefix = key + ".damaged-";
    std::vector<fs::path> copies;
    // Listing errors end the loop instead of throwing, so a folder that cannot be read gives an
    // empty list.
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(".sqlite") && it->is_regular_file(ec)) copies.push_back(it->path());
    }
    return copies;
}

core::Result<std::shared_ptr<ObjectContext>> ZVKeyedContext::contextForKey(const std::string& key) {
    const auto file = storeFileForKey(key);
    std::lock_guard lock(mutex_);
    auto model = models_.find(key);
    if (model == models_.end()) return core::Error{"no object model is registered for " + key};
    // Adds an empty entry for a new key; the failure branch below erases it again, so the next
    // call tries the open afresh.
    auto& store = contexts_[key];
    // The path is compared too: once the Documents folder has moved, the cached context belongs to
    // another file and is replaced.
    if (store.context && store.context->storeFile() == file) return store.context;
    auto opened = openStore(model->second, file);
    if (!opened) {
        contexts_.erase(key);
        return core::Error{opened.error()};
    }
    store = std::move(opened.value());
    return store.context;
}

// Opens nothing itself: a key not opened yet, or cached over another path, gives the same empty
// answer as a sound store.
std::optional<StoreCondition> ZVKeyedContext::conditionForKey(const std::string& key) {
    const auto file = storeFileForKey(key);
    std::lock_guard lock(mutex_);
    auto it = contexts_.find(key);
    if (it == contexts_.end() || !it->second.context || it->second.context->storeFile() != file) return std::nullopt;
    const auto& condition = it->second.condition;
    if (!condition.damage && !condition.readOnly) return std::nullopt;
    return condition;
}

core::Result<bool> ZVKeyedContext::saveContext(ObjectContext& context) { return context.save(); }

void ZVKeyedContext::closeContextForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    // Drops only the map's reference; a caller still holding the shared pointer keeps the context
    // alive.
    contexts_.erase(key);
}

void ZVKeyedContext::closeAll() {
    std::lock_guard lock(mutex_);
    // Models stay registered, so a later contextForKey can open a store again.
    contexts_.clear();
}

}  // namespace pellix::support
