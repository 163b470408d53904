/*
 * Lays text out on demand, once to measure it and again to draw it, and keeps no layout between
 * calls. Setters that can alter the size go through changed, which also asks the superview to lay
 * out again; colour and alignment only redraw.
 */
#include "platform/ui/Label.hpp"

#include <cmath>

#include "platform/ui/GraphicsContext.hpp"

namespace pellix::ui {

Label::Label(core::Rect2D frame, std::string text) : View(frame), text_(std::move(text)), font_(Font::systemFont(17)) {
    setUserInteractionEnabled(false);
}

void Label::changed() {
    setNeedsDisplay();
    if (superview()) superview()->setNeedsLayout();
}

void Label::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    changed();
}

void Label::setFont(const Font& font) {
    font_ = font;
    changed();
}

void Label::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    // A negative count becomes 0, meaning no limit.
    numberOfLines_ = std::max(0, lines);
    changed();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    lineBreakMode_ = mode;
    changed();
}

core::Size2D Label::sizeThatFits(core::Size2D size) const {
    // A one-line label is measured at its full length, so the result may be wider than the size
    // offered.
    const double width = numberOfLines_ != 1 && size.width > 0 ? size.width : TextLayout::unlimited;
    const core::Size2D s = TextLayout(text_, font_, width, numberOfLines_, lineBreakMode_).size();
    return {std::ceil(s.width), std::ceil(s.height)};
}

void Label::draw(GraphicsContext& context, const core::Rect2D& rect) const {
    if (text_.empty()) return;
    const TextLayout layout(text_, font_, rect.width(), numberOfLines_, lineBreakMode_);
    const double height = layout.size().height;
    // Text taller than the rectangle spills out equally: 30 points in 20 start 5 above its top.
    const core::Rect2D block{{rect.minX(), rect.minY() + (rect.height() - height) / 2}, {rect.width(), height}};
    context.drawText(layout, block, alignment_, textColor_);
}

}  // namespace pellix::ui
