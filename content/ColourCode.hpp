#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pellix {

// A makeup record's colour code: six hexadecimal digits RRGGBB, optionally after "#". Answers
// the six digits, or none for anything else.
std::optional<std::string> colourCodeDigits(std::string_view code);

// Red, green, blue and alpha (0…1) of a code, through the hex-colour reader; (0, 0, 0, 0) for a
// missing or unreadable code.
std::array<float, 4> rgbaColor(const std::optional<std::string>& code);

}  // namespace pellix
