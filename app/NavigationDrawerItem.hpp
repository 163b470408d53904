#pragma once
#include <functional>
#include <string>

#include "platform/image/Image.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/Font.hpp"

namespace pellix {

// One row or bottom-bar entry of the side drawer and what choosing it does.
struct NavigationDrawerItem {
    std::string title;
    ui::Font titleFont = ui::Font::systemFont(16);
    ui::Color titleColor = ui::Color::black();
    img::ImagePtr image;  // rows only
    std::function<void(const NavigationDrawerItem&)> action;
};

}  // namespace pellix
