/*
 * Carries one route across two waits, the picker and the ad, by keeping its state in members. The
 * routing call stores the record and a weak reference to the screen, the picker's callback adds
 * the picture to that same record, and the last step moves the record out and passes it on. The
 * steps must run in that order, as the callback needs the record the routing call stored.
 */
#include "app/PickerRouter.hpp"

#include <cstdio>

#include "app/PushPopAnimator.hpp"
#include "foundation/ImageHelpers.hpp"
#include "foundation/ZVRAccessChecker.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/UserDefaults.hpp"
#include "projects/AllProjectViewController.hpp"
#include "projects/ProjectManager.hpp"
#include "services/AdSettings.hpp"
#include "services/EventTracker.hpp"
#include "services/InterstitialManager.hpp"
#include "services/RemoteConfigManager.hpp"

namespace pellix {

namespace picker_router {
std::string orientationText(const img::Image& picture) {
    switch (getImageType(picture)) {
        case ImageType::portrait: return "portrait";
        case ImageType::landscape: return "landscape";
        case ImageType::square: return "square";
    }
    return "";
}

// The format must take exactly two doubles: "(%.0lf, %.0lf)" with 1080 and 1920 gives "(1080,
// 1920)". Text beyond 95 characters is cut off.
std::string formatted(const char* format, double width, double height) {
    char text[96];
    std::snprintf(text, sizeof text, format, width, height);
    return text;
}
}  // namespace picker_router

void PickerRouter::routingViewController(ui::ViewController& from, const support::ZVObjectPtr& info) {
    // Checked before any member changes, so a refusal leaves the router's state as it was.
    if (!ProjectManager::spaceAvailableToSaveProject()) {
        ZVRAccessChecker::showNotEnoughStorageSettingAlert("Not enough storage", "You can manage your storage in settings.",
                                                           from.shared_from_this());
        return;
    }
    presentingViewController = from.shared_from_this();
    record_ = info;
    presenter_ = MediaPickerPresenter::create();
    presenter_->delegate = shared_from_this();
    presenter_->mediaFilter = PickerMediaType::image;
    presenter_->selectionLimit = 1;
    presenter_->presentPickerOn(from.shared_from_this());
    if (auto source = routeText(record_.get(), RouteKey::source))
        EventTracker::tagEvent("Screen", {{"name", "picker"}, {"source", *source}});
}

void PickerRouter::didFinishPickingWithMedia(std::vector<std::shared_ptr<PickerMedia>> media) {
    if (media.empty() || !media.front()->image()) {
        // Without a first image the next router is not called, and the record stays until the next
        // routing call replaces it.
        if (routeText(record_.get(), RouteKey::artWorkPicked) == "YES")
            core::UserDefaults::standard().setValue(AllProjectViewController::promoFlagKey, false);
        return;
    }
    // Turned upright before measuring, so the size and orientation reported below are those of the
    // picture handed on.
    const auto picture = upOrientationImage(media.front()->image());
    record_->updateWithInfo({{RouteKey::media, picture}});
    const auto size = picture->size();
    core::log(picker_router::formatted("Picked Image SizE: %lf %lf", size.width, size.height));
    EventTracker::tagEvent("Media selected", {{"media type", "photo"},
                                              {"orientation", picker_router::orientationText(*picture)},
                                              {"resolution", picker_router::formatted("(%.0lf, %.0lf)", size.width, size.height)}});
    if (!RemoteConfigManager::sharedInstance().shouldShowFullScreenAdNo(FullScreenAdPlacement::createNew)) {
        routeToNextViewController();
        return;
    }
    // The callback holds the router weakly, so waiting for the ad does not keep it alive; if it is
    // gone by then, nothing is routed. The callback's flag is ignored: the route goes on either
    // way.
    std::weak_ptr<PickerRouter> weakSelf = shared_from_this();
    // The manager answers in every case: at once without a ready ad, else half a second after showing it.
    const auto& unit = AdSettings::bundled().createNewInterstitialUnit;
    InterstitialManager::sharedInstance().showPreloadedInterstitialForAdUnitID(unit, [weakSelf](bool) {
        if (auto self = weakSelf.lock()) self->routeToNextViewController();
    });
}

void PickerRouter::routeToNextViewController() {
    auto from = presentingViewController.lock();
    // Taking the record out makes the hand-over happen once: a second call finds none and does
    // nothing. It is dropped even when the screen is gone.
    auto record = std::move(record_);
    record_ = nullptr;
    if (from && nextRouter && record) nextRouter->routingViewController(*from, record);
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning> PickerRouter::animationControllerFor(ui::NavigationController&,
                                                                                              ui::NavigationOperation operation,
                                                                                              ui::ViewController&,
                                                                                              ui::ViewController&) {
    return std::make_shared<PushPopAnimator>(operation);
}

}  // namespace pellix
