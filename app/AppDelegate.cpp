/*
 * Drives the application from launch to its first screen and handles what arrives later.
 * applicationDidFinishLaunching takes the window, installs the link handler, runs
 * didFinishLaunchingWithOptions and then loads the root screen; a launch URL is queued behind all
 * that. Links from inside the app and from the command line meet in openURL, while the app-open
 * trigger leads to appDidBecomeActive. The order of the launch steps matters, since the screens
 * rely on services set up before them.
 */
#include "app/AppDelegate.hpp"

#include <map>

#include "app/Notice.hpp"
#include "app/ZVRDeeplink.hpp"
#include "app/ZVRUserDefaults.hpp"
#include "content/AccessoriesDataFetcher.hpp"
#include "foundation/AppStoryboard.hpp"
#include "platform/ads/AdProvider.hpp"
#include "platform/cloud/CrashReporter.hpp"
#include "platform/cloud/RealtimeDatabase.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/media/TrackingAuthorization.hpp"
#include "platform/media/URLOpener.hpp"
#include "platform/net/ImageDownloader.hpp"
#include "platform/net/ZVRInternetConnection.hpp"
#include "platform/support/CDDebugLog.hpp"
#include "platform/ui/Window.hpp"
#include "services/AnalyticConfig.hpp"
#include "services/AppOpenAdManager.hpp"
#include "services/AppOpenAdTrigger.hpp"
#include "services/EventTracker.hpp"
#include "services/RemoteConfigManager.hpp"
#include "services/SearchAdsEvents.hpp"

namespace pellix {

namespace app_delegate {
const std::map<std::string, std::string>& launchSources() {
    static const std::map<std::string, std::string> sources{
        {launchOptionsURLKey, "Protocol Handler"},
        {"UIApplicationLaunchOptionsSourceApplicationKey", "Another App"},
        {"UIApplicationLaunchOptionsLocalNotificationKey", "Local Notification"},
        {"UIApplicationLaunchOptionsRemoteNotificationKey", "Push Notification"},
        {"UIApplicationLaunchOptionsAnnotationKey", "Annotation Key"},
        {"UIApplicationLaunchOptionsLocationKey", "Location Event"},
        {"UIApplicationLaunchOptionsNewsstandDownloadsKey", "Newsstand"},
    };
    return sources;
}

#ifdef NDEBUG
constexpr bool crashReporterDebug = false;
#else
constexpr bool crashReporterDebug = true;
#endif
}  // namespace app_delegate

AppDelegate::AppDelegate(LaunchOptions options) : options_(std::move(options)) {}

// Defined here, where AccessoriesDataFetcher and AppOpenAdTrigger are complete types: the header
// only declares them, and a unique_ptr needs the full type to delete its object.
AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching(ui::Application& application) {
    window_ = application.keyWindow();
    // The app's own links, wherever they are opened from (an ad, a promotion), come to it.
    media::URLOpener::shared().setHandler(ZVRDeeplink::scheme, [](const std::string& url) {
        // The delegate is looked up when a link is opened instead of being captured, so the
        // handler, which outlives this call, holds no pointer to it. Without a delegate of this
        // type the link counts as not taken.
        const auto delegate = std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate());
        return delegate && delegate->openURL(url);
    });
    didFinishLaunchingWithOptions(options_);
    // The first screens load once the launch sequence has set up what they use.
    if (window_) window_->setRootViewController(AppStoryboard::load().initialViewController());
    // Opening waits for a later turn of the main queue, when the root screen set above is in
    // place. The URL is copied into the closure under its own name because a structured binding
    // cannot be captured plainly before C++20.
    for (const auto& [key, value] : options_)
        if (key == launchOptionsURLKey) core::DispatchQueue::main().async([this, url = value] { openURL(url); });
}

bool AppDelegate::didFinishLaunchingWithOptions(const LaunchOptions& options) {
    cloud::CrashReporter::start({core::UserDefaults::standard().stringForKey("CrashReporterConnection").value_or(""),
                                 app_delegate::crashReporterDebug});
    support::CDDebugLog::setDebugModeOn(false);
    AnalyticConfig::configFirebase();
    cloud::Database::database().setPersistenceEnabled(true);
    tagLaunchSource(options);
    // Either condition is enough: a TestFlight build or a simulator run puts the remote
    // configuration into developer mode.
    RemoteConfigManager::sharedInstance().enableWithDevMode(AnalyticConfig::isTestFlightMode() ||
                                                            AnalyticConfig::isSimulatorMode());
    // The ad layer starts with its provider, which reads the house ads once.
    ads::AdProvider::shared();
    net::ImageDownloader::shared().setDownloadTimeout(1200);
    // What the reachability service tells (no connection, an item that could not be downloaded)
    // shows as an alert over the screen in front.
    net::ZVRInternetConnection::sharedInstance().setAlertPresenter([](const std::string& text, int) {
        // With no visible screen there is nothing to present over, and the message is dropped. The
        // service's number is not used.
        if (auto* screen = AppStoryboard::visibleViewController()) presentNotice(*screen, "", text);
    });
    // The fetcher is a member, not a local, so it still exists after this function returns and the
    // fetch can go on.
    accessories_ = std::make_unique<AccessoriesDataFetcher>();
    accessories_->fetchAccessoriesPack(nullptr);
    // There is no audio session to set on this desktop.
    appOpening_ = std::make_unique<AppOpenAdTrigger>([this] { appDidBecomeActive(); });
    return true;
}

// Only the first option decides the source. A URL launch gives "Protocol Handler", a key missing
// from the table is tagged as it stands, and no options at all give "direct open".
void AppDelegate::tagLaunchSource(const LaunchOptions& options) {
    std::string source = "direct open";
    if (!options.empty()) {
        const auto& key = options.front().first;
        const auto known = app_delegate::launchSources().find(key);
        source = known == app_delegate::launchSources().end() ? key : known->second;
    }
    // The old count has to be read before the increment. On the first launch it is 0, which is
    // what lets the search ad attributes be tracked below; on later launches it is above 0 and
    // that step is skipped.
    const long long launched = ZVRUserDefaults::integerForKey(launchCountKey);
    const long long launch = core::UserDefaults::standard().incrementInteger(launchCountKey);
    EventTracker::tagEvent("App launched", {{"launch no", std::to_string(launch)}, {"source", source}});
    if (launched == 0) SearchAdsEvents::sharedInstance().trackSearchAdAttributes();
}

void AppDelegate::appDidBecomeActive() {
    // The status is ignored: the ad is tried whatever the user answered, but not before the
    // answer. The hop to the main queue is there because presenting an ad is user interface work.
    media::TrackingAuthorization::requestTrackingAuthorization([](media::TrackingAuthorizationStatus) {
        core::DispatchQueue::main().async([] { AppOpenAdManager::shared().tryToPresentAd(); });
    });
}

bool AppDelegate::openURL(const std::string& url) {
    const bool taken = ZVRDeeplink::sharedZVRDeeplink().requestToOpenURL(url);
    if (!taken) core::log(core::LogLevel::warning, "pellix: the link was not opened: " + url);
    return taken;
}

}  // namespace pellix
