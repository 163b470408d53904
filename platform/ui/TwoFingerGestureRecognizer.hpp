#pragma once
#include <utility>

#include "platform/ui/GestureRecognizer.hpp"

namespace pellix::ui {

// What the pinch and the rotation share: they follow the first two fingers down, end when fewer
// than two are left, and fail when every finger lifts before they began.
class TwoFingerGestureRecognizer : public GestureRecognizer {
protected:
    // Where the first two fingers are in the window; only while two are down.
    std::pair<core::Point2D, core::Point2D> fingers() const;
    void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
};

}  // namespace pellix::ui
