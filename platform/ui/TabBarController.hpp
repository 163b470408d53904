#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/ui/Button.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix::ui {

// Screens side by side behind a bar of tabs along the bottom, one tab per screen titled with the
// screen's title; the selected screen fills the space above the bar. A tab tap selects its screen.
// Only the selected screen's view is in the hierarchy, so only it hears of appearances. Main
// thread only.
class TabBarController : public ViewController {
public:
    static constexpr double tabBarHeight = 49;

    // Replaces the screens; the first is selected (none when the list is empty).
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return children(); }
    ViewController* selectedViewController() const;
    std::size_t selectedIndex() const { return selectedIndex_; }
    // An index without a screen changes nothing.
    void setSelectedIndex(std::size_t index);
    // The tab of a screen; none for an index without a screen.
    Button* tabButton(std::size_t index) const;

    void loadView() override;
    void viewDidLayoutSubviews() override;

private:
    void installSelected();
    void rebuildTabs();
    void markSelectedTab();

    std::shared_ptr<View> tabBar_;
    std::vector<std::shared_ptr<Button>> tabs_;
    std::size_t selectedIndex_ = 0;
};

}  // namespace pellix::ui
