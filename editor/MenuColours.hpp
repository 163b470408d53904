#pragma once
#include "platform/ui/Color.hpp"

namespace pellix {

// The colours the bottom menu draws its controls in.
inline constexpr ui::Color kMenuAccentColour{0.91, 0.25, 0.48, 1};  // what is selected or in use
inline constexpr ui::Color kMenuInkColour{0.42, 0.42, 0.45, 1};     // pictures and titles otherwise

}  // namespace pellix
