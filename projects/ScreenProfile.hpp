#pragma once
#include "platform/core/Geometry.hpp"

namespace pellix {

enum class UserInterfaceIdiom { unspecified, phone, pad };

// The device the project grid and pictures are laid out for: its idiom and its main screen's
// bounds in points (the screen's scale is the picture layer's `img::screenScale()`). The desktop
// default is a phone-sized screen.
struct ScreenProfile {
    UserInterfaceIdiom idiom = UserInterfaceIdiom::phone;
    core::Size2D bounds{375, 667};

    bool isPad() const { return idiom == UserInterfaceIdiom::pad; }

    static ScreenProfile current();
    static void setCurrent(const ScreenProfile& profile);
};

}  // namespace pellix
