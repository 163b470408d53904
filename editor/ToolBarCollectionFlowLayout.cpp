/*
 * Works out the spacing of a tool strip each time its layout is prepared, from the strip's width,
 * the item count of section 0 and the optional width and gap settings. The item size and spacings
 * go to the base flow layout and the end margins to the strip as content insets, so the two have
 * to agree. Appearing and disappearing items share one collapsed state, which the base attributes
 * are turned into.
 */
#include "editor/ToolBarCollectionFlowLayout.hpp"

#include "foundation/DeviceWrapper.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/ui/CollectionView.hpp"

namespace pellix {
namespace {

constexpr double defaultItemWidth = 60;
constexpr double defaultItemSpace = 10;

// Grows from (or shrinks to) nothing at the item's centre, fading as it goes.
std::optional<ui::CollectionViewLayoutAttributes> squashed(std::optional<ui::CollectionViewLayoutAttributes> attributes) {
    if (!attributes) return std::nullopt;
    attributes->alpha = 0;
    attributes->transform = core::Affine::scale(0, 0);
    return attributes;
}

}  // namespace

ToolBarCollectionFlowLayout::ToolBarCollectionFlowLayout() : shouldConsiderEqualPadding(!DeviceWrapper::isIpad()) {}

void ToolBarCollectionFlowLayout::prepareLayout() {
    ui::CollectionViewFlowLayout::prepareLayout();
    ui::CollectionView* strip = collectionView();
    if (!strip) core::fatal("The tool strip layout was prepared without its strip");
    const auto source = strip->dataSource();
    // Without a data source the count is 0, and the n + 1 divisor below is still not zero.
    const int n = source ? source->numberOfItemsInSection(*strip, 0) : 0;
    const double space = cellItemSpace.value_or(defaultItemSpace);
    const double width = cellItemWidth.value_or(defaultItemWidth);
    const double total = toolBarFlowLayoutDelegate ? toolBarFlowLayoutDelegate->getTotalCellWidth() : width * n;
    setItemSize({width, width});
    const double W = strip->bounds().width(), H = strip->bounds().height();
    // The items fit when they and n + 1 gaps leave room to spare: 4 items of 60 with gaps of 10
    // need 290, which fits a strip 320 wide.
    if (space * (n + 1) + total < W && considerCenterAllignment) {
        if (shouldConsiderEqualPadding) {
            // The free width is shared by the inner gaps and both ends: (320 - 240) / 5 = 16.
            const double gap = (W - total) / (n + 1);
            setMinimumLineSpacing(gap);
            setMinimumInteritemSpacing(gap);
            strip->setContentInset({0, gap, 0, gap});
        } else {
            setMinimumLineSpacing(space);
            setMinimumInteritemSpacing(space);
            // Only the n - 1 inner gaps are fixed here and the rest goes to the sides: (320 - 240
            // - 30) / 2 = 25.
            const double side = (W - total - space * (n - 1)) / 2;
            const double top = (H - width) / 2;
            strip->setContentInset({top, side, top, side});
        }
        return;
    }
    setMinimumLineSpacing(space);
    setMinimumInteritemSpacing(space);
    strip->setContentInset({0, space, 0, space});
}

std::optional<ToolBarCollectionFlowLayout::Attributes> ToolBarCollectionFlowLayout::initialLayoutAttributesForAppearingItem(
    const ui::IndexPath& indexPath) const {
    auto attributes = ui::CollectionViewFlowLayout::initialLayoutAttributesForAppearingItem(indexPath);
    // When the base layout has nothing for the item, its resting attributes supply the place to
    // animate from.
    return squashed(attributes ? attributes : layoutAttributesForItem(indexPath));
}

std::optional<ToolBarCollectionFlowLayout::Attributes> ToolBarCollectionFlowLayout::finalLayoutAttributesForDisappearingItem(
    const ui::IndexPath& indexPath) const {
    auto attributes = ui::CollectionViewFlowLayout::finalLayoutAttributesForDisappearingItem(indexPath);
    return squashed(attributes ? attributes : layoutAttributesForItem(indexPath));
}

}  // namespace pellix
