#pragma once
// What the menu benchmarks share: the editor's menu bar as the editing screen shows it.
#include <memory>

#include "editor/MenuBar.hpp"
#include "platform/ui/DeviceProfile.hpp"
#include "platform/ui/Window.hpp"

namespace pellix::bench {

// The menu bar along the bottom of the window, above the screen's safe area, on the editor's dark
// background.
inline std::shared_ptr<MenuBar> addMenuAtBottom(ui::Window& window, const ui::DeviceProfile& profile,
                                                MenuBar::PanelMaker makePanel = {}) {
    window.setBackgroundColor(ui::Color{0.16, 0.17, 0.2, 1});
    auto menu = MenuBar::loadFromNib({{0, 0}, {profile.screenSize.width, 0}}, std::move(makePanel));
    const double bottom = profile.safeAreaInsets.bottom;
    menu->setFrame({{0, profile.screenSize.height - bottom - menu->bounds().height()}, menu->bounds().size});
    window.addSubview(menu);
    return menu;
}

}  // namespace pellix::bench
