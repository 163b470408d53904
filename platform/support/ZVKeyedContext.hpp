#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Result.hpp"
#include "platform/support/ObjectContext.hpp"
#include "platform/support/ObjectModel.hpp"

namespace pellix::support {

// What opening a key's store found that its user should know.
struct StoreCondition {
    // The store file was damaged (no database, or pages that fail the integrity check): it was
    // moved aside, kept as `damagedCopy` with its log files, and a new store holds `recovered`,
    // every row of it that still read back.
    struct Damage {
        std::filesystem::path damagedCopy;
        std::string why;
        ObjectContext::Recovery recovered;
    };
    std::optional<Damage> damage;
    // The store may not be written: it opened read-only.
    bool readOnly = false;
};

// Object-store contexts by key. The app registers the model of a key; its context is opened on
// first use over "<key>.sqlite" in the user's Documents folder and is then the same on every call
// (a test that moves the user folders gets a context over its own folder).
//
// Opening never leaves the user without a store: a damaged file is moved aside with its log
// files and a new store begins with what of it still reads; a file that may not be written is
// opened read-only. Either way `conditionForKey` says what happened, and the console says it too.
class ZVKeyedContext {
public:
    static ZVKeyedContext& sharedInstance();

    void registerModel(const std::string& key, std::shared_ptr<const ObjectModel> model);
    core::Result<std::shared_ptr<ObjectContext>> contextForKey(const std::string& key);
    core::Result<bool> saveContext(ObjectContext& context);
    // What opening the key's store found; nothing when all is well.
    std::optional<StoreCondition> conditionForKey(const std::string& key);
    // Drops the key's context with its unsaved changes; the next contextForKey reads the store
    // afresh, as a new process would.
    void closeContextForKey(const std::string& key);
    // Closes every store as the app ends, so that no log is left beside a file.
    void closeAll();

    static std::filesystem::path storeFileForKey(const std::string& key);
    // The damaged store files of the key moved aside by this run or earlier ones: kept until the
    // user removes them.
    static std::vector<std::filesystem::path> damagedCopiesForKey(const std::string& key);

private:
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const ObjectModel>> models_;
    struct OpenStore {
        std::shared_ptr<ObjectContext> context;
        StoreCondition condition;
    };
    static core::Result<OpenStore> openStore(const std::shared_ptr<const ObjectModel>& model,
                                             const std::filesystem::path& file);

    std::map<std::string, OpenStore> contexts_;
};

}  // namespace pellix::support
