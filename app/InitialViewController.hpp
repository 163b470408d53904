#pragma once
#include <memory>

#include "platform/ui/ViewController.hpp"

namespace pellix {

namespace ui {
class ImageView;
}

// The main storyboard's first screen: it pushes the home screen, without animation, as soon as
// its view loads, and shows the screenshot background (if any) beneath it.
class InitialViewController : public ui::ViewController {
public:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::shared_ptr<ui::ImageView> backGround;
};

}  // namespace pellix
