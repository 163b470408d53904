/*
 * Creates the row's parts once, swaps the arrow for a spinner while the row waits, and places the
 * parts by hand. The constructor sets the fixed looks, the table fills in the text and icon for
 * each use, and layoutSubviews works out the frames from the current bounds, so they follow the
 * row's width.
 */
#include "app/SettingsTableViewCell.hpp"

#include "foundation/ImageHelpers.hpp"
#include "platform/ui/Font.hpp"
#include "platform/ui/Raster.hpp"

namespace pellix {

namespace settings_cell {
constexpr double iconSide = 26, iconX = 16, titleX = 56, arrowSide = 14, waitSide = 24, rightMargin = 14;
}

SettingsTableViewCell::SettingsTableViewCell()
    : lblText(std::make_shared<ui::Label>()),
      viewSeparator(std::make_shared<ui::View>()),
      imgViewArrow(std::make_shared<ui::ImageView>(zvr_imageWithName("st_arrow"))),
      imgView(std::make_shared<ui::ImageView>()),
      waitIndicator(std::make_shared<ui::ActivityIndicatorView>()) {
    setBackgroundColor(ui::Color::white());
    setSelectionStyle(ui::TableViewCellSelectionStyle::gray);
    lblText->setFont(ui::Font::systemFont(16));
    lblText->setTextColor({0.13, 0.13, 0.16, 1});
    viewSeparator->setBackgroundColor(ui::Color::gray(0.88));
    imgView->setContentMode(ui::ContentMode::scaleAspectFit);
    imgViewArrow->setContentMode(ui::ContentMode::scaleAspectFit);
    waitIndicator->color = ui::Color::gray(0.3);
    // Starts hidden, so isShowingWait is false until the first wait.
    waitIndicator->setHidden(true);
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (const auto& part : {std::static_pointer_cast<ui::View>(imgView), std::static_pointer_cast<ui::View>(lblText),
                             std::static_pointer_cast<ui::View>(imgViewArrow), viewSeparator,
                             std::static_pointer_cast<ui::View>(waitIndicator)})
        contentView().addSubview(part);
}

// A radius of 0 makes a reused cell square again.
void SettingsTableViewCell::roundAllCorners(double radius) {
    roundCorners(ui::raster::allRectCorners, radius);
}

// Sets each part for both states, so repeated calls do no harm and a reused cell loses an earlier
// row's spinner.
void SettingsTableViewCell::showWaiting(bool waiting) {
    setBackgroundColor(waiting ? selectedBackgroundColor() : ui::Color::white());
    imgViewArrow->setHidden(waiting);
    waitIndicator->setHidden(!waiting);
    if (waiting)
        waitIndicator->startAnimating();
    else
        waitIndicator->stopAnimating();
}

void SettingsTableViewCell::layoutSubviews() {
    namespace cell = settings_cell;
    const core::Rect2D b = bounds();
    imgView->setFrame({{cell::iconX, (b.height() - cell::iconSide) / 2}, {cell::iconSide, cell::iconSide}});
    // In a row 390 wide the arrow starts at 390 - 14 - 14 = 362, and the title, from 56, is 362 -
    // 56 - 8 = 298 wide, ending 8 points before it.
    const double arrowX = b.width() - cell::rightMargin - cell::arrowSide;
    imgViewArrow->setFrame({{arrowX, (b.height() - cell::arrowSide) / 2}, {cell::arrowSide, cell::arrowSide}});
    // Shares the arrow's right margin, though it is larger.
    waitIndicator->setFrame({{b.width() - cell::rightMargin - cell::waitSide, (b.height() - cell::waitSide) / 2},
                             {cell::waitSide, cell::waitSide}});
    lblText->setFrame({{cell::titleX, 0}, {arrowX - cell::titleX - 8, b.height()}});
    // Lies on the row's top edge and starts at the title, leaving the icon's column clear.
    viewSeparator->setFrame({{cell::titleX, 0}, {b.width() - cell::titleX, 0.5}});
}

}  // namespace pellix
