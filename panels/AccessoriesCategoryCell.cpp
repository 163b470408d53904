/*
 * Draws one category tab from its model: setModel stores the category and configure turns its
 * title and isSelected mark into text and colours. The cell does not watch the model, so whoever
 * changes the mark must call configure again.
 */
#include "panels/AccessoriesCategoryCell.hpp"

#include "foundation/ZVRColor.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {

std::shared_ptr<AccessoriesCategoryCell> AccessoriesCategoryCell::loadFromNib() {
    auto cell = std::make_shared<AccessoriesCategoryCell>();
    cell->awakeFromNib();
    return cell;
}

AccessoriesCategoryCell::AccessoriesCategoryCell(core::Rect2D frame) : ui::CollectionViewCell(frame) {
    // The label fills the content view and resizes with it, so the title stays centred at whatever
    // width the strip measured.
    title_ = std::make_shared<ui::Label>(contentView().bounds());
    title_->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    title_->setTextAlignment(ui::TextAlignment::center);
    if (auto font = ui::Font::named("Quicksand-Medium", 14)) title_->setFont(*font);
    contentView().addSubview(title_);
}

void AccessoriesCategoryCell::setModel(AccessoryCategoryModelPtr model) {
    model_ = std::move(model);
    configure();
}

void AccessoriesCategoryCell::configure() {
    if (!model_) {
        if (title_) title_->setHidden(true);
        return;
    }
    if (!title_) core::fatal("AccessoriesCategoryCell: no title label");
    // A category without a title hides the label, whose old text stays behind unseen; the next
    // titled category shows it again with new text.
    title_->setHidden(!model_->title);
    if (model_->title) title_->setText(*model_->title);
    contentView().setBackgroundColor(
        ZVRColor::colorWithHexaValue(model_->isSelected ? selectedColour : normalColour, 1.0));
    title_->setTextColor(model_->isSelected ? ui::Color::white() : ui::Color::gray(1.0 / 3));
}

void AccessoriesCategoryCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    contentView().layer().setCornerRadius(4.0);
    // Clipping makes the subviews follow the rounded corners too.
    contentView().setClipsToBounds(true);
}

}  // namespace pellix
