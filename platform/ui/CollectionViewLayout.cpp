/*
 * Gives layouts their default fades for inserted and deleted items, and passes invalidation on to
 * the collection they serve.
 */
#include "platform/ui/CollectionViewLayout.hpp"

#include "platform/ui/CollectionView.hpp"

namespace pellix::ui {

std::optional<CollectionViewLayout::Attributes> CollectionViewLayout::initialLayoutAttributesForAppearingItem(
    const IndexPath& indexPath) const {
    auto attributes = layoutAttributesForItem(indexPath);
    if (attributes) attributes->alpha = 0;
    return attributes;
}

std::optional<CollectionViewLayout::Attributes> CollectionViewLayout::finalLayoutAttributesForDisappearingItem(
    const IndexPath& indexPath) const {
    std::optional<Attributes> attributes;
    // The index dates from before the update, so the collection's earlier attributes are asked,
    // not the current layout.
    if (collectionView_) attributes = collectionView_->layoutAttributesBeforeUpdate(indexPath);
    if (attributes) attributes->alpha = 0;
    return attributes;
}

bool CollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const core::Rect2D& oldBounds,
                                                                 const core::Rect2D& newBounds) const {
    // A change of origin alone keeps the layout.
    return oldBounds.size != newBounds.size;
}

void CollectionViewLayout::invalidateLayout() {
    // A layout can be configured before it has a collection; there is then nothing to notify.
    if (preparing_ || !collectionView_) return;
    collectionView_->layoutInvalidated();
}

}  // namespace pellix::ui
