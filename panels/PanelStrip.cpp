/*
 * Shows a strip's new list by a plain reload or by swapping section 0 in one batch.
 */
#include "panels/PanelStrip.hpp"

namespace pellix {

void PanelStrip::replaceAll(ui::CollectionView& strip, std::optional<int> previousCount, int count) {
    if (!previousCount) return strip.reloadData();
    strip.performBatchUpdates([&] {
        std::vector<ui::IndexPath> gone, added;
        // Going from 3 cells to 5 deletes items 0-2 and inserts 0-4.
        for (int i = 0; i < *previousCount; ++i) gone.push_back({0, i});
        for (int i = 0; i < count; ++i) added.push_back({0, i});
        strip.deleteItems(gone);
        strip.insertItems(added);
    });
}

}  // namespace pellix
