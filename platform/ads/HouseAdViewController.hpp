#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/image/Image.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix::ui {
class Button;
}

namespace pellix::ads {

// A full-screen house ad: its picture over the whole screen, its headline and call to action
// beneath, and a close button in the top corner that ends it.
class HouseAdViewController : public ui::ViewController {
public:
    HouseAdViewController(img::ImagePtr picture, std::string headline, std::string callToAction,
                          std::function<void()> onClose);

    void viewDidLoad() override;
    // Escape closes the ad as its close button does.
    bool performKeyCommand(ui::KeyCommand command) override;
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
    // The full-screen ad the window shows, if any.
    static std::shared_ptr<HouseAdViewController> shownIn(const ui::View& window);

    static constexpr double closeButtonSide = 44;

private:
    img::ImagePtr picture_;
    std::string headline_;
    std::string callToAction_;
    std::function<void()> onClose_;
    std::shared_ptr<ui::Button> closeButton_;
};

}  // namespace pellix::ads
