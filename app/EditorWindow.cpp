#include "app/EditorWindow.hpp"

#include "app/AppDelegate.hpp"
#include "app/EditorRouteInfo.hpp"
#include "app/MakeupEditingViewController.hpp"
#include "foundation/LoadingHud.hpp"
#include "platform/image/PictureFitting.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Window.hpp"

namespace pellix {

core::Result<img::ImagePtr> EditorWindow::loadPhoto(const std::filesystem::path& file) {
    return img::loadFitting(file, img::kPickedPictureLongestSide);
}

EditorWindow::Waiting EditorWindow::showPhoto(ui::Window& window, const img::ImagePtr& photo, bool withProgress) {
    Waiting waiting{std::make_shared<ui::NavigationController>(), nullptr, false};
    window.setRootViewController(waiting.navigation);
    ui::View& root = waiting.navigation->view();
    root.setBackgroundColor(ui::Color::white());  // the editing screen's, until it comes
    // Where the editing screen's canvas begins: below the safe area's top and the top bar.
    const double top = window.safeAreaInsets().top + MakeupEditingViewController::topBarHeight;
    const core::Rect2D below{{0, top}, {root.bounds().width(), std::max(0.0, root.bounds().height() - top)}};
    auto preview = std::make_shared<ui::ImageView>(below, photo);
    preview->setContentMode(ui::ContentMode::scaleAspectFit);
    root.addSubview(preview);
    waiting.photo = preview;
    waiting.progressShown =
        withProgress && LoadingHud::sharedEXT()->showEXTWithText(MakeupEditingViewController::processingText, false);
    return waiting;
}

core::Result<std::shared_ptr<MakeupEditingViewController>> EditorWindow::open(ui::Window& window,
                                                                             const img::ImagePtr& photo,
                                                                             const std::function<void()>& showNow) {
    AppDelegate::registerEditorStoryboards();  // the screens the editor reaches from here
    const Waiting waiting = showPhoto(window, photo, bool(showNow));
    if (waiting.progressShown) showNow();
    EditorRouteInfo route;
    route.media = photo;
    route.source = "command line";
    auto opened = EditorRouter::routingViewController(*waiting.navigation, route);
    waiting.photo->removeFromSuperview();  // the editing screen shows it now, or an error says why not
    if (waiting.progressShown) LoadingHud::sharedEXT()->hideEXTWithAnimated(true);
    return opened;
}

}  // namespace pellix
