/*
 * Answers where a touch is and which view it belongs to, and passes touches along the responder
 * chain. A touch holds its view weakly, so view() turns null once the view is gone. The default
 * Responder handlers hand the same sets to nextResponder() until an override keeps them or the
 * chain ends.
 */
#include "platform/ui/Touch.hpp"

#include "platform/ui/View.hpp"
#include "platform/ui/Window.hpp"

namespace pellix::ui {

View* Touch::view() const { return view_.lock().get(); }

core::Point2D Touch::locationIn(const View* view) const {
    return view ? view->convertPointFrom(location_, view->window()) : location_;
}

core::Point2D Touch::previousLocationIn(const View* view) const {
    return view ? view->convertPointFrom(previous_, view->window()) : previous_;
}

// A null view matches the touches that hit nothing or whose view has gone.
TouchSet TouchEvent::touchesFor(const View* view) const {
    TouchSet out;
    for (const auto& t : all_)
        if (t->view() == view) out.push_back(t);
    return out;
}

void Responder::touchesBegan(const TouchSet& t, const TouchEvent& e) {
    if (auto* next = nextResponder()) next->touchesBegan(t, e);
}
void Responder::touchesMoved(const TouchSet& t, const TouchEvent& e) {
    if (auto* next = nextResponder()) next->touchesMoved(t, e);
}
void Responder::touchesEnded(const TouchSet& t, const TouchEvent& e) {
    if (auto* next = nextResponder()) next->touchesEnded(t, e);
}
void Responder::touchesCancelled(const TouchSet& t, const TouchEvent& e) {
    if (auto* next = nextResponder()) next->touchesCancelled(t, e);
}

}  // namespace pellix::ui
