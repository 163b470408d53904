#include "panels/ArtWorkCollectionViewCell.hpp"

#include "foundation/CellActivityIndicator.hpp"

namespace pellix::accessories {

std::shared_ptr<ArtWorkCollectionViewCell> ArtWorkCollectionViewCell::loadFromNib() {
    auto cell = std::make_shared<ArtWorkCollectionViewCell>(core::Rect2D{{0, 0}, {150, 150}});
    cell->awakeFromNib();
    return cell;
}

ArtWorkCollectionViewCell::ArtWorkCollectionViewCell(core::Rect2D frame) : ui::CollectionViewCell(frame) {
    imgView = std::make_shared<ui::ImageView>(contentView().bounds(), nullptr);
    imgView->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    contentView().addSubview(imgView);
    failureLabel_ = std::make_shared<ui::Label>(contentView().bounds(), "Tap to retry");
    failureLabel_->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    failureLabel_->setTextAlignment(ui::TextAlignment::center);
    failureLabel_->setFont(ui::Font::systemFont(12));
    failureLabel_->setTextColor(ui::Color::gray(0.3));
    failureLabel_->setHidden(true);
    contentView().addSubview(failureLabel_);
    setBackgroundColor(ui::Color::gray(0.78));
}

void ArtWorkCollectionViewCell::awakeFromNib() {
    imgView->setContentMode(ui::ContentMode::scaleAspectFit);
    indicator_ = CellActivityIndicator::install(contentView(), ui::Color::white().withAlpha(0.5));
    layer().setCornerRadius(8);
    setClipsToBounds(true);
}

void ArtWorkCollectionViewCell::layoutSubviews() { CellActivityIndicator::layout(*indicator_, contentView().bounds()); }

void ArtWorkCollectionViewCell::showActivityIndicator() {
    failureLabel_->setHidden(true);
    CellActivityIndicator::show(*this, true);
}

void ArtWorkCollectionViewCell::hideActivityIndicator() { CellActivityIndicator::show(*this, false); }

void ArtWorkCollectionViewCell::showLoadFailure() {
    hideActivityIndicator();
    failureLabel_->setHidden(false);
}

void ArtWorkCollectionViewCell::prepareForReuse() {
    imgView->setImage(nullptr);
    hideActivityIndicator();
    failureLabel_->setHidden(true);
    presentingImageUrl.clear();
}

}  // namespace pellix::accessories
