#pragma once
#include <memory>

#include "platform/ui/Button.hpp"
#include "projects/FeatureType.hpp"
#include "projects/LandingPanels.hpp"
#include "projects/LoopVideoPlayer.hpp"

namespace pellix {

// The landing list's first row: the looping landing video behind the edit-photo button. The
// video is set up once, after the first layout that gives the row a size.
class LoopVideoCellNib : public LandingPanels {
public:
    static std::shared_ptr<LoopVideoCellNib> create(core::Rect2D frame = {});
    explicit LoopVideoCellNib(core::Rect2D frame);

    ui::View& loopVideoContainer() const { return *loopVideoContainer_; }
    ui::Button& editPhotoBtn() const { return *editPhotoBtn_; }
    LoopVideoPlayer& loopVideoPlayer() const { return *loopVideoPlayer_; }
    std::weak_ptr<FeaturesNibDelegate> delegate;
    bool isInitialized() const { return isInitialized_; }

    double aspectRatioOfThisView() const override { return 1.0; }
    void layoutSubviews() override;
    // Hands the edit-photo entry to the delegate.
    void editPhotoPressed();
    // The row is stretched s times vertically: the video widens as much, the button keeps its shape.
    void applyStretch(double s);
    void playLoopVideo() { loopVideoPlayer_->setPlaying(true); }
    // Stops and rewinds.
    void stopLoopVideo() { loopVideoPlayer_->setPlaying(false); }

private:
    void setUpVideo();

    std::shared_ptr<ui::View> loopVideoContainer_;
    std::shared_ptr<ui::Button> editPhotoBtn_;
    std::shared_ptr<LoopVideoPlayer> loopVideoPlayer_;
    bool isInitialized_ = false;
};

}  // namespace pellix
