#pragma once
#include <optional>

#include "platform/ui/GestureRecognizer.hpp"

namespace pellix::ui {

// The directions a swipe may take, combined with |.
enum SwipeDirection : unsigned {
    swipeDirectionRight = 1u << 0,
    swipeDirectionLeft = 1u << 1,
    swipeDirectionUp = 1u << 2,
    swipeDirectionDown = 1u << 3,
};

// Recognises a quick stroke of a number of fingers in one of the allowed directions: the fingers'
// centre travels at least 50 points, mostly along that direction, within half a second of the
// first finger coming down. Discrete: it ends once, when the stroke is long enough.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double minimumDistance = 50;
    static constexpr double maximumDuration = 0.5;

    unsigned direction = swipeDirectionRight;
    int numberOfTouchesRequired = 1;

protected:
    void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
    void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
    void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
    void reset() override;

private:
    std::optional<core::Point2D> start_;
    double startTime_ = 0;
};

}  // namespace pellix::ui
