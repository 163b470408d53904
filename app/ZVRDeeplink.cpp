#include "app/ZVRDeeplink.hpp"

#include <algorithm>

#include "app/AppStoreReview.hpp"
#include "foundation/AppInfo.hpp"
#include "foundation/AppStoryboard.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/media/MailComposer.hpp"
#include "platform/net/PercentEncoding.hpp"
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

bool ZVRDeeplink::requestToOpenURL(const std::string& url) {
    setRootViewControllerForWindow();
    const auto parts = DeeplinkURL::parse(url);
    if (!parts || parts->scheme != scheme) return false;
    if (parts->host == "newcontent") {
        postAccessoriesPromotion(parts->query);
    } else if (parts->host == "rate") {
        openRateUsPage();
    } else if (parts->host == "contactus") {
        showContactUs();
    } else if (parts->host == "notification") {
        requstingPermissionForPushNotification();
    } else {
        return false;
    }
    return true;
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
        if (auto decoded = net::percentDecoded(value)) {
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
    media::ContactUsContent content;
    if (auto address = core::UserDefaults::standard().stringForKey("SupportEmail"); address && !address->empty())
        content.recipients.push_back(*address);
    content.subject = "Feedback for " + AppInfo::stringValueForKey(2);
    content.htmlBody = "<p><br></p><p><br></p><p><br></p>";
    auto composer = std::make_shared<media::MailComposer>(std::move(content));
    if (!composer->isComponentEnabled()) return;
    contactus = composer;
    composer->presentOn();
}

void ZVRDeeplink::openRateUsPage() { Rateus::sharedInstance().openRateUsPage(); }

}  // namespace pellix
