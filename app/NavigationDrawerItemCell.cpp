/*
 * Builds and lays out the drawer's rows and the footer below them. Both views create their
 * subviews once, in the constructor, and place them in layoutSubviews, so a new size needs no
 * rebuilding. A row gets its content through setItem, which may run again when the table reuses
 * the cell, while the footer's text is fixed at construction.
 */
#include "app/NavigationDrawerItemCell.hpp"

#include "app/BuildSettings.hpp"
#include "foundation/ImageHelpers.hpp"

namespace pellix {

NavigationDrawerItemCell::NavigationDrawerItemCell()
    : imgView(std::make_shared<ui::ImageView>()), lblTitle(std::make_shared<ui::Label>()) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::none);
    imgView->setContentMode(ui::ContentMode::scaleAspectFit);
    contentView().addSubview(imgView);
    contentView().addSubview(lblTitle);
}

void NavigationDrawerItemCell::setItem(std::shared_ptr<const NavigationDrawerItem> item) {
    item_ = std::move(item);
    if (!item_) return;
    lblTitle->setFont(item_->titleFont);
    lblTitle->setTextColor(item_->titleColor);
    lblTitle->setText(item_->title);
    imgView->setImage(item_->image);
}

void NavigationDrawerItemCell::layoutSubviews() {
    const core::Rect2D b = bounds();
    // The picture is a square of half the row height. In a row 256 wide and 50 high it measures 25
    // and sits at x 20, y 12.5; the title starts at 61 and is 179 wide, which leaves 16 on the
    // right.
    const double side = b.height() * 0.5;
    imgView->setFrame({{20, (b.height() - side) / 2}, {side, side}});
    lblTitle->setFrame({{36 + side, 0}, {std::max(0.0, b.width() - 52 - side), b.height()}});
}

FooterView::FooterView(core::Rect2D frame)
    : ui::View(frame),
      imgView(std::make_shared<ui::ImageView>(zvr_imageWithName("instagram"))),
      lblTitle(std::make_shared<ui::Label>()),
      lblSubTitle(std::make_shared<ui::Label>()) {
    lblTitle->setText("@" + BuildSettings::socialAccount());
    lblTitle->setFont(ui::Font::boldSystemFont(15));
    lblSubTitle->setText("for contests & best images\nmade with our apps");
    lblSubTitle->setNumberOfLines(2);
    lblSubTitle->setFont(ui::Font::systemFont(13));
    lblSubTitle->setTextColor(ui::Color::gray(125 / 255.0));
    imgView->setContentMode(ui::ContentMode::scaleAspectFit);
    // The casts give the list a single element type, without which it could not be deduced.
    for (const auto& part : {std::static_pointer_cast<ui::View>(imgView), std::static_pointer_cast<ui::View>(lblTitle),
                             std::static_pointer_cast<ui::View>(lblSubTitle)})
        addSubview(part);
}

void FooterView::layoutSubviews() {
    const core::Rect2D b = bounds();
    imgView->setFrame({{20, 12}, {32, 32}});
    lblTitle->setFrame({{64, 8}, {std::max(0.0, b.width() - 72), 20}});
    lblSubTitle->setFrame({{64, 28}, {std::max(0.0, b.width() - 72), 36}});
}

}  // namespace pellix
