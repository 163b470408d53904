#pragma once
#include <compare>
#include <optional>
#include <vector>

#include "platform/core/Geometry.hpp"

namespace pellix::ui {

class CollectionView;

// An item of a collection: its section and its place in the section.
struct IndexPath {
    int section = 0;
    int item = 0;
    auto operator<=>(const IndexPath&) const = default;
};

// Where and how a collection shows one item, in the collection's content coordinates.
struct CollectionViewLayoutAttributes {
    IndexPath indexPath;
    core::Point2D center;
    core::Size2D size;
    core::Affine transform;
    double alpha = 1;
    bool hidden = false;

    // The untransformed frame.
    core::Rect2D frame() const { return {{center.x - size.width / 2, center.y - size.height / 2}, size}; }
    void setFrame(const core::Rect2D& frame) {
        size = frame.size;
        center = {frame.midX(), frame.midY()};
    }
    bool operator==(const CollectionViewLayoutAttributes&) const = default;
};

// Decides where a collection's items go. The collection prepares it whenever the layout was
// invalidated (new data, batch updates, a change of size) and then asks for the attributes of the
// items it shows. A layout serves one collection at a time.
class CollectionViewLayout {
public:
    using Attributes = CollectionViewLayoutAttributes;

    virtual ~CollectionViewLayout() = default;

    CollectionView* collectionView() const { return collectionView_; }
    // Runs before the collection asks for attributes; the collection's item counts are current.
    virtual void prepareLayout() {}
    virtual core::Size2D collectionViewContentSize() const = 0;
    virtual std::vector<Attributes> layoutAttributesForElementsInRect(const core::Rect2D& rect) const = 0;
    // None for an item that does not exist.
    virtual std::optional<Attributes> layoutAttributesForItem(const IndexPath& indexPath) const = 0;

    // During a batch update: where an inserted item (at its new index) starts from, and where a
    // deleted item (at its index before the update) goes to. None leaves the item without an
    // animation. The defaults fade: the item's own place with alpha 0.
    virtual std::optional<Attributes> initialLayoutAttributesForAppearingItem(const IndexPath& indexPath) const;
    virtual std::optional<Attributes> finalLayoutAttributesForDisappearingItem(const IndexPath& indexPath) const;

    // Where a drag of the collection comes to rest, from where it would and the velocity of the
    // content offset (points per second); by default where it would.
    virtual core::Point2D targetContentOffsetForProposedContentOffset(core::Point2D proposed, core::Point2D velocity) {
        return proposed;
    }

    // A change of the collection's bounds needs a new layout; by default when the size changes.
    virtual bool shouldInvalidateLayoutForBoundsChange(const core::Rect2D& oldBounds, const core::Rect2D& newBounds) const;
    // The collection prepares the layout again before it next lays out. Ignored while preparing.
    void invalidateLayout();

private:
    friend class CollectionView;
    CollectionView* collectionView_ = nullptr;
    bool preparing_ = false;
};

}  // namespace pellix::ui
