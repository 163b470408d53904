#include "platform/support/ZVKeyedContext.hpp"

#include "platform/core/Fatal.hpp"
#include "platform/core/Paths.hpp"
#include "platform/support/Sqlite.hpp"

namespace pellix::support {

ZVKeyedContext& ZVKeyedContext::sharedInstance() {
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
    models_[key] = std::move(model);
}

core::Result<std::shared_ptr<ObjectContext>> ZVKeyedContext::contextForKey(const std::string& key) {
    const auto file = storeFileForKey(key);
    std::lock_guard lock(mutex_);
    auto model = models_.find(key);
    if (model == models_.end()) return core::Error{"no object model is registered for " + key};
    auto& context = contexts_[key];
    if (context && context->storeFile() == file) return context;
    auto opened = ObjectContext::open(model->second, file);
    if (!opened) return core::Error{opened.error()};
    context = opened.value();
    return context;
}

core::Result<bool> ZVKeyedContext::saveContext(ObjectContext& context) { return context.save(); }

void ZVKeyedContext::closeContextForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    contexts_.erase(key);
}

}  // namespace pellix::support
