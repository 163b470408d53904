#pragma once
#include <limits>

#include "platform/ui/GestureRecognizer.hpp"

namespace pellix::ui {

// Recognises fingers dragged more than 10 points: began, changed with every move, ended when the
// last finger lifts. Fingers joining or leaving do not make the translation jump.
class PanGestureRecognizer : public GestureRecognizer {
public:
    int minimumNumberOfTouches = 1;
    int maximumNumberOfTouches = std::numeric_limits<int>::max();

    // How far the fingers moved since the gesture started, in a view's coordinates.
    core::Point2D translationIn(const View* view) const;
    // Sets where the translation counts from, so that it now reads `translation`.
    void setTranslation(core::Point2D translation, const View* view);
    // Points per second in a view's coordinates, from the last move.
    core::Point2D velocityIn(const View* view) const;

protected:
    void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
    void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
    void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
    void reset() override;

private:
    core::Point2D centroidWithout(const TouchSet& leaving) const;
    core::Point2D toView(core::Point2D windowVector, const View* view) const;

    core::Point2D start_, current_;
    core::Point2D velocity_;  // window points per second
    double lastTime_ = 0;
};

}  // namespace pellix::ui
