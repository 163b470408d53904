/*
 * Switches a picture cell between its picture, a spinner and a failure text, with retryShowing_
 * deciding when a failure may appear. showTryingAgain starts the spinner and tells retryShowing_
 * of the tap; showLoadFailure then hands it the change to run at once or later. Starting the
 * spinner or reusing the cell cancels a change still held back. awakeFromNib must run before
 * layout, since it creates the indicator that layoutSubviews dereferences.
 */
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
    // Within a margin, so that the lines of why stay clear of the rounded corners.
    failureLabel_ = std::make_shared<ui::Label>(contentView().bounds().insetBy(8, 8), "");
    failureLabel_->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    failureLabel_->setTextAlignment(ui::TextAlignment::center);
    failureLabel_->setNumberOfLines(0);
    failureLabel_->setLineBreakMode(ui::LineBreakMode::wordWrap);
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
    // Without clipping, the picture's corners would stick out past the rounded ones.
    setClipsToBounds(true);
}

void ArtWorkCollectionViewCell::layoutSubviews() { CellActivityIndicator::layout(*indicator_, contentView().bounds()); }

void ArtWorkCollectionViewCell::showActivityIndicator() {
    retryShowing_.cancel();
    failureLabel_->setHidden(true);
    CellActivityIndicator::show(*this, true);
}

void ArtWorkCollectionViewCell::hideActivityIndicator() { CellActivityIndicator::show(*this, false); }

void ArtWorkCollectionViewCell::showTryingAgain() {
    // The order matters: showActivityIndicator cancels retryShowing_, so calling it after tapped
    // would undo the tap just noted.
    showActivityIndicator();
    retryShowing_.tapped();
}

void ArtWorkCollectionViewCell::showLoadFailure(const std::string& why, bool retryable) {
    // Held back after a tap, the failure goes unshown when the cell goes first, and
    // `retryShowing_` with it.
    retryShowing_.showFailure([this, text = retryable ? why + "\nTap to retry" : why, retryable] {
        hideActivityIndicator();
        failureLabel_->setText(text);
        offersRetry_ = retryable;
        failureLabel_->setHidden(false);
    });
}

void ArtWorkCollectionViewCell::prepareForReuse() {
    imgView->setImage(nullptr);
    hideActivityIndicator();
    // A failure held back for the old picture must not appear over the next one.
    retryShowing_.cancel();
    failureLabel_->setHidden(true);
    presentingImageUrl.clear();
}

}  // namespace pellix::accessories
