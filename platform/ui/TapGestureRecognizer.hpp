#pragma once
#include <map>

#include "platform/ui/GestureRecognizer.hpp"

namespace pellix::ui {

// Recognises a number of taps with a number of fingers: each tap lifts all fingers without moving
// them more than 10 points, and the next tap comes down within 0.35 seconds near the first.
class TapGestureRecognizer : public GestureRecognizer {
public:
    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;

protected:
    void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
    void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
    void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
    void reset() override;

private:
    int taps_ = 0;
    int fingersThisTap_ = 0;
    unsigned long long generation_ = 0;
    std::map<int, core::Point2D> starts_;
    std::optional<core::Point2D> firstTap_;
};

}  // namespace pellix::ui
