/*
 * Checks colour codes and turns them into float components; rgbaColor reads exactly the codes that
 * colourCodeDigits accepts.
 */
#include "content/ColourCode.hpp"

#include <algorithm>
#include <cctype>

#include "foundation/ZVRColor.hpp"

namespace pellix {

std::optional<std::string> colourCodeDigits(std::string_view code) {
    // Only one "#" is dropped: "##12345" leaves six characters but is refused, as "#" is no
    // hexadecimal digit.
    if (code.starts_with('#')) code.remove_prefix(1);
    if (code.size() != 6 || !std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return std::nullopt;
    return std::string(code);
}

std::array<float, 4> rgbaColor(const std::optional<std::string>& code) {
    const auto digits = code ? colourCodeDigits(*code) : std::nullopt;
    if (!digits) return {0, 0, 0, 0};
    const ui::Color colour = ZVRColor::colorWithHexaValue(*digits, 1.0);
    return {static_cast<float>(colour.red), static_cast<float>(colour.green), static_cast<float>(colour.blue),
            static_cast<float>(colour.alpha)};
}

}  // namespace pellix
