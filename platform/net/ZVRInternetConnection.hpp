#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>

namespace pellix::net {

// Posted on the default centre, on the main queue, whenever the connection comes or goes;
// observers then ask `isInternetConnected`.
inline constexpr const char* kReachabilityChangedNotification = "kReachabilityChangedNotification";

// The support framework's reachability service.
class ZVRInternetConnection {
public:
    using Probe = std::function<bool()>;
    // Shows an alert text; the view layer installs one, until then the text goes to the console.
    using AlertPresenter = std::function<void(const std::string& message, int type)>;

    // Watches the kernel's routing tables every two seconds on a queue of its own.
    static ZVRInternetConnection& sharedInstance();
    // A service over another probe, checked only when asked (`recheck`).
    explicit ZVRInternetConnection(Probe probe);
    ZVRInternetConnection(const ZVRInternetConnection&) = delete;
    ZVRInternetConnection& operator=(const ZVRInternetConnection&) = delete;

    bool isInternetConnected() const { return connected_; }
    // Whether connected; when not and asked to, shows the no-internet alert.
    bool checkInternetConnectionWithNoInternetAlert(bool showAlert);
    void showAlertMessage(const std::string& text, int type);
    void initialSettingForNotchDeive(bool hasNotch) { hasNotch_ = hasNotch; }
    bool hasNotch() const { return hasNotch_; }
    void setAlertPresenter(AlertPresenter presenter);

    // Probes now and posts the notification when the answer changed.
    void recheck();

    static constexpr const char* noInternetMessage = "No Internet Connection";

private:
    void monitorEvery(double seconds);

    Probe probe_;
    std::atomic<bool> connected_;
    std::atomic<bool> hasNotch_{false};
    std::mutex presenterMutex_;
    AlertPresenter presenter_;
};

}  // namespace pellix::net
