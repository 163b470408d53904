#pragma once
#include <memory>

#include "foundation/ViewControllerProtocol.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix {

// The screen the home screen lays over itself at start, as the home screen drives it: the screen
// tells its owner `playerReachEnd` once, when its main clip has ended (or can be taken as ended),
// and the owner removes it when the launch is over.
class AnimatedLaunchScreen : public ui::ViewController {
public:
    // The storyboard, and the screen's identifier in it, that the home screen makes it from.
    static constexpr const char* storyboardName = "VideoLaunchScreenVC";
    // YES while the launch screen is on screen.
    static constexpr const char* statusBarKey = "ShouldHideStatusBar";

    std::weak_ptr<ViewControllerProtocol> viewCtrlDelegate;
    // Stops and tears down what the screen plays.
    virtual void removePlayers() = 0;
};

}  // namespace pellix
