/*
 * Places a title above a subtitle, measuring both again at each layout.
 */
#include "projects/InspirationHeader.hpp"

namespace pellix {

InspirationHeader::InspirationHeader(core::Rect2D frame)
    : ui::View(frame), lblTitle(std::make_shared<ui::Label>()), lblSubTitle(std::make_shared<ui::Label>()) {
    lblTitle->setFont(ui::Font::boldSystemFont(22));
    lblSubTitle->setFont(ui::Font::systemFont(14));
    lblSubTitle->setTextColor(ui::Color::gray(0.45));
    addSubview(lblTitle);
    addSubview(lblSubTitle);
}

void InspirationHeader::layoutSubviews() {
    lblTitle->sizeToFit();
    lblSubTitle->sizeToFit();
    const double th = lblTitle->bounds().height(), sh = lblSubTitle->bounds().height();
    // A height of 80 with labels of 26 and 18 gives g = 12: the title starts at 10 and the
    // subtitle at 26 + 24 - 4 = 46.
    const double g = (bounds().height() - th - sh) / 3;
    lblTitle->setFrame({{10, g - 2}, lblTitle->bounds().size});
    lblSubTitle->setFrame({{10, th + 2 * g - 4}, lblSubTitle->bounds().size});
}

}  // namespace pellix
