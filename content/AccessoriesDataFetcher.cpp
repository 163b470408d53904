/*
 * Keeps at most one observer on the "Accessories" node and turns each snapshot it delivers into
 * packs ordered by index. A new fetch removes the previous observer first, and destruction removes
 * the last.
 */
#include "content/AccessoriesDataFetcher.hpp"

#include <algorithm>

namespace pellix {

AccessoriesDataFetcher::AccessoriesDataFetcher(cloud::Database database) : database_(std::move(database)) {}

AccessoriesDataFetcher::~AccessoriesDataFetcher() {
    if (handle_ != 0) ref().removeObserver(handle_);
}

const cloud::DatabaseReference& AccessoriesDataFetcher::ref() {
    if (!ref_) ref_ = database_.reference().child("Accessories");
    return *ref_;
}

void AccessoriesDataFetcher::fetchAccessoriesPack(Completion completion) {
    if (handle_ != 0) ref().removeObserver(handle_);
    // The callback captures the completion but not the fetcher; a node that does not exist still
    // reports, with an empty list.
    handle_ = ref().observe([completion = std::move(completion)](const cloud::DataSnapshot& snapshot) {
        const std::vector<AccessoriesPack> packs =
            snapshot.exists() ? packsFromSnapshotValue(snapshot.value()) : std::vector<AccessoriesPack>{};
        if (completion) completion(packs);
    });
}

std::vector<AccessoriesPack> AccessoriesDataFetcher::packsFromSnapshotValue(const cloud::DatabaseValue& value) {
    std::vector<AccessoriesPack> packs;
    if (!value.is_array()) return packs;
    // Elements that are not objects, such as null gaps in the array, are skipped.
    for (const auto& element : value)
        if (element.is_object()) packs.push_back(AccessoriesPack::initWithInfo(element));
    // Stable, so packs with equal indexes keep their database order.
    std::stable_sort(packs.begin(), packs.end(),
                     [](const AccessoriesPack& a, const AccessoriesPack& b) { return a.index < b.index; });
    return packs;
}

}  // namespace pellix
