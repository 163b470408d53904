#pragma once
#include "platform/image/DrawContext.hpp"

namespace pellix::test {

// Sets the screen's scale for a scope and puts the previous one back.
class ScopedScreenScale {
public:
    explicit ScopedScreenScale(double scale) : previous_(img::screenScale()) { img::setScreenScale(scale); }
    ~ScopedScreenScale() { img::setScreenScale(previous_); }
    ScopedScreenScale(const ScopedScreenScale&) = delete;
    ScopedScreenScale& operator=(const ScopedScreenScale&) = delete;

private:
    double previous_;
};

}  // namespace pellix::test
