/*
 * Keeps the last answer of a probe in an atomic flag, so asking for the connection state runs no
 * probe. recheck refreshes the flag and posts a notification on the main queue when it changed;
 * the shared instance repeats this on a named queue. Alerts go to an installed presenter, or to
 * the console without one.
 */
#include "platform/net/ZVRInternetConnection.hpp"

#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/net/Reachability.hpp"

namespace pellix::net {

ZVRInternetConnection& ZVRInternetConnection::sharedInstance() {
    // Lives for the whole process: its repeating check refers to it.
    static ZVRInternetConnection* instance = [] {
        auto* made = new ZVRInternetConnection(&Reachability::hasDefaultRoute);
        made->monitorEvery(2.0);
        return made;
    }();
    return *instance;
}

// probe_ is declared before connected_, so it is ready when connected_ is initialised by calling
// it.
ZVRInternetConnection::ZVRInternetConnection(Probe probe) : probe_(std::move(probe)), connected_(probe_()) {}

void ZVRInternetConnection::recheck() {
    const bool now = probe_();
    if (connected_.exchange(now) == now) return;
    core::DispatchQueue::main().async(
        [] { core::NotificationCenter::defaultCenter().post(kReachabilityChangedNotification); });
}

void ZVRInternetConnection::monitorEvery(double seconds) {
    // The task holds a bare this and schedules itself again without end, so the object must
    // outlive the queue's work.
    core::DispatchQueue::named("pellix.reachability").asyncAfter(seconds, [this, seconds] {
        recheck();
        monitorEvery(seconds);
    });
}

bool ZVRInternetConnection::checkInternetConnectionWithNoInternetAlert(bool showAlert) {
    const bool connected = isInternetConnected();
    if (!connected && showAlert) showAlertMessage(noInternetMessage, 0);
    return connected;
}

void ZVRInternetConnection::showAlertMessage(const std::string& text, int type) {
    AlertPresenter presenter;
    {
        std::lock_guard lock(presenterMutex_);
        // Copied under the lock and called outside it, so a presenter may install another one
        // without deadlock.
        presenter = presenter_;
    }
    if (presenter)
        presenter(text, type);
    else
        core::log("ZVRInternetConnection:: " + text);
}

void ZVRInternetConnection::setAlertPresenter(AlertPresenter presenter) {
    std::lock_guard lock(presenterMutex_);
    presenter_ = std::move(presenter);
}

}  // namespace pellix::net
