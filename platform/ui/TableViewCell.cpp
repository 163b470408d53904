/*
 * Keeps a row's grey background in step with its style and its selected and highlighted states.
 * The setters store their value and call showSelection, which works out afresh whether the grey
 * shows, then sets it at once or fades it out. The grey is added before the content, so it lies
 * beneath.
 */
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

void TableViewCell::setSelected(bool selected, bool animated) {
    selected_ = selected;
    showSelection(animated);
}

// Never fades. For an animated deselection the highlight must be cleared before setSelected(false,
// true); cleared after it, the grey goes at once.
void TableViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    showSelection();
}

void TableViewCell::showSelection(bool animated) {
    const bool shown = selectionStyle_ != TableViewCellSelectionStyle::none && (selected_ || highlighted_);
    View& background = *selectedBackground_;
    background.layer().removeAllAnimations();
    if (shown || !animated || background.isHidden()) {
        // A fade cut short leaves alpha at 0, which would keep a newly selected row's grey
        // invisible.
        background.setAlpha(1);
        background.setHidden(!shown);
        return;
    }
    // A row pressed and let go between two frames is deselected in the same turn: the fade is what
    // shows the click.
    View::animate(deselectionFadeDuration, [&] { background.setAlpha(0); },
                  [weak = std::weak_ptr<View>(selectedBackground_)](bool finished) {
                      const auto faded = weak.lock();
                      // After an interrupted fade, hiding here could blank a row selected again
                      // meanwhile.
                      if (!finished || !faded) return;
                      faded->setHidden(true);
                      faded->setAlpha(1);
                  });
}

}  // namespace pellix::ui
