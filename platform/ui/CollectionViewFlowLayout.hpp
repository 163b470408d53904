#pragma once
#include <optional>
#include <vector>

#include "platform/ui/CollectionViewLayout.hpp"
#include "platform/ui/EdgeInsets.hpp"

namespace pellix::ui {

enum class ScrollDirection { vertical, horizontal };

// Sizes items one by one; a collection's delegate that also adopts this is asked by the flow layout.
class CollectionViewDelegateFlowLayout {
public:
    virtual ~CollectionViewDelegateFlowLayout() = default;
    virtual core::Size2D sizeForItem(CollectionView& collectionView, const CollectionViewLayout& layout,
                                     const IndexPath& indexPath) = 0;
    // A section's inset and line spacing in place of the layout's own; none keeps the layout's.
    virtual std::optional<EdgeInsets> insetForSection(CollectionView&, const CollectionViewLayout&, int section) {
        return std::nullopt;
    }
    virtual std::optional<double> minimumLineSpacingForSection(CollectionView&, const CollectionViewLayout&, int section) {
        return std::nullopt;
    }
};

// Items in lines: across the scrolling direction items fill a line as far as the room allows (at
// least one per line), lines follow one another along it. Lines are `minimumLineSpacing` apart and
// as thick as their thickest item, each item centred in its line. Across, a full line spreads its
// items from edge to edge, a last line with room for more puts them in the columns of a full line
// from the leading edge on, and any other line of one item centres it. Sections follow one another, each inside its `sectionInset`. The room across is
// the collection's bounds less its content insets.
class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    ScrollDirection scrollDirection() const { return direction_; }
    void setScrollDirection(ScrollDirection direction);
    core::Size2D itemSize() const { return itemSize_; }
    void setItemSize(core::Size2D size);
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double spacing);
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(double spacing);
    const EdgeInsets& sectionInset() const { return sectionInset_; }
    void setSectionInset(const EdgeInsets& insets);

    void prepareLayout() override;
    core::Size2D collectionViewContentSize() const override;
    std::vector<Attributes> layoutAttributesForElementsInRect(const core::Rect2D& rect) const override;
    std::optional<Attributes> layoutAttributesForItem(const IndexPath& indexPath) const override;

private:
    // The frames are worked out on first use after a change, so settings made while preparing count.
    void computeIfStale() const;
    void changed();

    ScrollDirection direction_ = ScrollDirection::vertical;
    core::Size2D itemSize_{50, 50};
    double lineSpacing_ = 10;
    double interitemSpacing_ = 10;
    EdgeInsets sectionInset_;

    mutable bool stale_ = true;
    mutable std::vector<std::vector<Attributes>> sections_;
    mutable core::Size2D contentSize_;
};

}  // namespace pellix::ui
