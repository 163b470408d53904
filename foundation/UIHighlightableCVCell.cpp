/*
 * Turns touches on a cell into the pressed look and keeps a flag that is set at touch-down and
 * cleared by a move or the end.
 */
#include "foundation/UIHighlightableCVCell.hpp"

namespace pellix {

void UIHighlightableCVCell::touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) {
    CollectionViewCell::touchesBegan(touches, event);
    shouldTriggerDelegate = true;
    animateHighlight(true);
}

void UIHighlightableCVCell::touchesMoved(const ui::TouchSet& touches, const ui::TouchEvent& event) {
    CollectionViewCell::touchesMoved(touches, event);
    shouldTriggerDelegate = false;
}

void UIHighlightableCVCell::touchesEnded(const ui::TouchSet& touches, const ui::TouchEvent& event) {
    // The base class handles the end first, while the flag still shows whether the touch moved.
    CollectionViewCell::touchesEnded(touches, event);
    animateHighlight(false);
    shouldTriggerDelegate = false;
}

void UIHighlightableCVCell::touchesCancelled(const ui::TouchSet&, const ui::TouchEvent&) {
    animateHighlight(false);
}

}  // namespace pellix
