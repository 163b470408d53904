#pragma once
#include <functional>

namespace pellix::media {

enum class TrackingAuthorizationStatus : int { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

// Whether the user lets the application track them across others' apps. There is no such
// question on this platform: the answer is a configured status (denied unless set).
class TrackingAuthorization {
public:
    static TrackingAuthorizationStatus status();
    static void setStatus(TrackingAuthorizationStatus status);
    // Answers the configured status on a background queue, as the platform's request does.
    static void requestTrackingAuthorization(std::function<void(TrackingAuthorizationStatus)> completion);
};

}  // namespace pellix::media
