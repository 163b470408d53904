#pragma once
#include <filesystem>
#include <memory>

#include "app/ZVRBasePlayerView.hpp"
#include "platform/image/Image.hpp"
#include "platform/ui/ImageView.hpp"
#include "projects/AnimatedLaunchScreen.hpp"

namespace pellix::ui {
class Timer;
}

namespace pellix {

// The launch screen's clips and the still of the main clip's first frame.
struct LaunchClips {
    std::filesystem::path main;
    std::filesystem::path loop;
    img::ImagePtr firstFrame;  // none: the screen is black until the main clip shows
    // The bundle's, the pad clips on a pad.
    static LaunchClips bundled();
};

// The launch video: the main clip once, under a still of its first frame until it plays, the
// loop prepared 1.5 s into it, then a fade into the loop, which repeats until the owner removes
// the screen. The owner hears of the main clip's end once. A main clip that cannot be opened
// counts as ended at once, and one that has not ended a few seconds after its length counts as
// ended then, so the owner always goes on. Main thread only.
class VideoLaunchScreenVC : public AnimatedLaunchScreen, public ViewControllerProtocol {
public:
    static constexpr double loopPreparationTime = 1.5;
    static constexpr double stillFadeSeconds = 0.1;
    static constexpr double mainFadeSeconds = 0.5;
    // How long after its length a playing main clip is taken as ended.
    static constexpr double endSafetyMargin = 3;

    explicit VideoLaunchScreenVC(LaunchClips clips = LaunchClips::bundled());

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void initVideoPlayers();
    void initLoopPlayer();
    void removePlayers() override;

    void updateRequiredThingsForPlayerProgressTime(double seconds, ZVRBasePlayerView& player) override;
    void actionForPlayerReachEnd(ZVRBasePlayerView& player) override;
    void appWillResignActive() override;
    void appDidBecomeActive() override;

    std::weak_ptr<ZVRBasePlayerView> videoPlayerMain;
    std::weak_ptr<ZVRBasePlayerView> videoPlayerLoop;
    std::weak_ptr<ui::ImageView> imgVideoFirstFrame;
    bool boolPlayerIsReady = false;
    bool boolLoopPlayerInitiated = false;

private:
    // The main clip's end, real or assumed: the loop takes over and the owner is told, once.
    void mainClipEnded();
    std::shared_ptr<VideoLaunchScreenVC> self();

    LaunchClips clips_;
    bool mainEnded_ = false;
    bool stillFading_ = false;
    std::shared_ptr<ui::Timer> endSafety_;
};

}  // namespace pellix
