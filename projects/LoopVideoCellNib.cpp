/*
 * Shows the looping clip behind the edit-photo button. The constructor builds the views, the first
 * layout with a size prepares the player, and later layouts only place the button. A tap reaches
 * the delegate as an edit-photo feature.
 */
#include "projects/LoopVideoCellNib.hpp"

#include "platform/core/Bundle.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "projects/AsynchImage.hpp"

namespace pellix {

namespace {
constexpr double editPhotoButtonSide = 64;
constexpr double editPhotoButtonBottomGap = 24;
}  // namespace

std::shared_ptr<LoopVideoCellNib> LoopVideoCellNib::create(core::Rect2D frame) {
    return std::make_shared<LoopVideoCellNib>(frame);
}

LoopVideoCellNib::LoopVideoCellNib(core::Rect2D frame)
    : LandingPanels(frame),
      loopVideoContainer_(std::make_shared<ui::View>(bounds())),
      editPhotoBtn_(std::make_shared<ui::Button>()),
      loopVideoPlayer_(std::make_shared<LoopVideoPlayer>(bounds())) {
    const unsigned fill = ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight;
    loopVideoContainer_->setAutoresizingMask(fill);
    loopVideoContainer_->setClipsToBounds(true);
    loopVideoPlayer_->setAutoresizingMask(fill);
    loopVideoContainer_->addSubview(loopVideoPlayer_);
    addSubview(loopVideoContainer_);
    editPhotoBtn_->setImage(LocalImageLoader::shared().getThumimageFromLocalPath("editphotobtn"), ui::controlStateNormal);
    editPhotoBtn_->addTarget(this, ui::controlTouchUpInside, [this](ui::Control&, const ui::TouchEvent*) { editPhotoPressed(); });
    addSubview(editPhotoBtn_);
}

void LoopVideoCellNib::layoutSubviews() {
    const core::Rect2D area = bounds();
    // Bounds and centre are set instead of the frame because applyStretch may have left a
    // transform on the button. In a row 375 high the centre lies at 375 - 24 - 32 = 319.
    editPhotoBtn_->setBounds({{0, 0}, {editPhotoButtonSide, editPhotoButtonSide}});
    editPhotoBtn_->setCenter({area.midX(), area.maxY() - editPhotoButtonBottomGap - editPhotoButtonSide / 2});
    if (!isInitialized_ && area.size.width > 0 && area.size.height > 0) setUpVideo();
}

void LoopVideoCellNib::setUpVideo() {
    // Set before the work starts, so another layout cannot begin a second setup.
    isInitialized_ = true;
    LoopVideoPlayer& player = *loopVideoPlayer_;
    player.removePlayer();
    player.imgThumb = LocalImageLoader::shared().getThumimageFromLocalPath("landingLoopVideo.jpg");
    if (const auto clip = core::Bundle::path("landingLoopVideo.mp4")) player.urlVideo = *clip;
    // The view's own shape stands in for the clip's, so playerFrame has nothing to crop while the
    // bounds stay the same.
    player.videoSize = player.bounds().size;
    // The first frame of the home screen does not wait for the player.
    const std::weak_ptr<ui::View> weak = loopVideoPlayer_;
    // The weak pointer lets the row go away before the block runs. Setup comes before playing, as
    // setPlaying does nothing without a player view.
    core::DispatchQueue::main().async([weak] {
        if (auto video = std::static_pointer_cast<LoopVideoPlayer>(weak.lock())) {
            video->setupPlayer();
            video->setPlaying(true);
        }
    });
    editPhotoBtn_->setExclusiveTouch(true);
}

void LoopVideoCellNib::editPhotoPressed() {
    auto target = delegate.lock();
    if (!target) return;
    target->featureSelected(FeatureModel::make(FeatureType::editPhoto, "editphotobtn"));
}

void LoopVideoCellNib::applyStretch(double s) {
    // These scales combine with the row's vertical stretch. At s = 1.25 the video grows by 1.25
    // both ways, while the button's 0.8 cancels the stretch. s must not be zero.
    loopVideoContainer_->setTransform(core::Affine::scale(s, 1));
    editPhotoBtn_->setTransform(core::Affine::scale(1, 1 / s));
}

}  // namespace pellix
