#pragma once

namespace pellix {

class ZVRBasePlayerView;

// What a video view, or a screen that plays videos, tells its owner; every call is optional.
class ViewControllerProtocol {
public:
    virtual ~ViewControllerProtocol() = default;
    virtual void playerReachEnd() {}
    virtual void appDidBecomeActive() {}
    virtual void appWillResignActive() {}
    virtual void actionForPlayerReachEnd(ZVRBasePlayerView&) {}
    virtual void updateRequiredThingsForPlayerProgressTime(double seconds, ZVRBasePlayerView&) {}
};

}  // namespace pellix
