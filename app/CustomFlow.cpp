/*
 * Makes the strip come to rest on a card: prepareLayout starts again at card 0, and each release
 * moves currentIndex by at most one and turns it into an offset.
 */
#include "app/CustomFlow.hpp"

#include <cmath>

#include "platform/ui/CollectionView.hpp"

namespace pellix {

void CustomFlow::prepareLayout() {
    ui::CollectionViewFlowLayout::prepareLayout();
    currentIndex = 0;
    if (auto* strip = collectionView()) {
        strip->pagingEnabled = false;
        strip->decelerationRate = ui::ScrollView::decelerationRateFast;
    }
}

core::Point2D CustomFlow::targetContentOffsetForProposedContentOffset(core::Point2D proposed, core::Point2D velocity) {
    ui::CollectionView* strip = collectionView();
    if (!strip) return proposed;
    if (velocity.x > 0) {
        ++currentIndex;
        const double width = itemSize().width;
        const int visible = width > 0 ? static_cast<int>(std::floor(strip->bounds().width() / width)) : 1;
        const int items = strip->numberOfItems(0);
        // The last index is the one that still fills the strip. With 10 cards of width 100 in a
        // strip 320 wide, 3 fit, so reaching 8 steps back to 7, which leaves cards 7, 8 and 9 in
        // view.
        if (currentIndex >= items - visible + 1) --currentIndex;
    } else if (velocity.x < 0 && currentIndex > 0) {
        --currentIndex;
    }
    const auto item = layoutAttributesForItem({0, currentIndex});
    if (!item) return proposed;
    const double lead = currentIndex != 0 ? 2 * minimumLineSpacing() : strip->contentInset().left;
    return {item->frame().minX() - lead, proposed.y};
}

}  // namespace pellix
