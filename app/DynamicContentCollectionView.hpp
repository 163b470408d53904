#pragma once
#include <memory>
#include <vector>

#include "app/CustomFlow.hpp"
#include "app/DynamicContent.hpp"
#include "platform/ui/CollectionView.hpp"
#include "platform/ui/CollectionViewFlowLayout.hpp"

namespace pellix {

// The strip of promotion cards: each card shows one promotion and a tap on it runs the
// promotion's action.
class DynamicContentCollectionView : public ui::CollectionView,
                                     public ui::CollectionViewDataSource,
                                     public ui::CollectionViewDelegate,
                                     public ui::CollectionViewDelegateFlowLayout {
public:
    using Contents = std::vector<std::shared_ptr<const DynamicContent>>;

    static std::shared_ptr<DynamicContentCollectionView> initWithFrame(core::Rect2D frame, std::shared_ptr<CustomFlow> layout,
                                                                       Contents contents);
    DynamicContentCollectionView(core::Rect2D frame, std::shared_ptr<CustomFlow> layout);

    void updateDataSourceWithContents(Contents contents);
    void contentActionForIndex(int index);

    const Contents& arrDataSource() const { return arrDataSource_; }

    using ui::CollectionView::cellForItem;

    int numberOfItemsInSection(ui::CollectionView&, int) override { return static_cast<int>(arrDataSource_.size()); }
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;
    core::Size2D sizeForItem(ui::CollectionView&, const ui::CollectionViewLayout&, const ui::IndexPath&) override;
    void didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;

private:
    Contents arrDataSource_;
};

}  // namespace pellix
