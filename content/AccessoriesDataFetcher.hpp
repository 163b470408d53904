#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "content/AccessoriesPack.hpp"
#include "platform/cloud/RealtimeDatabase.hpp"

namespace pellix {

// Observes the accessory packs listed under "Accessories" in the realtime database and hands them
// on, sorted by their index, at every change. The observation ends with the fetcher. Main thread.
class AccessoriesDataFetcher {
public:
    using Completion = std::function<void(const std::vector<AccessoriesPack>& packs)>;

    explicit AccessoriesDataFetcher(cloud::Database database = cloud::Database::database());
    ~AccessoriesDataFetcher();
    AccessoriesDataFetcher(const AccessoriesDataFetcher&) = delete;
    AccessoriesDataFetcher& operator=(const AccessoriesDataFetcher&) = delete;

    // Replaces the running observation with a new one. Every value event, the first one too (which
    // may come from the persisted copy), gives the completion the packs, or none when the node does
    // not exist. The completion may be empty.
    void fetchAccessoriesPack(Completion completion);

    // An array's dictionaries as packs sorted by "index" (equal indexes keep their order); other
    // elements and any other value give none.
    static std::vector<AccessoriesPack> packsFromSnapshotValue(const cloud::DatabaseValue& value);

    // The location "Accessories", made on first use.
    const cloud::DatabaseReference& ref();
    cloud::ObserverHandle handle() const { return handle_; }

private:
    cloud::Database database_;
    std::optional<cloud::DatabaseReference> ref_;
    cloud::ObserverHandle handle_ = 0;
};

}  // namespace pellix
