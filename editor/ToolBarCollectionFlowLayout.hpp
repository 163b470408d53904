#pragma once
#include <memory>
#include <optional>

#include "platform/ui/CollectionViewFlowLayout.hpp"

namespace pellix {

// Supplies item widths to a strip whose items are not all `cellItemWidth` wide.
class ToolBarCollectionFlowLayoutDelegate {
public:
    virtual ~ToolBarCollectionFlowLayoutDelegate() = default;
    // The sum of all item widths.
    virtual double getTotalCellWidth() = 0;
    virtual double getCellWidth(const ui::IndexPath& indexPath) = 0;
};

// The flow layout of every tool strip: square items of `cellItemWidth` (60 when unset) that, when
// they fit with a gap on each side, are spread with equal gaps (phones) or kept `cellItemSpace`
// (10 when unset) apart and centred as a group (iPad); otherwise they sit `cellItemSpace` apart
// with that much room at either end. Inserted items grow and fade in from their centre, deleted
// ones shrink and fade out.
class ToolBarCollectionFlowLayout : public ui::CollectionViewFlowLayout {
public:
    ToolBarCollectionFlowLayout();

    std::optional<double> cellItemWidth;
    std::optional<double> cellItemSpace;
    bool considerCenterAllignment = true;
    std::shared_ptr<ToolBarCollectionFlowLayoutDelegate> toolBarFlowLayoutDelegate;
    bool shouldConsiderEqualPadding;

    void prepareLayout() override;
    std::optional<Attributes> initialLayoutAttributesForAppearingItem(const ui::IndexPath& indexPath) const override;
    std::optional<Attributes> finalLayoutAttributesForDisappearingItem(const ui::IndexPath& indexPath) const override;
};

}  // namespace pellix
