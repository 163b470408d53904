/*
 * Builds the screen of a full-screen house ad and tells its owner once that it is to close.
 * Loading the view creates the picture, two lines of text and the button, each with a rule that
 * works out its frame from the parent's safe area. The screen does not dismiss itself: the button
 * runs the callback given at construction, and the owner does the rest.
 */
#include "platform/ads/HouseAdViewController.hpp"

#include "platform/ui/Button.hpp"
#include "platform/ui/Font.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"

namespace pellix::ads {

HouseAdViewController::HouseAdViewController(img::ImagePtr picture, std::string headline, std::string callToAction,
                                             std::function<void()> onClose)
    : picture_(std::move(picture)),
      headline_(std::move(headline)),
      callToAction_(std::move(callToAction)),
      onClose_(std::move(onClose)) {
    modalPresentationStyle = ui::ModalPresentationStyle::overFullScreen;
}

// Views whose controller is absent or of another type give a null cast and are passed over. The
// dynamic_cast has proved the type, so a static cast of the shared pointer is enough.
std::shared_ptr<HouseAdViewController> HouseAdViewController::shownIn(const ui::View& window) {
    // A presented screen's view lies straight in the window, whoever presented it.
    for (const auto& view : window.subviews())
        if (auto* ad = dynamic_cast<HouseAdViewController*>(view->viewController()))
            return std::static_pointer_cast<HouseAdViewController>(ad->shared_from_this());
    return nullptr;
}

void HouseAdViewController::viewDidLoad() {
    auto& root = view();
    root.setBackgroundColor(ui::Color{0.05, 0.05, 0.07, 1});

    auto picture = std::make_shared<ui::ImageView>(picture_);
    picture->setContentMode(ui::ContentMode::scaleAspectFit);
    picture->setLayoutRule([](const ui::View& parent) {
        const auto safe = parent.safeAreaFrame();
        // The 96 units left free at the bottom hold both texts. In a safe area 800 high starting
        // at 0, the picture ends at 704, the headline takes 708 to 736 and the call to action 744
        // to 768.
        return core::Rect2D{safe.origin, {safe.size.width, safe.size.height - 96}};
    });
    root.addSubview(picture);

    auto headline = std::make_shared<ui::Label>(core::Rect2D{}, headline_);
    headline->setFont(ui::Font::boldSystemFont(18));
    headline->setTextColor(ui::Color::white());
    headline->setTextAlignment(ui::TextAlignment::center);
    headline->setLayoutRule([](const ui::View& parent) {
        const auto safe = parent.safeAreaFrame();
        return core::Rect2D{{safe.origin.x + 16, safe.maxY() - 92}, {safe.size.width - 32, 28}};
    });
    root.addSubview(headline);

    auto action = std::make_shared<ui::Label>(core::Rect2D{}, callToAction_);
    action->setFont(ui::Font::systemFont(15));
    action->setTextColor(ui::Color{0.55, 0.8, 1, 1});
    action->setTextAlignment(ui::TextAlignment::center);
    action->setLayoutRule([](const ui::View& parent) {
        const auto safe = parent.safeAreaFrame();
        return core::Rect2D{{safe.origin.x + 16, safe.maxY() - 56}, {safe.size.width - 32, 24}};
    });
    root.addSubview(action);

    closeButton_ = std::make_shared<ui::Button>(ui::ButtonType::custom);
    closeButton_->setTitle("Close", ui::controlStateNormal);
    closeButton_->setTitleColor(ui::Color::white(), ui::controlStateNormal);
    closeButton_->setBackgroundColor(ui::Color{0, 0, 0, 0.55});
    closeButton_->layer().setCornerRadius(8);
    closeButton_->setLayoutRule([](const ui::View& parent) {
        const auto safe = parent.safeAreaFrame();
        // The button keeps 8 units from the top and right edges: with a right edge at 390 it spans
        // 310 to 382.
        return core::Rect2D{{safe.maxX() - 72 - 8, safe.origin.y + 8}, {72, closeButtonSide}};
    });
    closeButton_->addTarget(this, ui::controlTouchUpInside, [this](ui::Control&, const ui::TouchEvent*) {
        // The callback is taken out of the member before it runs, so a second press finds it
        // empty. The temporary also keeps what the callback holds alive during the call, even if
        // closing releases this screen.
        if (onClose_) std::exchange(onClose_, nullptr)();
    });
    // Its frame overlaps the picture's, so it is added after the picture.
    root.addSubview(closeButton_);
}

// Escape goes through the button and not straight to onClose_, so both share the once-only
// handler.
bool HouseAdViewController::performKeyCommand(ui::KeyCommand command) {
    return ui::pressForEscape(command, closeButton_.get());
}

}  // namespace pellix::ads
