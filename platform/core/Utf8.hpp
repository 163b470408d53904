#pragma once
#include <cstddef>
#include <string_view>

namespace pellix::core {

// The length in bytes of the one code point of well-formed UTF-8 starting at `i`, or 0 when the
// bytes there are not one (a stray continuation, a cut sequence, an overlong form, a surrogate, or
// past U+10FFFF).
std::size_t utf8Length(std::string_view text, std::size_t i);

// Whether the whole text is well-formed UTF-8.
bool isUtf8(std::string_view text);

}  // namespace pellix::core
