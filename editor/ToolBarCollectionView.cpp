/*
 * Sets up a strip that feeds itself: the constructor hides the scroll bars, and serveItself makes
 * the strip its own data source and delegate.
 */
#include "editor/ToolBarCollectionView.hpp"

#include "editor/ToolBarCollectionFlowLayout.hpp"

namespace pellix {

ToolBarCollectionView::ToolBarCollectionView(core::Rect2D frame, std::shared_ptr<ToolBarCollectionFlowLayout> layout)
    : ui::CollectionView(frame, std::move(layout)) {
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
}

void ToolBarCollectionView::serveItself() {
    allowsSelection = false;
    ToolBarCollectionCell::registerIn(*this);
    // shared_from_this needs an owning shared_ptr, so this cannot run from the constructor.
    auto self = std::static_pointer_cast<ToolBarCollectionView>(shared_from_this());
    setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
}

}  // namespace pellix
