#include "app/DynamicContentCollectionView.hpp"

#include "app/DynamicContentCollectionViewCell.hpp"

namespace pellix {

std::shared_ptr<DynamicContentCollectionView> DynamicContentCollectionView::initWithFrame(core::Rect2D frame,
                                                                                        std::shared_ptr<CustomFlow> layout,
                                                                                        Contents contents) {
    auto strip = std::make_shared<DynamicContentCollectionView>(frame, std::move(layout));
    strip->arrDataSource_ = std::move(contents);
    strip->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(strip));
    strip->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(strip));
    return strip;
}

DynamicContentCollectionView::DynamicContentCollectionView(core::Rect2D frame, std::shared_ptr<CustomFlow> layout)
    : ui::CollectionView(frame, layout) {
    registerCell(DynamicContentCollectionViewCell::reuseIdentifier,
                 [] { return std::make_shared<DynamicContentCollectionViewCell>(); });
    setBackgroundColor(ui::Color::clear());
    alwaysBounceHorizontal = true;
    layout->setScrollDirection(ui::ScrollDirection::horizontal);
    layout->setSectionInset({5, 0, 15, 5});
    layout->setMinimumLineSpacing(10);
}

void DynamicContentCollectionView::updateDataSourceWithContents(Contents contents) {
    arrDataSource_ = std::move(contents);
    reloadData();
}

void DynamicContentCollectionView::contentActionForIndex(int index) {
    if (index < 0 || index >= static_cast<int>(arrDataSource_.size())) return;
    if (const auto& promotion = arrDataSource_[index]->promotion) promotion->performAction();
}

std::shared_ptr<ui::CollectionViewCell> DynamicContentCollectionView::cellForItem(ui::CollectionView&,
                                                                                 const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<DynamicContentCollectionViewCell>(
        dequeueReusableCell(DynamicContentCollectionViewCell::reuseIdentifier, indexPath));
    cell->setBackgroundColor(ui::Color::clear());
    cell->setContent(arrDataSource_[indexPath.item]);
    cell->layer().setCornerRadius(DynamicContentCollectionViewCell::cornerRadius);
    cell->layer().setBorderColor(ui::Color::black().withAlpha(0.1));
    cell->layer().setBorderWidth(1);
    cell->setClipsToBounds(true);
    return cell;
}

core::Size2D DynamicContentCollectionView::sizeForItem(ui::CollectionView&, const ui::CollectionViewLayout&,
                                                       const ui::IndexPath&) {
    const double height = bounds().height() - 20;
    return {height * 64 / 45, height};
}

void DynamicContentCollectionView::didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) {
    contentActionForIndex(indexPath.item);
}

}  // namespace pellix
