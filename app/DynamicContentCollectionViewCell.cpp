/*
 * Shows one promotion content and fills in its picture when the fetch answers. setContent stores
 * the content and configures the views from it; adjustViews then measures the texts and the
 * button, and layoutSubviews places them using those measured sizes. content_ is the shared state:
 * the button acts on it, and a late picture is accepted only if it is still the content the fetch
 * was started for.
 */
#include "app/DynamicContentCollectionViewCell.hpp"

#include "foundation/ViewFrame.hpp"

namespace pellix {

DynamicContentCollectionViewCell::DynamicContentCollectionViewCell()
    : lblHeader(std::make_shared<ui::Label>()),
      lblSubHeader(std::make_shared<ui::Label>()),
      btnGetNow(std::make_shared<ui::Button>(ui::ButtonType::custom)),
      imgView(std::make_shared<ui::ImageView>()),
      activityIndicator_(std::make_shared<ui::View>()) {
    contentView().layer().setCornerRadius(cornerRadius);
    contentView().setClipsToBounds(true);
    activityIndicator_->setBackgroundColor(ui::Color::black().withAlpha(0.2));
    activityIndicator_->setTag(activityIndicatorTag);
    activityIndicator_->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    activityIndicator_->setHidden(true);
    imgView->setContentMode(ui::ContentMode::scaleAspectFill);
    imgView->setClipsToBounds(true);
    lblSubHeader->setNumberOfLines(2);
    btnGetNow->setContentEdgeInsets({6, 16, 6, 16});
    // The handler holds a plain pointer to the cell, so the button must not be pressed after the
    // cell is gone.
    btnGetNow->addTarget(this, ui::controlTouchUpInside, [this](ui::Control&, const ui::TouchEvent*) { btnGetNowPressed(); });
    // Order of adding is order of depth: the waiting view lies at the back, the picture covers it,
    // and the texts and the button lie over the picture.
    contentView().addSubview(activityIndicator_);
    for (const auto& part : {std::static_pointer_cast<ui::View>(imgView), std::static_pointer_cast<ui::View>(lblHeader),
                             std::static_pointer_cast<ui::View>(lblSubHeader), std::static_pointer_cast<ui::View>(btnGetNow)})
        contentView().addSubview(part);
}

void DynamicContentCollectionViewCell::setContent(std::shared_ptr<const DynamicContent> content) {
    // Stored before configuring, because the picture handler remembers content_ and not the
    // argument. A null content leaves the views as they are.
    content_ = std::move(content);
    if (content_) configureCellWithContent(*content_);
}

void DynamicContentCollectionViewCell::configureCellWithContent(const DynamicContent& content) {
    contentView().setBackgroundColor(content.cellColor);
    showActivityIndicator();
    if (content.promotion) {
        std::weak_ptr<ui::View> weak = weak_from_this();
        // The handler shares ownership of the content, so its address cannot be taken by another
        // content while the fetch runs and the comparison below stays reliable. The cell is held
        // weakly, so a pending fetch does not keep it alive.
        const auto shown = content_;
        content.promotion->asynchFetch([weak, shown](img::ImagePtr picture) {
            auto self = std::static_pointer_cast<DynamicContentCollectionViewCell>(weak.lock());
            // A reused cell shows another card by now.
            if (!self || !picture || self->content_ != shown) return;
            self->hideActivityIndicator();
            self->imgView->setImage(picture);
        });
    }
    lblHeader->setText(content.title);
    lblHeader->setTextColor(content.colorTitle);
    lblHeader->setFont(content.fontTitle);
    lblSubHeader->setText(content.subTitle);
    lblSubHeader->setTextColor(content.colorSubTitle);
    lblSubHeader->setFont(content.fontSubTitle);
    btnGetNow->setBackgroundColor(content.colorButtonBackground);
    btnGetNow->titleLabel().setFont(content.fontButton);
    btnGetNow->setTitleColor(content.colorButtonFont, ui::controlStateNormal);
    btnGetNow->setTitle(content.titleButton, ui::controlStateNormal);
    btnGetNow->setHidden(content.titleButton.empty());
    // Comes after the texts and fonts, since the sizes are measured from them.
    adjustViews();
}

void DynamicContentCollectionViewCell::adjustViews() {
    lblHeader->sizeToFit();
    lblSubHeader->sizeToFit();
    btnGetNow->sizeToFit();
    // Half the height makes the ends round: a button 30 high gets a radius of 15.
    btnGetNow->layer().setCornerRadius(btnGetNow->bounds().height() / 2);
    btnGetNow->setClipsToBounds(true);
    // The measuring changes sizes only; the positions come from the next layoutSubviews.
    setNeedsLayout();
}

void DynamicContentCollectionViewCell::btnGetNowPressed() {
    if (content_ && content_->promotion) content_->promotion->performAction();
}

void DynamicContentCollectionViewCell::showActivityIndicator() { activityIndicator_->setHidden(false); }

void DynamicContentCollectionViewCell::hideActivityIndicator() { activityIndicator_->setHidden(true); }

void DynamicContentCollectionViewCell::addShadowToLabel(ui::Label& label, double opacity) {
    Frame::zvr_AddShadowWithOpacity(label, opacity, 4);
    // Set after the helper, so this offset is the one that holds.
    label.layer().setShadowOffset({0.5, 1});
}

void DynamicContentCollectionViewCell::layoutSubviews() {
    // The content view fills the card.
    const core::Rect2D b = bounds();
    layer().setCornerRadius(cornerRadius);
    imgView->layer().setCornerRadius(cornerRadius);
    imgView->setFrame(b);
    activityIndicator_->setFrame(b);
    // Leaves 16 on each side, so a card 256 wide gives 224; a card narrower than 32 gives 0, not a
    // negative width.
    const double width = std::max(0.0, b.width() - 32);
    lblHeader->setFrame({{16, 16}, {width, lblHeader->bounds().height()}});
    // A title 24 high puts the subtitle at 16 + 24 + 4 = 44. The button hangs from the bottom
    // edge: 30 high in a card of 180, it starts at 134.
    lblSubHeader->setFrame({{16, lblHeader->frame().maxY() + 4}, {width, lblSubHeader->bounds().height()}});
    btnGetNow->setFrame({{16, b.height() - 16 - btnGetNow->bounds().height()}, btnGetNow->bounds().size});
}

void DynamicContentCollectionViewCell::prepareForReuse() {
    // Also turns away a picture still on its way for the old card, since its remembered content no
    // longer matches.
    content_.reset();
    imgView->setImage(nullptr);
    lblHeader->setText("");
    lblSubHeader->setText("");
    btnGetNow->setHidden(true);
    hideActivityIndicator();
}

}  // namespace pellix
