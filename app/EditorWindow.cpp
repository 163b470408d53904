/*
 * Puts a photo in a window and opens the editor on it. The photo is first shown as a still preview
 * inside a new navigation controller, the caller may draw that at once, and then the router opens
 * the editing screen on the same controller. The preview and the progress indicator are taken down
 * whether or not the routing succeeded.
 */
#include "app/EditorWindow.hpp"

#include "app/AppDelegate.hpp"
#include "app/EditorRouteInfo.hpp"
#include "app/MakeupEditingViewController.hpp"
#include "canvas/CanvasContainerView.hpp"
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
    // Where the editing screen's canvas will show it, fitted: the photo stays in place as the
    // screen comes.
    const core::Rect2D canvas = MakeupEditingViewController::canvasFrame(root.bounds().size);
    // With no fitted scale the preview shrinks to zero size at the canvas's centre. Otherwise a
    // 2000 by 1000 photo at scale 0.2 is 400 by 200, and on a canvas centred at (200, 300) its
    // origin is (0, 200).
    const double fit = CanvasContainerView::fittedScale(canvas.size, photo).value_or(0);
    const core::Size2D shown{photo->size().width * fit, photo->size().height * fit};
    auto preview = std::make_shared<ui::ImageView>(
        core::Rect2D{{canvas.midX() - shown.width / 2, canvas.midY() - shown.height / 2}, shown}, photo);
    root.addSubview(preview);
    waiting.photo = preview;
    // The indicator is not requested at all without withProgress; the flag records whether it
    // really came up, which decides later if it has to be hidden.
    waiting.progressShown =
        withProgress && LoadingHud::sharedEXT()->showEXTWithText(MakeupEditingViewController::processingText, false);
    return waiting;
}

core::Result<std::shared_ptr<MakeupEditingViewController>> EditorWindow::open(ui::Window& window,
                                                                             const img::ImagePtr& photo,
                                                                             const std::function<void()>& showNow) {
    AppDelegate::registerEditorStoryboards();  // the screens the editor reaches from here
    const Waiting waiting = showPhoto(window, photo, bool(showNow));
    // Has to run before the routing below, which keeps this call busy until the result is there.
    // An empty showNow never gets here, because it also turns the progress request off.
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
