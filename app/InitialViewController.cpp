/*
 * Sets up a plain white root view with a background image and moves on to the home screen.
 * loadView has to run first, because viewWillAppear uses the image view it creates.
 */
#include "app/InitialViewController.hpp"

#include "foundation/AppStoryboard.hpp"
#include "foundation/ScreenShot.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/NavigationController.hpp"

namespace pellix {

void InitialViewController::loadView() {
    auto root = std::make_shared<ui::View>();
    root->setBackgroundColor(ui::Color::white());
    backGround = std::make_shared<ui::ImageView>();
    backGround->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    root->addSubview(backGround);
    setView(root);
}

void InitialViewController::viewDidLoad() {
    auto home = AppStoryboard::load("AllProjectVC").viewControllerByStoryboardID("AllProjectVC");
    // Outside a navigation controller nothing is pushed and this screen stays.
    if (auto* navigation = navigationController()) navigation->pushViewController(home, false);
}

void InitialViewController::viewWillAppear(bool animated) {
    backGround->setFrame(view().bounds());
    backGround->setImage(ScreenShot::sharedInstance().imgBackGround);
}

}  // namespace pellix
