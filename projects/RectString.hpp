#pragma once
#include <string>
#include <string_view>

#include "platform/core/Geometry.hpp"

namespace pellix {

// A rectangle as text, "{{x, y}, {width, height}}", the form stored rectangles have always had.
std::string stringFromRect(const core::Rect2D& rect);
// Reads the four numbers in order; missing ones are 0, so unreadable text gives the zero rectangle.
core::Rect2D rectFromString(std::string_view text);

}  // namespace pellix
