#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.hpp"

namespace pellix {

namespace media {
class MailComposer;
}

// The parts of a URL the link handler reads: scheme, host and query text, split as written. Text
// that is not UTF-8 or holds control characters is no URL.
struct DeeplinkURL {
    std::string scheme, host, query;
    static std::optional<DeeplinkURL> parse(const std::string& url);
};

// Answers URLs of the application's own scheme "pellix" by their host: "newcontent" opens the
// accessory artwork browser on the query's category, "rate" the store's review page, "contactus"
// the support mail and "notification" the request for notifications. A link only ever opens
// something for the user to act on; it changes and deletes nothing by itself. Main thread only.
class ZVRDeeplink {
public:
    static constexpr const char* scheme = "pellix";
    static constexpr const char* accessoriesPromoNotification = "ACCESSORIES_PROMO_CLICKED_NOTIFICATION";
    static constexpr const char* categoryNameKey = "CATEGORY_NAME";

    static ZVRDeeplink& sharedZVRDeeplink();

    // True when the URL was taken: the scheme is "pellix" and the host one of the four.
    bool requestToOpenURL(const std::string& url);
    // Whether a request would take the URL; reads nothing but the URL, so any thread may ask.
    static bool takes(const std::string& url);

    // The screen on top when the last request came.
    std::shared_ptr<ui::ViewController> rootViewController;

    // The query's pieces by hand: name=value split on "&" and the first "=", "+" as a blank,
    // then percent-decoded; a later piece wins; a value that does not decode (to UTF-8 text)
    // removes its name.
    static std::map<std::string, std::string> queryPieces(const std::string& query);

    void requstingPermissionForPushNotification();
    void showContactUs();
    void openRateUsPage();

private:
    using Action = void (*)(ZVRDeeplink&, const DeeplinkURL&);
    // What the URL's host asks for; none for a URL the handler does not take.
    static const Action* actionFor(const std::string& url);
    void setRootViewControllerForWindow();
    // A newer link replaces what an earlier one opened: the alerts still standing over the screen
    // the earlier link came to are closed, so that links coming faster than anyone answers them
    // never pile alerts up.
    void closeEarlierLinksAlerts();
    void postAccessoriesPromotion(const std::string& query);

    std::shared_ptr<media::MailComposer> contactus;
    // The screen on top when the last link was opened.
    std::weak_ptr<ui::ViewController> linkScreen_;
    // Set while the last support mail is not settled: one at a time, so that links coming faster
    // than the mail program opens never queue up messages, each with its picture.
    bool mailUnderway_ = false;
};

}  // namespace pellix
