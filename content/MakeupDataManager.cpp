#include "content/MakeupDataManager.hpp"

#include <mutex>

namespace pellix {
namespace {
std::mutex sharedMutex;
std::shared_ptr<MakeupDataManager>& sharedSlot() {
    static std::shared_ptr<MakeupDataManager> instance;
    return instance;
}
}  // namespace

std::shared_ptr<MakeupDataManager> MakeupDataManager::shared() {
    std::lock_guard lock(sharedMutex);
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_shared<MakeupDataManager>();
    return slot;
}

void MakeupDataManager::setShared(std::shared_ptr<MakeupDataManager> instance) {
    std::lock_guard lock(sharedMutex);
    sharedSlot() = std::move(instance);
}

core::UserDefaults& MakeupDataManager::userDefault() const { return core::UserDefaults::suite("MakeupUserDefault"); }

}  // namespace pellix
