#pragma once
#include "platform/image/Image.hpp"

namespace pellix {

// The pictures of the menu's own buttons.
enum class MenuBarPicture {
    undo,
    redo,
    compare,
    fit,
    favourite,
    favouriteSelected,
    done,
    cancel,
    tutorial,  // the question mark beside an open tool view's name
};

// The button's picture at the screen's scale, sized for the device; `dimmed` for a disabled button.
// Drawn once per scale and kept.
img::ImagePtr menuBarPicture(MenuBarPicture picture, bool dimmed = false);

}  // namespace pellix
