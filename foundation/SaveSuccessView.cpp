/*
 * Builds a card with a check mark, a fixed success text and a second label that starts empty. A
 * helper creates the whole view tree for the given size and hands the parts back through its
 * reference parameters. The constructor keeps them, stretches the tree over its own bounds and
 * then sets the check image.
 */
#include "foundation/SaveSuccessView.hpp"

#include "foundation/ImageHelpers.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {
namespace {
// The interface "SaveSuccessView": a dark box, the check mark in its upper part, the text below.
std::shared_ptr<ui::View> loadInterface(core::Size2D size, std::shared_ptr<ui::ImageView>& check,
                                        std::shared_ptr<ui::Label>& label, std::shared_ptr<ui::Label>& place) {
    auto root = std::make_shared<ui::View>(core::Rect2D{{0, 0}, size});
    root->setBackgroundColor(ui::Color{28 / 255.0, 28 / 255.0, 30 / 255.0, 0.92});
    // Half of the 48-point width is taken off the middle: a card 160 wide puts the image from 56
    // to 104.
    check = std::make_shared<ui::ImageView>(core::Rect2D{{size.width / 2 - 24, 10}, {48, 48}}, nullptr);
    check->setContentMode(ui::ContentMode::scaleAspectFit);
    check->setAutoresizingMask(ui::autoresizingFlexibleLeftMargin | ui::autoresizingFlexibleRightMargin);
    label = std::make_shared<ui::Label>(core::Rect2D{{4, 62}, {size.width - 8, 22}}, "Saved Successfully");
    label->setFont(ui::Font::systemFont(14, ui::FontWeight::medium));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::center);
    label->setAutoresizingMask(ui::autoresizingFlexibleWidth);
    // Below the standard card's text: what the taller card has room for.
    const double placeTop = SaveSuccessView::standardHeight - 8;
    // The height works out as the card's height beyond the standard one: 40 points taller gives
    // 40, and a standard or shorter card gives 0, never a negative size.
    place = std::make_shared<ui::Label>(core::Rect2D{{8, placeTop}, {size.width - 16, std::max(0.0, size.height - placeTop - 8)}});
    place->setFont(ui::Font::systemFont(12));
    place->setTextColor(ui::Color::gray(0.85, 1));
    place->setTextAlignment(ui::TextAlignment::center);
    place->setNumberOfLines(2);
    // Breaking at characters lets a long text without spaces run on to the second line.
    place->setLineBreakMode(ui::LineBreakMode::charWrap);
    place->setAutoresizingMask(ui::autoresizingFlexibleWidth);
    root->addSubview(check);
    root->addSubview(label);
    root->addSubview(place);
    return root;
}
}  // namespace

SaveSuccessView::SaveSuccessView(core::Rect2D frame) : ui::View(frame) {
    std::shared_ptr<ui::ImageView> check;
    std::shared_ptr<ui::Label> label, place;
    view_ = loadInterface(frame.size, check, label, place);
    doneImageView_ = check;
    modifyLabel_ = label;
    placeLabel_ = place;
    view_->setFrame(bounds());
    view_->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    addSubview(view_);
    view_->layer().setCornerRadius(13);
    // The corner radius alone would not cut off subviews that reach into the corners.
    view_->setClipsToBounds(true);
    check->setImage(zvr_imageWithName("100"));
}

std::shared_ptr<SaveSuccessView> SaveSuccessView::initWithCoder() { core::fatal("init(coder:) has not been implemented"); }

}  // namespace pellix
