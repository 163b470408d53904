/*
 * Decides when to ask for a store review and carries the user to the review page.
 * checkReviewOption counts saves and triggers the platform's request through Rateus; the alert is
 * a separate way in, whose buttons come back through alertViewClickedButtonAtIndex and lead to
 * openRateUsPage. The save count and the rated flags live in the standard settings, while the
 * once-per-process flag lives in memory.
 */
#include "app/AppStoreReview.hpp"

#include <atomic>

#include "app/BuildSettings.hpp"
#include "app/WebPages.hpp"
#include "foundation/AppStoryboard.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/media/SavedPhotosAlbum.hpp"
#include "platform/ui/AlertController.hpp"

namespace pellix {

namespace {
std::atomic<bool> reviewAskedThisProcess{false};
}

void AppStoreReview::checkReviewOption() {
    auto& defaults = core::UserDefaults::standard();
    const long long saved = defaults.integerForKey(savedImageCountKey);
    // The count is tested first, so the very first save does not use up the process's one request.
    // From a count of 0, the first save asks nothing, the second reads 1 and asks, and the third
    // finds the flag set. The atomic exchange lets just one of several simultaneous callers
    // through.
    if (saved > 0 && !reviewAskedThisProcess.exchange(true)) Rateus::sharedInstance().showRateUsAlertWithOption();
    defaults.incrementInteger(savedImageCountKey);
}

void AppStoreReview::resetOnceTokenForTesting() { reviewAskedThisProcess = false; }

Rateus& Rateus::sharedInstance() {
    static Rateus instance;
    return instance;
}

void Rateus::showRateUsAlertWithOption() { media::ReviewRequest::requestReview(); }

std::optional<std::string> Rateus::reviewPageURL() {
    const std::string identifier = BuildSettings::storeIdentifier();
    if (identifier.empty()) return std::nullopt;
    // Over TLS: the page needs nothing of a cleartext connection.
    return "https://" + BuildSettings::storeHost() +
           "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=" + identifier +
           "&pageNumber=0&sortOrdering=2&type=Purple+Software&mt=8";
}

void Rateus::openRateUsPage(ui::ViewController* on) {
    ui::ViewController* screen = on ? on : AppStoryboard::visibleViewController();
    // The screen is passed weakly, so waiting for the page does not keep a closed screen alive.
    // isRatedKey records that the page opened, not that a rating was given; DeviceDetails reads it
    // as isRated.
    WebPages::openStorePage(reviewPageURL(), screen ? screen->weak_from_this() : std::weak_ptr<ui::ViewController>(), [](bool opened) {
        if (!opened) return;
        auto& defaults = core::UserDefaults::standard();
        defaults.setValue(isRatedKey, true);
        defaults.setValue(visitReviewPageKey, true);
    });
}

void Rateus::showRateUsAlertWithCompletion(std::function<void()> block, ui::ViewController* on) {
    // There is room for one block, so a later call replaces an earlier one.
    rateUsClickedBlock = std::move(block);
    ui::ViewController* screen = on ? on : AppStoryboard::visibleViewController();
    if (!screen) return;
    auto alert = std::make_shared<ui::AlertController>("Do you \xF0\x9F\x92\x96 Pellix ? \n Tell us with a review.", "",
                                                       ui::AlertControllerStyle::alert);
    alert->addAction({"Later", ui::AlertActionStyle::defaultStyle,
                      [](const ui::AlertAction&) { sharedInstance().alertViewClickedButtonAtIndex(rateAlertTag, 0); }});
    alert->addAction({"Rate Now", ui::AlertActionStyle::defaultStyle,
                      [](const ui::AlertAction&) { sharedInstance().alertViewClickedButtonAtIndex(rateAlertTag, 1); }});
    screen->present(alert, true);
}

void Rateus::alertViewClickedButtonAtIndex(int tag, int index) {
    // Index 1 is "Rate Now"; "Later" sends 0 and ends here. The block runs as soon as the page has
    // been asked for, without waiting to learn whether it opened.
    if (tag != rateAlertTag || index != 1) return;
    openRateUsPage();
    if (rateUsClickedBlock) rateUsClickedBlock();
}

}  // namespace pellix
