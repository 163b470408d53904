/*
 * Builds a project's grid cell from a thumbnail, a blurred type badge, a title, a round delete
 * button and a spinner. The constructor creates the views once and their order of adding sets what
 * covers what. Layout derives each frame from the cell's bounds, and reuse clears what the
 * previous project left behind.
 */
#include "projects/ProjectViewCell.hpp"

#include "foundation/CellActivityIndicator.hpp"

namespace pellix {

namespace {
constexpr ui::Color placeholderColour{0xE8 / 255.0, 0xE8 / 255.0, 0xE8 / 255.0, 1};
constexpr double badgeSide = 22;
constexpr double deleteSide = 26;
constexpr double cornerGap = 4;
}  // namespace

ProjectViewCell::ProjectViewCell(core::Rect2D frame)
    : UIHighlightableCVCell(frame),
      imgViewThumbneil_(std::make_shared<ui::ImageView>(nullptr)),
      blurProjectType_(std::make_shared<ui::VisualEffectView>(ui::BlurStyle::light)),
      imgViewProjectType_(std::make_shared<ui::ImageView>(nullptr)),
      effectView_(std::make_shared<ui::VisualEffectView>(ui::BlurStyle::dark)),
      lblTitle_(std::make_shared<ui::Label>()),
      deleteButton_(std::make_shared<ui::Button>()) {
    imgViewThumbneil_->setContentMode(ui::ContentMode::scaleAspectFill);
    imgViewThumbneil_->setBackgroundColor(placeholderColour);
    contentView().addSubview(imgViewThumbneil_);
    contentView().addSubview(blurProjectType_);
    imgViewProjectType_->setContentMode(ui::ContentMode::scaleAspectFit);
    blurProjectType_->addSubview(imgViewProjectType_);
    contentView().addSubview(lblTitle_);
    contentView().addSubview(effectView_);
    deleteButton_->setTitle("\u00d7", ui::controlStateNormal);
    // The delegate is held weakly and locked at each tap, so a tap after it has gone does nothing.
    deleteButton_->addTarget(this, ui::controlTouchUpInside, [this](ui::Control&, const ui::TouchEvent*) {
        if (auto delegate = projectCVCellDelegate.lock()) delegate->deleteProject(*this);
    });
    effectView_->addSubview(deleteButton_);
    indicator_ = CellActivityIndicator::install(contentView(), ui::Color::black().withAlpha(0.2));
    // The thumbnail's placeholder is opaque: beneath it the spinner would turn unseen.
    contentView().insertSubviewAbove(indicator_, imgViewThumbneil_.get());
    setExclusiveTouch(true);
}

void ProjectViewCell::showThumbnail(img::ImagePtr picture) { imgViewThumbneil_->setImage(std::move(picture)); }

void ProjectViewCell::showActivityIndicator() { CellActivityIndicator::show(*this, true); }

void ProjectViewCell::hideActivityIndicator() { CellActivityIndicator::show(*this, false); }

bool ProjectViewCell::isActivityIndicatorShown() { return CellActivityIndicator::isShown(*this); }

// In a cell of 100 by 100 the badge lands at (4, 74), as 100 - 22 - 4 is 74, the delete button at
// (70, 4) and the title in the band from y = 80. The badge image and the button copy their
// parent's bounds, so the parent's frame has to be set first.
void ProjectViewCell::layoutSubviews() {
    // The content view takes the cell's bounds in this same pass.
    const core::Rect2D area = bounds();
    imgViewThumbneil_->setFrame(area);
    blurProjectType_->setFrame({{cornerGap, area.maxY() - badgeSide - cornerGap}, {badgeSide, badgeSide}});
    imgViewProjectType_->setFrame(blurProjectType_->bounds());
    effectView_->setFrame({{area.maxX() - deleteSide - cornerGap, cornerGap}, {deleteSide, deleteSide}});
    // Half the side makes the square a circle, and clipping cuts the blur and the button to it.
    effectView_->layer().setCornerRadius(deleteSide / 2);
    effectView_->setClipsToBounds(true);
    deleteButton_->setFrame(effectView_->bounds());
    lblTitle_->setFrame({{0, area.maxY() - 20}, {area.size.width, 20}});
    CellActivityIndicator::layout(*indicator_, area);
    layer().setCornerRadius(layoutCornerRadius);
    imgViewThumbneil_->layer().setCornerRadius(layoutCornerRadius);
    // An aspect-fill picture can reach beyond its frame; clipping holds it within the rounded
    // corners.
    imgViewThumbneil_->setClipsToBounds(true);
}

// Content mode, frame and background are reset too, since outside code can change them through the
// accessors. With the image gone, showsPlaceholder is true until the next picture is set.
void ProjectViewCell::prepareForReuse() {
    imgViewThumbneil_->setImage(nullptr);
    imgViewThumbneil_->setContentMode(ui::ContentMode::scaleAspectFill);
    imgViewThumbneil_->setFrame(contentView().bounds());
    contentView().setBackgroundColor(std::nullopt);
    strThumbId.clear();
    cellModel.reset();
    hideActivityIndicator();
}

}  // namespace pellix
