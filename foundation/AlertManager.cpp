/*
 * Builds and presents the alerts that lead to the settings, and runs the overlay shown after a
 * save. The overlay's life is a chain: the fade-in's completion starts a delayed fade-out, whose
 * completion removes the overlay, gives touches back to the container and calls the caller's
 * completion. The closures of that chain hold container and overlay weakly between steps, so each
 * step checks whether they still exist.
 */
#include "foundation/AlertManager.hpp"

#include "foundation/ImageHelpers.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Paths.hpp"
#include "platform/media/URLOpener.hpp"
#include "platform/ui/Screen.hpp"

namespace pellix {
namespace {
std::shared_ptr<ui::AlertController> settingsAlert(const std::string& title, const std::string& message) {
    auto alert = std::make_shared<ui::AlertController>(title, message, ui::AlertControllerStyle::alert);
    alert->addAction({"Cancel", ui::AlertActionStyle::cancel, nullptr});
    alert->addAction({"Settings", ui::AlertActionStyle::defaultStyle,
                      [](const ui::AlertAction&) { media::URLOpener::shared().open(media::openSettingsURLString); }});
    return alert;
}

// Without a controller nothing is presented, yet the callers still return the alert they built.
void present(const std::shared_ptr<ui::ViewController>& on, const std::shared_ptr<ui::AlertController>& alert) {
    if (on) on->present(alert, true);
}
}  // namespace

std::shared_ptr<ui::AlertController> AlertManager::showNotEnoughStorageAlert(const std::shared_ptr<ui::ViewController>& on) {
    auto alert = settingsAlert("Not enough storage", "You can manage your storage in settings.");
    present(on, alert);
    return alert;
}

std::shared_ptr<ui::AlertController> AlertManager::showPermissionDeniedAlert(const std::shared_ptr<ui::ViewController>& on) {
    auto alert = settingsAlert("Permission Denied!",
                               "We don't have permission to modify your photos. Go to settings and turn on access to your photos");
    present(on, alert);
    return alert;
}

std::vector<img::ImagePtr> AlertManager::saveSuccessAnimationImages() {
    std::vector<img::ImagePtr> frames;
    for (int number = 100; number <= 144; ++number) {
        core::log("CheckImage:: " + std::to_string(number));
        // A frame whose picture is not found is left out, so the result can be shorter than the
        // number range.
        if (auto frame = zvr_imageWithName(std::to_string(number))) frames.push_back(std::move(frame));
    }
    return frames;
}

std::string AlertManager::placeText(const std::filesystem::path& file) {
    const auto home = core::Paths::home().lexically_normal();
    // The comparison is purely textual and does not touch the disk. With home /home/me,
    // /home/me/Pictures/a.png becomes Pictures/a.png and is shown as ~/Pictures/a.png, while
    // /tmp/a.png yields a path starting with ".." and is returned as given.
    const auto relative = file.lexically_normal().lexically_relative(home);
    if (!home.empty() && !relative.empty() && *relative.begin() != "..") return (std::filesystem::path("~") / relative).string();
    return file.string();
}

std::shared_ptr<SaveSuccessView> AlertManager::showSaveSuccess(const std::shared_ptr<ui::View>& on,
                                                               std::function<void()> completion, bool showsModifyText,
                                                               const std::optional<std::filesystem::path>& savedFile) {
    // Without a container there is no overlay, and the completion is not called either.
    if (!on) return nullptr;
    // Where the file went takes a wider card, two lines more, and time to read them.
    const core::Size2D size = savedFile ? core::Size2D{260, SaveSuccessView::standardHeight + 34} : core::Size2D{162, SaveSuccessView::standardHeight};
    // Used as the delay of the fade-out, so the whole run takes 0.2 + 1.0 + 0.2 = 1.4 seconds, or
    // 2.9 with a saved file.
    const double hold = savedFile ? 2.5 : 1.0;
    auto overlay = std::make_shared<SaveSuccessView>(core::Rect2D{{0, 0}, size});
    if (savedFile) {
        if (auto* place = overlay->placeLabel()) place->setText(placeText(*savedFile));
    }
    const auto screen = ui::Screen::main().bounds();
    overlay->setCenter({screen.width() / 2, screen.height() / 2});
    on->addSubview(overlay);
    if (auto* check = overlay->doneImageView()) check->setAnimationImages(saveSuccessAnimationImages());
    if (showsModifyText) {
        if (auto* label = overlay->modifyLabel()) label->setText("Modify Successful");
    }
    overlay->setAlpha(0);
    // Blocked from here on; each path through fadeOut has to undo this, or the container would
    // stay deaf to touches.
    on->setUserInteractionEnabled(false);

    const std::weak_ptr<ui::View> container = on;
    const std::weak_ptr<SaveSuccessView> shown = overlay;
    auto giveTouchesBack = [container] {
        if (auto view = container.lock()) view->setUserInteractionEnabled(true);
    };
    auto fadeOut = [shown, giveTouchesBack, hold, completion = std::move(completion)](bool finished) {
        // An interrupted fade-in returns touches at once instead of after the hold; enabling them
        // again later does no harm.
        if (!finished) giveTouchesBack();
        auto view = shown.lock();
        // The overlay is already gone, so there is nothing to fade: touches and completion are
        // settled immediately.
        if (!view) {
            giveTouchesBack();
            if (completion) completion();
            return;
        }
        ui::View::animate(0.2, hold, ui::animationTransitionCrossDissolve, [view] { view->setAlpha(0); },
                          [shown, giveTouchesBack, completion](bool finished) {
                              if (!finished) giveTouchesBack();
                              if (auto gone = shown.lock()) {
                                  if (auto* check = gone->doneImageView()) check->stopAnimating();
                                  gone->removeFromSuperview();
                              }
                              // Runs even if the overlay has vanished, and before the completion,
                              // so that a completion which disables touches again is not
                              // overridden.
                              giveTouchesBack();
                              if (completion) completion();
                          });
    };
    ui::View::animate(0.2, [overlay] {
        overlay->setAlpha(1);
        if (auto* check = overlay->doneImageView()) check->startAnimating();
    }, fadeOut);
    return overlay;
}

}  // namespace pellix
