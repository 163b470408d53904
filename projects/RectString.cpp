/*
 * Writes a rectangle as text and reads one back by picking out numbers, whatever stands between
 * them.
 */
#include "projects/RectString.hpp"

#include <array>
#include <charconv>
#include <cstdlib>

namespace pellix {

namespace {
// Gives the shortest text that reads back as the same double, so 12.0 becomes "12"; 32 characters
// are enough for it.
std::string rectNumber(double v) {
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), v).ptr;
    return {text.data(), end};
}
}  // namespace

std::string stringFromRect(const core::Rect2D& r) {
    return "{{" + rectNumber(r.origin.x) + ", " + rectNumber(r.origin.y) + "}, {" + rectNumber(r.size.width) + ", " +
           rectNumber(r.size.height) + "}}";
}

core::Rect2D rectFromString(std::string_view text) {
    std::array<double, 4> values{};
    std::size_t found = 0;
    const std::string copy(text);
    const char* p = copy.c_str();
    while (*p && found < values.size()) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end != p) {
            values[found++] = v;
            p = end;
        } else {
            // No number starts here, so one character such as a brace or comma is skipped.
            ++p;
        }
    }
    return {{values[0], values[1]}, {values[2], values[3]}};
}

}  // namespace pellix
