/*
 * Turns a touch sequence into a tap report: touching down arms a flag, a move disarms it, and
 * lifting the finger reports to the delegate only if the flag is still set when the release
 * animation calls back.
 */
#include "foundation/HighlightableUIVIew.hpp"

namespace pellix {

void HighlightableUIVIew::touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) {
    View::touchesBegan(touches, event);
    shouldTriggerDelegate = true;
    animateHighlight(true);
}

void HighlightableUIVIew::touchesMoved(const ui::TouchSet& touches, const ui::TouchEvent& event) {
    View::touchesMoved(touches, event);
    shouldTriggerDelegate = false;
}

void HighlightableUIVIew::touchesEnded(const ui::TouchSet& touches, const ui::TouchEvent& event) {
    View::touchesEnded(touches, event);
    // Captured weakly so the pending callback does not keep the view alive; a view gone by then
    // reports nothing.
    const std::weak_ptr<ui::View> self = weak_from_this();
    animateHighlight(false, [self] {
        auto view = std::static_pointer_cast<HighlightableUIVIew>(self.lock());
        if (!view || !view->shouldTriggerDelegate) return;
        if (auto d = view->delegate.lock()) d->highlightableViewDidTap(*view);
        view->shouldTriggerDelegate = false;
    });
}

void HighlightableUIVIew::touchesCancelled(const ui::TouchSet&, const ui::TouchEvent&) {
    animateHighlight(false);
}

}  // namespace pellix
