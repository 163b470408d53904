#pragma once
#include <functional>

namespace pellix::media {

// Raw values as the photo frameworks number them.
enum class AuthorizationStatus : int { notDetermined = 0, restricted = 1, denied = 2, authorized = 3, limited = 4 };
enum class MediaService { photoLibrary, camera };

// Whether the app may read the photo library and use the camera. On the desktop nobody is asked
// by default: both are authorised unless the settings say otherwise ("PhotoLibraryAuthorization"
// and "CameraAuthorization" in the standard settings, the raw values above).
class MediaAuthorization {
public:
    using Prompt = std::function<AuthorizationStatus(MediaService)>;

    static AuthorizationStatus status(MediaService service);
    static void setStatus(MediaService service, AuthorizationStatus status);

    // Asks when the status is not determined (the prompt's answer becomes the status), else
    // answers the status as it stands. The answer comes on a background queue.
    static void requestAccess(MediaService service, std::function<void(AuthorizationStatus)> completion);
    // Who answers the question; the default grants access. Null restores the default.
    static void setPrompt(Prompt prompt);
};

}  // namespace pellix::media
