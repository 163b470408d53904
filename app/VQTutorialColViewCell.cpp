/*
 * Adapts the shared tutorial card to a reusable list cell: it builds the card into the cell's
 * content view, lays it out with the cell, and quiets the player when the cell is recycled.
 */
#include "app/VQTutorialColViewCell.hpp"

namespace pellix {

VQTutorialColViewCell::VQTutorialColViewCell(core::Rect2D frame) : ui::CollectionViewCell(frame) {
    buildCard(*this, contentView());
    // Must follow buildCard, which makes the spinner.
    activityProgress->setTag(activityIndicatorTag);
}

void VQTutorialColViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    layoutCard(*this, bounds().size);  // the content view follows the cell, maybe not yet
}

void VQTutorialColViewCell::show(const std::shared_ptr<VQTutorialInfo>& info) {
    showTutorial(info);
    setNeedsLayout();
}

void VQTutorialColViewCell::createPlayerWithURL(const std::filesystem::path& url, std::function<void()> retry,
                                                std::function<void(MovieStart)> started) {
    playMovie(std::static_pointer_cast<VQTutorialColViewCell>(shared_from_this()), url, std::move(retry), std::move(started));
}

// A recycled cell keeps its player view, so the old clip is stopped and hidden here; otherwise it
// would cover the next tutorial's thumbnail.
void VQTutorialColViewCell::prepareForReuse() {
    ui::CollectionViewCell::prepareForReuse();
    hideActivityIndicator();
    playerView->pause();
    playerView->setHidden(true);
}

}  // namespace pellix
