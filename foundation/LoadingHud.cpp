#include "foundation/LoadingHud.hpp"

#include "foundation/MediaPickerPresenter.hpp"
#include "foundation/WindowHelpers.hpp"
#include "platform/core/Console.hpp"

namespace pellix {

const std::shared_ptr<LoadingHud>& LoadingHud::sharedEXT() {
    static const std::shared_ptr<LoadingHud> instance = std::make_shared<LoadingHud>();
    return instance;
}

bool LoadingHud::showEXTWithText(const std::string& text, bool animated, bool blocks) {
    setBackgroundColor(ui::Color::black().withAlpha(0.2));
    setBezelColor({28 / 255.0, 28 / 255.0, 28 / 255.0, 1});
    setContentColor(ui::Color::white());
    label().setText(text);
    setWayOut("", nullptr);  // a wait the user may give up says so after showing
    blocksTouches = blocks;
    ui::ViewController* screen = topVisibleViewController();
    // A root that is no navigation stack still shows a screen: the indicator goes over it rather
    // than nowhere, so the user is never left tapping a screen that silently waits.
    if (!screen) screen = topMostViewController(nullptr);
    if (!screen) {
        core::log("LoadingHud:: no visible screen to show \"" + text + "\" on");
        return false;
    }
    screen->view().addSubview(shared_from_this());
    screen->view().bringSubviewToFront(this);
    showAnimated(animated);
    return true;
}

void LoadingHud::hideEXTWithAnimated(bool animated) { hideAnimated(animated); }

void LoadingHud::hideEXTWithAnimated(bool animated, double afterDelay) { hideAnimated(animated, afterDelay); }

}  // namespace pellix
