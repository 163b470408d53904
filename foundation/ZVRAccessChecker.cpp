/*
 * Answers whether the app may use the photo library or camera, and builds the alerts that lead to
 * the settings page. Both checks share one function, which replies at once when the status is
 * already decided and otherwise asks the user and replies later on the main queue. The checks show
 * no alert themselves: the caller picks one from the two flags. Each alert function also returns
 * its alert, whether or not a screen was there to show it.
 */
#include "foundation/ZVRAccessChecker.hpp"

#include "foundation/AppInfo.hpp"
#include "foundation/AppStoryboard.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/media/Authorization.hpp"
#include "platform/media/URLOpener.hpp"

namespace pellix {
namespace {
using media::AuthorizationStatus;
using media::MediaAuthorization;
using media::MediaService;

bool grants(AuthorizationStatus status) {
    return status == AuthorizationStatus::authorized || status == AuthorizationStatus::limited;
}

void check(MediaService service, ZVRAccessChecker::Completion completion) {
    // Without a completion nothing is asked either, so the user sees no permission prompt whose
    // answer would go nowhere.
    if (!completion) return;
    const auto status = MediaAuthorization::status(service);
    if (grants(status)) {
        completion(true, false);
        return;
    }
    if (status == AuthorizationStatus::denied || status == AuthorizationStatus::restricted) {
        completion(false, true);
        return;
    }
    MediaAuthorization::requestAccess(service, [completion](AuthorizationStatus answer) {
        if (answer == AuthorizationStatus::notDetermined) return;  // no answer was given
        // The reply hops to the main queue because callers touch the interface with it. A fresh
        // refusal gives (false, false); the second flag is true only for a refusal that stood
        // before this call.
        core::DispatchQueue::main().async([completion, answer] { completion(grants(answer), false); });
    });
}

std::shared_ptr<ui::AlertController> permissionAlert(const std::string& message, ui::AlertActionStyle cancelStyle) {
    auto alert = std::make_shared<ui::AlertController>("Permission Denied!", message, ui::AlertControllerStyle::alert);
    alert->addAction({"Cancel", cancelStyle, nullptr});
    alert->addAction({"Settings", ui::AlertActionStyle::defaultStyle, [](const ui::AlertAction&) { ZVRAccessChecker::openSettings(); }});
    return alert;
}

std::string withDisplayName(const char* format) {
    std::string text = format;
    // The format must contain "%@": without it find returns npos and replace throws. Only the
    // first one is filled in.
    text.replace(text.find("%@"), 2, AppInfo::stringValueForKey(2));
    return text;
}

// Shows the alert from a task on the main queue; a screen gone by then shows nothing.
void presentLater(const std::shared_ptr<ui::ViewController>& controller, const std::shared_ptr<ui::AlertController>& alert) {
    // The queued task owns the alert but not the screen, so waiting does not keep a closed screen
    // alive. A null controller gives an empty weak pointer, and nothing is shown.
    core::DispatchQueue::main().async([weak = std::weak_ptr<ui::ViewController>(controller), alert] {
        if (auto screen = weak.lock()) screen->present(alert, true);
    });
}
}  // namespace

void ZVRAccessChecker::checkPhotoAccessStatusWithCompletion(Completion completion) {
    check(MediaService::photoLibrary, std::move(completion));
}

void ZVRAccessChecker::checkCameraAccessStatusWithCompletion(Completion completion) {
    check(MediaService::camera, std::move(completion));
}

void ZVRAccessChecker::openSettings() {
    auto& opener = media::URLOpener::shared();
    if (opener.canOpenURL(media::openSettingsURLString)) opener.open(media::openSettingsURLString);
}

std::shared_ptr<ui::AlertController> ZVRAccessChecker::showPhotoAccessSettingAlert(const std::shared_ptr<ui::ViewController>& controller) {
    auto alert = permissionAlert(
        withDisplayName("%@ does not have access to Photo Library. Open Settings and enable access. Thank you."),
        ui::AlertActionStyle::cancel);
    presentLater(controller, alert);
    return alert;
}

std::shared_ptr<ui::AlertController> ZVRAccessChecker::showCameraPermissionAlert(const std::shared_ptr<ui::ViewController>& controller) {
    auto alert = permissionAlert(
        withDisplayName("%@ does not have access to Device Camera. Open Settings and enable access. Thank you."),
        ui::AlertActionStyle::defaultStyle);
    // Presented directly rather than queued, so call this on the main thread.
    if (controller) controller->present(alert, true);
    return alert;
}

std::shared_ptr<ui::AlertController> ZVRAccessChecker::showNotEnoughStorageSettingAlert(
    const std::string& title, const std::string& message, const std::shared_ptr<ui::ViewController>& controller) {
    auto alert = std::make_shared<ui::AlertController>(title, message, ui::AlertControllerStyle::alert);
    alert->addAction({"Done", ui::AlertActionStyle::defaultStyle, nullptr});
    alert->addAction({"Settings", ui::AlertActionStyle::defaultStyle, [](const ui::AlertAction&) { openSettings(); }});
    std::shared_ptr<ui::ViewController> screen = controller;
    if (!screen) {
        // The lookup gives a raw pointer; shared_from_this turns it into an owning one, from which
        // the queued task can take its weak reference. With no visible screen either, the alert is
        // only returned.
        if (auto* visible = AppStoryboard::visibleViewController()) screen = visible->shared_from_this();
    }
    presentLater(screen, alert);
    return alert;
}

}  // namespace pellix
