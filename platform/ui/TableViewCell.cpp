#include "platform/ui/TableViewCell.hpp"

namespace pellix::ui {

TableViewCell::TableViewCell(core::Rect2D frame)
    : View(frame), selectedBackground_(std::make_shared<View>(bounds())), content_(std::make_shared<View>(bounds())) {
    const LayoutRule fill = [](const View& superview) { return superview.bounds(); };
    selectedBackground_->setLayoutRule(fill);
    selectedBackground_->setBackgroundColor(selectedBackgroundColor());
    selectedBackground_->setHidden(true);
    selectedBackground_->setUserInteractionEnabled(false);
    content_->setLayoutRule(fill);
    addSubview(selectedBackground_);
    addSubview(content_);
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style) {
    selectionStyle_ = style;
    showSelection();
}

void TableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    showSelection();
}

void TableViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    showSelection();
}

void TableViewCell::showSelection() {
    selectedBackground_->setHidden(selectionStyle_ == TableViewCellSelectionStyle::none || !(selected_ || highlighted_));
}

}  // namespace pellix::ui
