#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/Result.hpp"
#include "platform/support/ObjectContext.hpp"
#include "platform/support/ObjectModel.hpp"

namespace pellix::support {

// Object-store contexts by key. The app registers the model of a key; its context is opened on
// first use over "<key>.sqlite" in the user's Documents folder and is then the same on every call
// (a test that moves the user folders gets a context over its own folder).
//
// Opening never leaves the user without a store: a damaged file (no database, or pages that fail
// the integrity check) is moved aside with its log files and a fresh store begins; a file that
// may not be written is opened read-only. Either way `noticeForKey` says what happened, in words
// for the user, and the console says it too.
class ZVKeyedContext {
public:
    static ZVKeyedContext& sharedInstance();

    void registerModel(const std::string& key, std::shared_ptr<const ObjectModel> model);
    core::Result<std::shared_ptr<ObjectContext>> contextForKey(const std::string& key);
    core::Result<bool> saveContext(ObjectContext& context);
    // What the user should know about the key's open store; nothing when all is well.
    std::optional<std::string> noticeForKey(const std::string& key);
    // Drops the key's context with its unsaved changes; the next contextForKey reads the store
    // afresh, as a new process would.
    void closeContextForKey(const std::string& key);
    // Closes every store as the app ends, so that no log is left beside a file.
    void closeAll();

    static std::filesystem::path storeFileForKey(const std::string& key);

private:
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const ObjectModel>> models_;
    struct OpenStore {
        std::shared_ptr<ObjectContext> context;
        std::optional<std::string> notice;
    };
    static core::Result<OpenStore> openStore(const std::shared_ptr<const ObjectModel>& model,
                                             const std::filesystem::path& file);

    std::map<std::string, OpenStore> contexts_;
};

}  // namespace pellix::support
