#pragma once
#include <memory>

namespace pellix::ads {

// How a native request asks the ad's videos to play.
struct VideoOptions {
    bool startMuted = false;
};

class VideoController;

// Hears what becomes of a native ad's video; on the main thread.
class VideoControllerDelegate {
public:
    virtual ~VideoControllerDelegate() = default;
    virtual void videoControllerDidEndVideoPlayback(VideoController& controller) {}
};

// The playback of a native ad's video, which the provider that serves the video drives.
class VideoController {
public:
    std::weak_ptr<VideoControllerDelegate> delegate;

    // The video reached its end.
    void playbackDidEnd() {
        if (const auto heard = delegate.lock()) heard->videoControllerDidEndVideoPlayback(*this);
    }
};

}  // namespace pellix::ads
