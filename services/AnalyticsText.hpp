#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace pellix {

// Analytics limits count text in UTF-16 code units, as the analytics service does; our text is UTF-8.
std::size_t utf16Length(std::string_view utf8);

// Text longer than 40 UTF-16 units keeps its first 39; a character that the cut would split
// (a pair of surrogates) is left out whole. Shorter text comes back unchanged.
std::string clippedForAnalytics(std::string_view utf8);

// Every blank (U+0020 only) becomes "_".
std::string replacingBlanks(std::string text);

}  // namespace pellix
