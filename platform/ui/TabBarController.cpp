/*
 * Keeps a list of child screens, a row of tab buttons built from it and one selected index in
 * step. A tap runs setSelectedIndex, which takes the old screen's view out and has installSelected
 * put the new one in. Before the view is loaded only the children and the index are recorded;
 * loadView then builds the tabs and shows the selection from them.
 */
#include "platform/ui/TabBarController.hpp"

#include <algorithm>

#include "platform/ui/View.hpp"

namespace pellix::ui {

namespace {
constexpr Color tabBarColour{0.97, 0.97, 0.97, 1};
constexpr Color selectedTabColour{0.0, 0.48, 1.0, 1};
constexpr Color tabColour{0.56, 0.56, 0.58, 1};
}  // namespace

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
    // Walks a copy, so that removing children cannot disturb the loop.
    for (const auto& old : std::vector<std::shared_ptr<ViewController>>(children())) {
        if (old->isViewLoaded()) old->view().removeFromSuperview();
        old->removeFromParent();
    }
    for (const auto& controller : controllers) {
        addChild(controller);
        controller->didMoveToParent(this);
    }
    selectedIndex_ = 0;
    if (!isViewLoaded()) return;
    // The tabs come first, because installSelected marks the selected one among them.
    rebuildTabs();
    installSelected();
}

ViewController* TabBarController::selectedViewController() const {
    // The index is 0 even with no screens, so this check is what makes an empty list give none.
    return selectedIndex_ < children().size() ? children()[selectedIndex_].get() : nullptr;
}

void TabBarController::setSelectedIndex(std::size_t index) {
    if (index >= children().size() || index == selectedIndex_) return;
    // Fetched before the index changes, since selectedViewController reads the index.
    ViewController* leaving = selectedViewController();
    selectedIndex_ = index;
    if (!isViewLoaded()) return;
    // Leaving the hierarchy and joining it tell the two screens of their appearance.
    if (leaving && leaving->isViewLoaded()) leaving->view().removeFromSuperview();
    installSelected();
}

Button* TabBarController::tabButton(std::size_t index) const { return index < tabs_.size() ? tabs_[index].get() : nullptr; }

void TabBarController::loadView() {
    auto root = std::make_shared<View>();
    root->setBackgroundColor(Color::white());
    tabBar_ = std::make_shared<View>();
    tabBar_->setBackgroundColor(tabBarColour);
    tabBar_->setLayoutRule([](const View& superview) {
        const core::Rect2D b = superview.bounds();
        return core::Rect2D{{0, b.maxY() - tabBarHeight}, {b.width(), tabBarHeight}};
    });
    root->addSubview(tabBar_);
    // The root must be set before the next two calls, which reach it through view(); tabBar_ must
    // exist by then too, as the tabs are added to it.
    setView(root);
    rebuildTabs();
    installSelected();
}

void TabBarController::viewDidLayoutSubviews() {
    if (tabs_.empty()) return;
    // Shares the width equally: three tabs in 375 points are 125 wide, at 0, 125 and 250. The
    // check above keeps an empty bar from dividing by zero.
    const double width = view().bounds().width() / static_cast<double>(tabs_.size());
    for (std::size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->setFrame({{width * static_cast<double>(i), 0}, {width, tabBarHeight}});
}

void TabBarController::installSelected() {
    markSelectedTab();
    ViewController* selected = selectedViewController();
    if (!selected) return;
    auto shown = selected->viewPtr();
    shown->setLayoutRule([](const View& superview) {
        const core::Rect2D b = superview.bounds();
        // A superview shorter than the bar gives the screen a height of zero rather than a
        // negative one.
        return core::Rect2D{b.origin, {b.width(), std::max(0.0, b.height() - tabBarHeight)}};
    });
    // Below the bar in the stacking order, so the bar stays on top of whichever screen is swapped
    // in.
    view().insertSubviewBelow(shown, tabBar_.get());
}

void TabBarController::rebuildTabs() {
    for (const auto& tab : tabs_) tab->removeFromSuperview();
    tabs_.clear();
    for (std::size_t i = 0; i < children().size(); ++i) {
        auto tab = std::make_shared<Button>(ButtonType::custom);
        tab->setTitle(children()[i]->title, controlStateNormal);
        tab->setTitleColor(tabColour, controlStateNormal);
        tab->setTitleColor(selectedTabColour, controlStateSelected);
        tab->titleLabel().setFont(Font::systemFont(12));
        // The index is captured by value, so a tab stands for a fixed position. The whole row is
        // rebuilt when the screens are replaced, which keeps positions and children matched.
        tab->addTarget(this, controlTouchUpInside, [this, i](Control&, const TouchEvent*) { setSelectedIndex(i); });
        tabBar_->addSubview(tab);
        tabs_.push_back(std::move(tab));
    }
    // The new buttons have no frames yet; viewDidLayoutSubviews gives them theirs in the layout
    // asked for here.
    view().setNeedsLayout();
}

void TabBarController::markSelectedTab() {
    for (std::size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->setSelected(i == selectedIndex_);
}

}  // namespace pellix::ui
