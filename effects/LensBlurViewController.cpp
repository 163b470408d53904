/*
 * Turns gestures and slider values into the geometry of a focus circle and passes that on to the
 * blur pass. Attaching sets up the host, then the circle and gestures, then the pass, since each
 * step reads what the one before it stored. Afterwards a pan, pinch, slider move or reset changes
 * the circle or a pass setting, and then updateFilterOnPoint is called with the circle's centre.
 * Radii are derived from the circle view's frame when needed, so that frame is the state to keep
 * right. Host, parent view and pass are held weakly and locked at each use, and a step whose
 * object is gone is skipped.
 */
#include "effects/LensBlurViewController.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>

#include "effects/ZVRFxlaneView.hpp"
#include "foundation/ZVRColor.hpp"
#include "platform/core/Console.hpp"
#include "services/EventTracker.hpp"

namespace pellix {
namespace {

// Difference in diameter between the outer circle and its sharp centre, so 40 leaves a transition
// of 20 on each side. It is also the gap at slider value 0.
constexpr double kCircleGap = 40;

bool isFinite(core::Point2D p) { return std::isfinite(p.x) && std::isfinite(p.y); }

std::string describe(core::Size2D size) {
    char text[96];
    std::snprintf(text, sizeof text, "{%g, %g}", size.width, size.height);
    return text;
}

}  // namespace

// The gestures are null if configCircleView never ran, hence the check on each.
LensBlurViewController::~LensBlurViewController() {
    // The gestures and the circle go with the controller rather than linger on the parent view.
    if (auto parent = parentContainerView.lock())
        for (const auto& g : gestures())
            if (g) parent->removeGestureRecognizer(g.get());
    if (circleView) circleView->removeFromSuperview();
    core::log("dealloc LensBlurViewController");
}

void LensBlurViewController::addLensBlurControllerInView(const std::shared_ptr<LensBlurHostProtocol>& newHost,
                                                         const std::shared_ptr<Lensblur_Metal>& lensblur) {
    host = newHost;
    if (!newHost) return;
    // Must be stored before configCircleView, which locks it to add the circle and the gestures.
    parentContainerView = newHost->parentView();
    const auto circleHost = newHost->circleHostView();
    configCircleView(circleHost ? circleHost->frame().size : core::Size2D{});
    blur = lensblur;
    if (!lensblur) return;
    // The radii come from the circle's frame, so the circle has to exist by now; without one both
    // would be 0. The cast below yields null when the display view is absent or of another type.
    lensblur->setCircleRedius(getCircleRadius(), getExcludeBlurSize());
    lensblur->configFilters(std::dynamic_pointer_cast<ZVRFxlaneView>(newHost->fxlaneView()));
}

double LensBlurViewController::getDiagonalLenghOfRect(core::Size2D size) {
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    return std::sqrt(w * w + h * h);
}

// For a 300 × 400 host the diagonal is 500: the widest extra gap is 75, the side 200 and the
// default frame starts at (50, 100).
void LensBlurViewController::configCircleView(core::Size2D size) {
    const double diagonal = getDiagonalLenghOfRect(size);
    transitionSliderMaxValue = 0.15 * diagonal;
    fxlaneDiagonalLength = diagonal;
    auto owner = host.lock();
    const auto circleHost = owner ? owner->circleHostView() : nullptr;
    const core::Size2D hostSize = circleHost ? circleHost->frame().size : size;
    const double side = 0.4 * diagonal;
    circleDefaultFrame = {{hostSize.width / 2 - side / 2, hostSize.height / 2 - side / 2}, {side, side}};

    circleView = JQCircleView::initWithOuterCircleInFrame(circleDefaultFrame, kCircleGap);
    circleView->setBackgroundColor(ui::Color::clear());
    circleView->color = ZVRColor::colorWithHexaValue("FFFFFF", 0.6);
    circleView->setHidden(true);
    auto parent = parentContainerView.lock();
    if (parent) parent->addSubview(circleView);
    // Replaces the position from the default frame, because the host gives its centre in the
    // parent view's coordinates.
    if (owner) circleView->setCenter(owner->circleCenter());

    tapGesture = std::make_shared<ui::TapGestureRecognizer>();
    panGesture = std::make_shared<ui::PanGestureRecognizer>();
    panGesture->minimumNumberOfTouches = 1;
    pinchGesture = std::make_shared<ui::PinchGestureRecognizer>();
    // The controller owns the gestures and they own these actions, so a strong pointer here would
    // form a cycle and the destructor would never run. The controller must already be held by a
    // shared_ptr, or this pointer is empty and every action does nothing.
    std::weak_ptr<LensBlurViewController> self = weak_from_this();
    const auto action = [self](void (LensBlurViewController::*handler)(ui::GestureRecognizer&)) {
        return [self, handler](ui::GestureRecognizer& g) {
            if (auto controller = self.lock()) ((*controller).*handler)(g);
        };
    };
    tapGesture->addTarget(this, action(&LensBlurViewController::tapHandler));
    panGesture->addTarget(this, action(&LensBlurViewController::panHandler));
    pinchGesture->addTarget(this, action(&LensBlurViewController::pinchHandler));
    for (const auto& g : gestures()) {
        g->delegate = self;
        if (parent) parent->addGestureRecognizer(g);
    }
}

double LensBlurViewController::getCircleRadius() const {
    auto owner = host.lock();
    const auto circleHost = owner ? owner->circleHostView() : nullptr;
    const double width = circleHost ? circleHost->frame().width() : 0;
    if (!circleView || !(width > 0)) return 0;
    return circleView->frame().width() / 2 / width;
}

// Takes the gap off the diameter before halving: a side of 200 with gap 40 on a host 300 wide
// gives 80 / 300, about 0.27, against an outer radius of about 0.33.
double LensBlurViewController::getExcludeBlurSize() const {
    auto owner = host.lock();
    const auto circleHost = owner ? owner->circleHostView() : nullptr;
    const double width = circleHost ? circleHost->frame().width() : 0;
    if (!circleView || !(width > 0)) return 0;
    return (circleView->frame().width() - circleView->circleGap) / 2 / width;
}

core::Point2D LensBlurViewController::convertCenter() const {
    auto owner = host.lock();
    if (!owner || !circleView) return {0.5, 0.5};
    return owner->convertCenterToGPUCoordinate(circleView->center());
}

void LensBlurViewController::refilter() {
    auto pass = blur.lock();
    if (!pass) return;
    pass->setCircleRedius(getCircleRadius(), getExcludeBlurSize());
    pass->updateFilterOnPoint(true, convertCenter());
}

void LensBlurViewController::tapHandler(ui::GestureRecognizer&) {
    if (circleView) circleView->setIsSelected(!circleView->isSelected());
}

// The translation is added to the centre saved at the start, not to the current one, so repeated
// events do not add up.
void LensBlurViewController::panHandler(ui::GestureRecognizer& gesture) {
    auto parent = parentContainerView.lock();
    if (!parent || !circleView) return;
    if (gesture.state() == ui::GestureState::began) {
        firstX = circleView->center().x;
        firstY = circleView->center().y;
    }
    const core::Point2D t = static_cast<ui::PanGestureRecognizer&>(gesture).translationIn(parent.get());
    // std::clamp lets NaN through, so a bad translation has to stop here.
    if (!isFinite(t)) return;
    const core::Rect2D bounds = parent->bounds();
    // Only the centre is kept inside the parent; the circle itself may reach past the edges.
    circleView->setCenter({std::clamp(firstX + t.x, 0.0, bounds.width()), std::clamp(firstY + t.y, 0.0, bounds.height())});
    refilter();
    // Shared by all controllers: the exchange lets just the first pan in the process send the
    // event.
    static std::atomic<bool> tagged{false};
    if (!tagged.exchange(true))
        EventTracker::tagEvent("Feature used", {{"feature name", "edit-blur circle moved"}, {"screen name", "edit"}});
}

void LensBlurViewController::pinchHandler(ui::GestureRecognizer& gesture) {
    auto parent = parentContainerView.lock();
    if (!parent || !circleView) return;
    // The scale applies to this frame throughout the pinch; using the current frame would compound
    // it.
    if (gesture.state() == ui::GestureState::began) pinchStartFrame_ = circleView->frame();
    const double scale = static_cast<ui::PinchGestureRecognizer&>(gesture).scale();
    if (!std::isfinite(scale)) return;
    const core::Rect2D& start = pinchStartFrame_;
    const core::Rect2D bounds = parent->bounds();
    const double gap = circleView->circleGap;
    double side = std::min(scale * start.width(), 3 * std::max(bounds.width(), bounds.height()));
    // Limits the sharp diameter, side minus gap, to 0.75 of the diagonal however wide the ring is.
    side = std::min(side, 0.75 * fxlaneDiagonalLength + gap);
    // Falls back to a sharp diameter of 20, for example a side of 60 with gap 40.
    if (circleView->isCenterAndMidCircleWidthSameForOuterRectSize({side, side})) side = gap + 20;
    circleView->setFrame({{start.minX() + (start.width() - side) / 2, start.minY() + (start.height() - side) / 2},
                          {side, side}});
    refilter();
}

void LensBlurViewController::lensBlurSliderValueChanged(LensBlurControlType type, double value) {
    if (std::isnan(value)) return;
    if (circleView) circleView->setIsSelected(true);
    auto pass = blur.lock();
    switch (type) {
        case LensBlurControlType::brightness:
            if (pass) pass->setOuterBrightness(static_cast<float>(value));
            break;
        case LensBlurControlType::size:
            // Runs before the radii are read below, as they follow from the resized frame. With a
            // maximum of 75, value 1 gives a gap of 115.
            updateCircleViewUsingGap(transitionSliderMaxValue * value + kCircleGap);
            if (pass) pass->setCircleRedius(getCircleRadius(), getExcludeBlurSize());
            break;
        case LensBlurControlType::blur:
            if (pass) pass->updateBlurRedius(static_cast<float>(value));
            break;
        default: break;
    }
    if (pass) pass->updateFilterOnPoint(true, convertCenter());
}

// Side and gap grow by the same amount, so their difference, the sharp diameter, stays: 200 − 40
// and 275 − 115 are both 160.
void LensBlurViewController::updateCircleViewUsingGap(double gap) {
    if (!circleView || !std::isfinite(gap)) return;
    const core::Point2D centre = circleView->center();
    const core::Rect2D old = circleView->frame();
    const double grow = gap - circleView->circleGap;
    const core::Size2D size{old.width() + grow, old.height() + grow};
    core::log("Old size: " + describe(old.size));
    core::log("New size: " + describe(size));
    circleView->setFrame({old.origin, size}, gap);
    // The frame grew from its old origin, which shifted the centre; this puts it back.
    circleView->setCenter(centre);
}

void LensBlurViewController::setCircleHidden(bool hidden) {
    if (circleView) {
        if (hidden) circleView->removeFromSuperview();
        else if (auto parent = parentContainerView.lock()) {
            parent->addSubview(circleView);
            // configCircleView leaves the circle hidden, so adding it to the parent alone would
            // not show it.
            circleView->setHidden(false);
        }
    }
    for (const auto& g : gestures())
        if (g) g->setEnabled(!hidden);
}

void LensBlurViewController::applyEffectsAfterControlChanged() {
    // Processing comes first so that the host draws after the pass has run.
    if (auto pass = blur.lock()) pass->processFxlane();
    if (auto owner = host.lock()) owner->updateCanvasInDisplay();
}

img::ImagePtr LensBlurViewController::getEditedImage() {
    auto pass = blur.lock();
    return pass ? pass->getProcessedFxlane() : nullptr;
}

void LensBlurViewController::onResetButtonClicked() {
    if (!circleView) return;
    circleView->setFrame(circleDefaultFrame, kCircleGap);
    if (auto owner = host.lock()) circleView->setCenter(owner->circleCenter());
    if (auto pass = blur.lock()) {
        pass->updateBlurRedius(0);
        pass->setOuterBrightness(0);
    }
    // Hands over the restored radii and centre once blur and darkening are zero.
    refilter();
}

}  // namespace pellix
