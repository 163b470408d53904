#include "app/ZVRDeeplink.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/AppStoreReview.hpp"
#include "app/SupportMail.hpp"
#include "foundation/AppInfo.hpp"
#include "foundation/AppStoryboard.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/core/Utf8.hpp"
#include "platform/media/MailComposer.hpp"
#include "platform/net/PercentEncoding.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/NavigationController.hpp"

namespace pellix {

namespace deeplink {
// The screen shown on top of the given one: what it presents, followed to the end.
ui::ViewController* topOf(ui::ViewController* controller) {
    while (controller) {
        auto presented = controller->presentedViewController();
        if (!presented) return controller;
        controller = presented.get();
        if (auto* navigation = dynamic_cast<ui::NavigationController*>(controller)) {
            if (auto* visible = navigation->visibleViewController()) controller = visible;
        }
    }
    return nullptr;
}

}  // namespace deeplink

std::optional<DeeplinkURL> DeeplinkURL::parse(const std::string& url) {
    // Text that is not UTF-8, or holds control characters, is no URL at all.
    if (!core::isUtf8(url)) return std::nullopt;
    if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return std::nullopt;
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    DeeplinkURL parts;
    parts.scheme = url.substr(0, colon);
    std::string rest = url.substr(colon + 1);
    if (const auto hash = rest.find('#'); hash != std::string::npos) rest.resize(hash);
    if (const auto question = rest.find('?'); question != std::string::npos) {
        parts.query = rest.substr(question + 1);
        rest.resize(question);
    }
    if (rest.starts_with("//")) {
        rest = rest.substr(2);
        parts.host = rest.substr(0, rest.find('/'));
    }
    return parts;
}

ZVRDeeplink& ZVRDeeplink::sharedZVRDeeplink() {
    static ZVRDeeplink shared;
    return shared;
}

const ZVRDeeplink::Action* ZVRDeeplink::actionFor(const std::string& url) {
    static const std::map<std::string, Action> actions{
        {"newcontent", [](ZVRDeeplink& links, const DeeplinkURL& parts) { links.postAccessoriesPromotion(parts.query); }},
        {"rate", [](ZVRDeeplink& links, const DeeplinkURL&) { links.openRateUsPage(); }},
        {"contactus", [](ZVRDeeplink& links, const DeeplinkURL&) { links.showContactUs(); }},
        {"notification", [](ZVRDeeplink& links, const DeeplinkURL&) { links.requstingPermissionForPushNotification(); }},
    };
    const auto parts = DeeplinkURL::parse(url);
    if (!parts || parts->scheme != scheme) return nullptr;
    const auto found = actions.find(parts->host);
    return found == actions.end() ? nullptr : &found->second;
}

bool ZVRDeeplink::takes(const std::string& url) { return actionFor(url) != nullptr; }

bool ZVRDeeplink::requestToOpenURL(const std::string& url) {
    const Action* action = actionFor(url);
    if (action) closeEarlierLinksAlerts();
    setRootViewControllerForWindow();
    if (!action) return false;
    (*action)(*this, *DeeplinkURL::parse(url));
    linkScreen_ = rootViewController;
    return true;
}

void ZVRDeeplink::closeEarlierLinksAlerts() {
    const auto screen = linkScreen_.lock();
    if (!screen) return;
    const auto presented = screen->presentedViewController();
    // Only alerts, which a link opens: a screen the user went on to open stays.
    for (auto shown = presented; shown; shown = shown->presentedViewController())
        if (!dynamic_cast<ui::AlertController*>(shown.get())) return;
    if (presented) screen->dismiss(false);
}

std::map<std::string, std::string> ZVRDeeplink::queryPieces(const std::string& query) {
    std::map<std::string, std::string> pieces;
    std::size_t start = 0;
    while (start <= query.size()) {
        const auto end = std::min(query.find('&', start), query.size());
        const std::string piece = query.substr(start, end - start);
        start = end + 1;
        const auto equals = piece.find('=');
        if (equals == std::string::npos) continue;  // a piece without a value names nothing
        const std::string name = piece.substr(0, equals);
        std::string value = piece.substr(equals + 1);
        value = value.substr(0, value.find('='));
        std::replace(value.begin(), value.end(), '+', ' ');
        // Bytes that decode to no UTF-8 text are a value that does not decode.
        if (auto decoded = net::percentDecoded(value); decoded && core::isUtf8(*decoded)) {
            pieces[name] = *decoded;
        } else {
            pieces.erase(name);
        }
    }
    return pieces;
}

void ZVRDeeplink::postAccessoriesPromotion(const std::string& query) {
    const auto pieces = queryPieces(query);
    core::UserInfo info;
    if (const auto category = pieces.find("category"); category != pieces.end()) info[categoryNameKey] = category->second;
    core::NotificationCenter::defaultCenter().post(accessoriesPromoNotification, nullptr, std::move(info));
}

void ZVRDeeplink::setRootViewControllerForWindow() {
    auto* visible = deeplink::topOf(AppStoryboard::visibleViewController());
    rootViewController = visible ? visible->shared_from_this() : nullptr;
}

void ZVRDeeplink::requstingPermissionForPushNotification() {
    // Nothing on this desktop delivers pushes: the request is only recorded.
    core::log("ZVRDeeplink: notifications requested (alert, badge, sound); no push service on this platform");
}

void ZVRDeeplink::showContactUs() {
    if (mailUnderway_) {
        core::log(core::LogLevel::warning,
                  "ZVRDeeplink: the support mail of an earlier link is not settled yet; this link opens nothing");
        return;
    }
    // The details card is drawn hidden in the screen on top, as the other senders of the support mail do.
    std::vector<std::uint8_t> jpeg;
    if (rootViewController) {
        if (auto data = SupportMail::attachmentData(rootViewController->view())) {
            jpeg = std::move(data).value();
        } else {
            core::log(core::LogLevel::warning, "ZVRDeeplink: the support mail goes without its details picture: " + data.error());
        }
    }
    auto composer = std::make_shared<media::MailComposer>(SupportMail::content(
        "Feedback for " + AppInfo::stringValueForKey(2), "<p><br></p><p><br></p><p><br></p>", std::move(jpeg)));
    if (!composer->isComponentEnabled()) return;
    contactus = composer;
    // A link only opens the mail for the user to write: the mail program's, or else the offer to
    // save it. Nothing is written unless the user says so.
    // The mark goes on the main queue once the mail is settled (taken by the mail program, its offer
    // answered or closed), whatever another thread still holds of it.
    mailUnderway_ = true;
    SupportMail::openForUser(composer, rootViewController, [this] { mailUnderway_ = false; });
}

void ZVRDeeplink::openRateUsPage() { Rateus::sharedInstance().openRateUsPage(rootViewController.get()); }

}  // namespace pellix
