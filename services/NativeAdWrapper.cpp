/*
 * Keeps a stock of one loaded ad: loadNativeAd requests it, placeNativeAd hands its view to a
 * container and requests the next, and showNativeAd joins the two for a caller that may have to
 * wait. adLoaded_ and loading_ decide whether a call is answered at once, starts a request or
 * joins the one under way. Callers that wait are queued in loadCompletions_ and run when the load
 * ends.
 */
#include "services/NativeAdWrapper.hpp"

#include "platform/core/Console.hpp"
#include "services/AdvertiseIDs.hpp"

namespace pellix {

NativeAdWrapper& NativeAdWrapper::shared() {
    static const auto instance = create(ads::AdProvider::shared());
    return *instance;
}

// weak_from_this in the load callbacks works only for an object owned by a shared pointer, which
// the private constructor enforces. std::make_shared cannot reach that constructor, hence the
// plain new.
std::shared_ptr<NativeAdWrapper> NativeAdWrapper::create(std::shared_ptr<ads::AdProvider> provider) {
    return std::shared_ptr<NativeAdWrapper>(new NativeAdWrapper(std::move(provider)));
}

NativeAdWrapper::NativeAdWrapper(std::shared_ptr<ads::AdProvider> provider)
    : nativeAdManager_(std::make_shared<ZVRNativeAdManager>(std::move(provider))) {}

void NativeAdWrapper::loadNativeAd(std::function<void()> completion) {
    if (adLoaded_) {
        if (completion) completion();
        return;
    }
    if (completion) loadCompletions_.push_back(std::move(completion));
    // One load at a time: a second would replace the first, whose waiters would never hear.
    if (loading_) return;
    loading_ = true;
    core::log("Native ad load called");
    auto holder = std::make_shared<ZVRNativeAdvanceAd>(std::weak_ptr<ui::ViewController>{}, adViewNibName);
    holder->setStrNAdID(AdvertiseIDs::adNativeId());
    nativeAdManager_->loadNativeForSettingInfo(holder, [weak = weak_from_this()](bool success) {
        const auto self = weak.lock();
        if (!self) return;
        self->loading_ = false;
        self->adLoaded_ = success;
        self->readyView_ = success ? self->nativeAdManager_->nativeAdView() : nullptr;
        if (success) core::log("Native ad Promotion Loaded");
        // The flags and readyView_ are set before this loop because the waiters read them. The
        // list is emptied before the first waiter runs, so one that asks again joins the next load
        // instead of growing the list being walked.
        for (auto& each : std::exchange(self->loadCompletions_, {})) each();
        if (!success) core::log("Native ad Promotion Failed");
    });
}

bool NativeAdWrapper::placeNativeAd(ui::View& container, core::Rect2D frame) {
    core::log("Native ad showed");
    // Cleared before the next load is requested: with adLoaded_ still true, loadNativeAd below
    // would return at once.
    adLoaded_ = false;
    const auto view = std::exchange(readyView_, nullptr);
    if (!view) return false;
    container.addSubview(view);
    view->setFrame(frame);
    ZVRNativeAdManager::adjustAdView(*view);
    loadNativeAd({});
    return true;
}

// When two containers wait for one load, the first places the ad, which sets loading_ again, so
// the second goes round and queues for the next ad. After a failed load with no new one under way,
// `done` hears false. The wait holds the container weakly; if it is gone by then, `done` is not
// called.
void NativeAdWrapper::showNativeAd(const std::shared_ptr<ui::View>& container, core::Rect2D frame,
                                   std::function<void(bool placed)> done) {
    if (adLoaded_) {
        const bool placed = placeNativeAd(*container, frame);
        if (done) done(placed);
        return;
    }
    loadNativeAd([weak = weak_from_this(), weakContainer = std::weak_ptr<ui::View>(container), frame, done] {
        const auto self = weak.lock();
        const auto target = weakContainer.lock();
        if (!self || !target) return;
        // An earlier container took the ad that came: this one waits for the next, which is loading.
        if (self->adLoaded_ || self->loading_) {
            self->showNativeAd(target, frame, done);
            return;
        }
        if (done) done(false);
    });
}

}  // namespace pellix
