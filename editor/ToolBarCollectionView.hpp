#pragma once
#include <memory>

#include "editor/ToolBarCollectionCell.hpp"
#include "platform/ui/CollectionView.hpp"

namespace pellix {

class ToolBarCollectionFlowLayout;

// What the feature and action strips share: a collection of tool-strip cells that is its own data
// source and delegate, with no scroll bars. The cells' buttons take the taps, so the strip keeps
// its own selection.
class ToolBarCollectionView : public ui::CollectionView,
                              public ui::CollectionViewDataSource,
                              public ui::CollectionViewDelegate,
                              public ToolBarCellSelectionDelegate {
public:
    // The collection's counts, not the data source's.
    using ui::CollectionView::numberOfSections;

protected:
    struct Private {};
    ToolBarCollectionView(core::Rect2D frame, std::shared_ptr<ToolBarCollectionFlowLayout> layout);
    // Registers the cell and serves the strip's own items.
    void serveItself();
};

}  // namespace pellix
