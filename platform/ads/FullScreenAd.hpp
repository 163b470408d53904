#pragma once
#include <memory>
#include <string>

namespace pellix::ui {
class ViewController;
}

namespace pellix::ads {

class FullScreenAd;

// Hears what becomes of a full-screen ad once it is asked to present; on the main thread.
class FullScreenContentDelegate {
public:
    virtual ~FullScreenContentDelegate() = default;
    virtual void adWillPresentFullScreenContent(FullScreenAd& ad) {}
    virtual void adDidFailToPresentFullScreenContent(FullScreenAd& ad, const std::string& error) {}
    virtual void adDidDismissFullScreenContent(FullScreenAd& ad) {}
};

// A loaded interstitial or app-open ad. It presents once: a second presentation is reported to
// the delegate as a failure. Main thread only.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual const std::string& adUnitID() const = 0;
    // Covers the window of the controller's screen until the user closes the ad; a screen that
    // cannot present (not in a window, already presenting, its window showing another full-screen
    // ad) is reported as a failure.
    virtual void presentFromRootViewController(ui::ViewController& controller) = 0;

    void setFullScreenContentDelegate(std::weak_ptr<FullScreenContentDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

protected:
    std::shared_ptr<FullScreenContentDelegate> fullScreenContentDelegate() const { return delegate_.lock(); }

private:
    std::weak_ptr<FullScreenContentDelegate> delegate_;
};

}  // namespace pellix::ads
