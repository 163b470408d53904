/*
 * Shows one picture at a time over a blurred background, animating it from a given rectangle to
 * the middle of the view and back. The view is built hidden and reused: each presentation replaces
 * the picture, the description, the rectangle to return to and the completion. The close button,
 * the swipe and the tap all end in the same closing method, which hides the view once its
 * animation is over and then calls the completion. The first layout must come before the first
 * presentation moves the picture, because it records the centre the picture comes to rest at.
 */
#include "projects/InspirationPreviewer.hpp"

#include <algorithm>

#include "foundation/SpaceChecker.hpp"
#include "platform/ui/SwipeGestureRecognizer.hpp"
#include "platform/ui/TapGestureRecognizer.hpp"

namespace pellix {

namespace inspiration_previewer {
constexpr double topBarHeight = 64, bottomBarHeight = 120;
}

InspirationPreviewer::InspirationPreviewer(core::Rect2D frame)
    : ui::View(frame),
      lblTitle(std::make_shared<ui::Label>()),
      imgVIew(std::make_shared<ui::ImageView>()),
      lblDescrioption(std::make_shared<ui::Label>()),
      viewBottomBar(std::make_shared<ui::View>()),
      viewBlurBackground(std::make_shared<ui::VisualEffectView>(ui::BlurStyle::dark)),
      viewSecondaryTopBar(std::make_shared<ui::View>()),
      btnCross(std::make_shared<ui::Button>(ui::ButtonType::system)) {
    namespace ip = inspiration_previewer;
    const core::Rect2D b = bounds();
    viewBlurBackground->setFrame(b);
    viewBlurBackground->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    viewSecondaryTopBar->setFrame({{0, 0}, {b.width(), ip::topBarHeight}});
    btnCross->setTitle("Close", ui::controlStateNormal);
    btnCross->setTitleColor(ui::Color::white(), ui::controlStateNormal);
    btnCross->setFrame({{b.width() - 80, 20}, {70, 44}});
    btnCross->addTarget(this, ui::controlTouchUpInside, [this](ui::Control&, const ui::TouchEvent*) { btnClossPressed(); });
    viewSecondaryTopBar->addSubview(btnCross);
    imgVIew->setContentMode(ui::ContentMode::scaleAspectFill);
    imgVIew->setClipsToBounds(true);
    imgVIew->setFrame({{0, 0}, {b.width() / 2, b.width() / 2}});
    // This centre, not the half-width size, is what later presentations use: the first layout
    // stores it as the resting centre.
    imgVIew->setCenter({b.midX(), b.midY()});
    viewBottomBar->setFrame({{0, b.height() - ip::bottomBarHeight}, {b.width(), ip::bottomBarHeight}});
    lblTitle->setFrame({{16, 12}, {b.width() - 32, 26}});
    lblTitle->setFont(ui::Font::boldSystemFont(18));
    lblTitle->setTextColor(ui::Color::white());
    lblDescrioption->setFrame({{16, 42}, {b.width() - 32, 66}});
    lblDescrioption->setNumberOfLines(0);
    lblDescrioption->setTextColor(ui::Color::white());
    viewBottomBar->addSubview(lblTitle);
    viewBottomBar->addSubview(lblDescrioption);
    // Added from back to front, so the blur lies under the picture and both bars lie over it.
    for (const auto& part : {std::static_pointer_cast<ui::View>(viewBlurBackground), std::static_pointer_cast<ui::View>(imgVIew),
                             viewBottomBar, viewSecondaryTopBar})
        addSubview(part);
    setHidden(true);
}

void InspirationPreviewer::layoutSubviews() {
    // Taken once only: later layouts may find the picture at its starting rectangle or on its way.
    if (!restingCentre_) restingCentre_ = imgVIew->center();
    if (SpaceChecker::hasNotch() && !notchAdjusted_) {
        // The changes below are added to the current frames, so without this flag each layout
        // would add them again.
        notchAdjusted_ = true;
        core::Rect2D bar = viewSecondaryTopBar->frame();
        bar.size.height += 44;
        viewSecondaryTopBar->setFrame(bar);
        core::Rect2D cross = btnCross->frame();
        cross.origin.y -= 34;
        btnCross->setFrame(cross);
    }
}

core::Size2D InspirationPreviewer::fittedSize(core::Size2D picture) const {
    const double longer = std::max(picture.width, picture.height);
    // No picture gives a size of zero, which is returned as it is instead of being divided by.
    if (!(longer > 0)) return picture;
    // On a phone 375 points wide the target is 355, so a 1000 by 500 picture becomes 355 by 177.5.
    // Smaller pictures are scaled up in the same way.
    const double target = bounds().width() - (SpaceChecker::isIPad() ? 60 : 20);
    return {picture.width * target / longer, picture.height * target / longer};
}

void InspirationPreviewer::addGesturesOnce() {
    // The view is presented many times; a second pair of recognizers would close it twice for one
    // gesture.
    if (gesturesAdded_) return;
    gesturesAdded_ = true;
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
    swipe->direction = ui::swipeDirectionDown;
    swipe->addTarget(this, [this](ui::GestureRecognizer& r) {
        if (r.state() == ui::GestureState::ended) btnClossPressed();
    });
    addGestureRecognizer(swipe);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, [this](ui::GestureRecognizer& r) {
        // A tap on the picture itself keeps the viewer open.
        if (r.state() == ui::GestureState::ended && !imgVIew->frame().contains(r.locationIn(this))) btnClossPressed();
    });
    addGestureRecognizer(tap);
}

void InspirationPreviewer::presentInspirationViewerWithImage(img::ImagePtr image, const std::string& description,
                                                             core::Rect2D initialImageRect,
                                                             std::function<void()> hiddenCompletion) {
    // Must precede the change of the picture's frame below, or a first layout after it would store
    // the starting rectangle's centre as the resting one.
    layoutIfNeeded();
    addGesturesOnce();
    cameFrom_ = initialImageRect;
    // Read before the image is moved from on the next line.
    const core::Size2D pictureSize = image ? image->size() : core::Size2D{};
    imgVIew->setImage(std::move(image));
    lblDescrioption->setText(description);
    imgVIew->setFrame(initialImageRect);
    imgVIew->layer().setCornerRadius(0);
    viewBlurBackground->setAlpha(0);
    hideCompletion = std::move(hiddenCompletion);
    setHidden(false);
    const double height = superview() ? superview()->bounds().height() : bounds().height();
    // The bar starts just below the bottom edge, and the animation lifts it by its own height.
    viewBottomBar->setFrame({{0, height}, viewBottomBar->bounds().size});
    const core::Size2D fitted = fittedSize(pictureSize);
    const core::Point2D centre = restingCentre_.value_or(core::Point2D{bounds().midX(), bounds().midY()});
    // The block captures locals by reference, so it has to run before this method returns; only
    // the completion in the closing method may run later.
    ui::View::animateWithSpring(springDuration, 0, 1.0, 0, ui::animationCurveEaseOut, [&] {
        viewBlurBackground->setAlpha(1);
        imgVIew->setBounds({{0, 0}, fitted});
        imgVIew->setCenter(centre);
        viewBottomBar->setFrame({{0, height - viewBottomBar->bounds().height()}, viewBottomBar->bounds().size});
    });
}

void InspirationPreviewer::btnClossPressed() {
    const double height = superview() ? superview()->bounds().height() : bounds().height();
    // The completion can outlive the view, so it holds a weak reference and does nothing once the
    // view is gone.
    std::weak_ptr<ui::View> weak = weak_from_this();
    ui::View::animateWithSpring(
        springDuration, 0, 1.0, 0, ui::animationCurveEaseOut,
        [&] {
            viewBlurBackground->setAlpha(0);
            imgVIew->setFrame(cameFrom_);
            imgVIew->layer().setCornerRadius(5);
            viewBottomBar->setFrame({{0, height}, viewBottomBar->bounds().size});
        },
        [weak](bool) {
            auto self = std::static_pointer_cast<InspirationPreviewer>(weak.lock());
            if (!self) return;
            self->setHidden(true);
            if (self->hideCompletion) self->hideCompletion();
        });
}

}  // namespace pellix
