/*
 * Puts a content view inside the cell, with a layout rule that gives it the cell's whole bounds.
 */
#include "platform/ui/CollectionViewCell.hpp"

namespace pellix::ui {

CollectionViewCell::CollectionViewCell(core::Rect2D frame) : View(frame), content_(std::make_shared<View>(bounds())) {
    content_->setLayoutRule([](const View& superview) { return superview.bounds(); });
    addSubview(content_);
}

}  // namespace pellix::ui
