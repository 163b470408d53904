/*
 * Wraps a content view in a frame with a delete button and a corner handle, and turns gestures
 * into position, scale and rotation. The scale sits in the content's transform and the rotation in
 * the container's own, so `setScaleOfContent` straightens the container, lays it out and turns it
 * back by `flCurrentRotation`, which must be up to date by then. A handle drag runs through begin,
 * follow and finish, with its start values in a state shared by all containers, as is the one
 * active container. The gesture handlers do nothing while the container is not selected.
 */
#include "foundation/ResizeableContainerView.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/ImageHelpers.hpp"
#include "foundation/ViewFrame.hpp"

namespace pellix {
namespace {
// Added once to the width and once to the height, so the centred fill has 19 points on each side:
// half of a 38-point handle centred on its corner.
constexpr double handleRoom = 38;  // 28 + 10 points around the fill for the handles
constexpr double twoPi = 2 * std::numbers::pi;

// One set for the whole class, without a lock: it serves one handle drag at a time, on one thread.
// `active` is weak, so being active does not keep a removed container alive.
struct ClassState {
    std::weak_ptr<ResizeableContainerView> active;
    bool resizePanActive = false;
    std::int64_t identifiers = 0;
    // Distance and angle from the container's centre to the handle when the drag began, in the
    // superview's coordinates.
    double initialDistance = 0;
    double initialAngle = 0;
};
ClassState& classState() {
    static ClassState state;
    return state;
}

// Five per cent of the width, rounded up: 200 gives 10, 210 gives 10.5 and so 11. Narrowing to
// `float` drops a tiny excess over a whole number that would otherwise cost a full point. The same
// margin is used above and below the content.
double marginFor(double width) { return std::ceil(static_cast<float>(width * 0.05)); }
bool running(ui::GestureState s) { return s == ui::GestureState::began || s == ui::GestureState::changed; }
}  // namespace

// Lets every recogniser of the container work together with any other.
class ResizeableContainerView::Simultaneous : public ui::GestureRecognizerDelegate {
public:
    bool shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override { return true; }
};

std::shared_ptr<ResizeableContainerView> ResizeableContainerView::create(const std::shared_ptr<ui::View>& content) {
    std::shared_ptr<ResizeableContainerView> container(new ResizeableContainerView);
    // A separate step after construction, because it calls `shared_from_this`, which throws until
    // a shared_ptr owns the container.
    container->initWithContentView(content);
    return container;
}

ResizeableContainerView::ResizeableContainerView() : simultaneous_(std::make_shared<Simultaneous>()) {}

ResizeableContainerView::~ResizeableContainerView() = default;

void ResizeableContainerView::initWithContentView(const std::shared_ptr<ui::View>& content) {
    const double w = content->frame().width(), h = content->frame().height();
    MAX_ZOOM_SCALE = 4;
    minContentSize_ = 64;
    // Content with both sides below 64 takes its shorter side as the limit: 40 by 30 gives 30.
    // With one side of 64 or more the limit stays 64.
    if (w < 64 && h < 64) minContentSize_ = std::min(w, h);
    const double m = marginFor(w);
    // For content of 200 by 100 the margin is 10, the fill 220 by 120 and the container 258 by
    // 158. Centred, the fill starts at (19, 19) and ends at (239, 139), where the two handles go.
    const core::Size2D fill{w + 2 * m, h + 2 * m};
    setFrame({{0, 0}, {fill.width + handleRoom, fill.height + handleRoom}});
    uniqueIdenfier = getUniqueIdentifier();

    fillView = std::make_shared<ui::View>(core::Rect2D{{0, 0}, fill});
    fillView->setBackgroundColor(ui::Color::white().withAlpha(0.2));
    contentView = content;
    borderViewForGesture = std::make_shared<ui::View>(fillView->frame());
    borderViewForGesture->setBackgroundColor(ui::Color::clear());
    const core::Point2D middle{bounds().midX(), bounds().midY()};
    // The order is the stacking order: the clear border view lies over the content and receives
    // the taps. The handles are added later and so lie above it.
    for (const auto& v : {fillView, contentView, borderViewForGesture}) {
        addSubview(v);
        v->setCenter(middle);
    }
    addBorderLinesToView(*fillView);
    const auto f = fillView->frame();
    addCrossButtonAtCenter(f.origin);
    addResizeImageViewAtCenter({f.origin.x + f.size.width, f.origin.y + f.size.height});
    initGestures();
    // A new container becomes the active one at once and the previous one is deselected. It has no
    // superview yet, so nothing is brought to the front.
    setActiveContainerView(std::static_pointer_cast<ResizeableContainerView>(shared_from_this()));

    // Reads one matrix entry, which is the scale as long as the content comes without a rotation
    // of its own.
    scale = static_cast<float>(content->transform().a);
    flTotalRotation = 0;
    arg = 0;
    // The frame already includes the current scale, so the factor is multiplied by it. Content
    // shown 100 by 100 at scale 0.5 may go down to 0.5 * 0.64 = 0.32, where it is 64 wide. The
    // smaller factor wins, so it is the longer side that stops at the limit. Both sides must be
    // above zero, as they are divisors.
    flMinimumScale = scale * std::min(minContentSize_ / w, minContentSize_ / h);
}

void ResizeableContainerView::setMIN_CONTENT_SIZE(double size) {
    minContentSize_ = size;
    const auto f = contentView ? contentView->frame() : core::Rect2D{};
    // Skipped for missing or empty content, which leaves the old minimum scale in force. The size
    // on screen does not change here; the new limit is applied by the next pinch or handle drag.
    if (f.width() > 0 && f.height() > 0) flMinimumScale = scale * std::min(size / f.width(), size / f.height());
}

void ResizeableContainerView::addToParentView(const std::shared_ptr<ui::View>& parent) {
    // Remembered separately from the superview: `adjustPositionFor` keeps the container within
    // this view, and a container added in another way is not held back.
    viewParent = parent;
    if (parent) parent->addSubview(shared_from_this());
}

// Four views one point thick. Their resizing masks keep them along the edges when
// `setScaleOfContent` changes the fill's frame, so they are made once and not laid out again.
void ResizeableContainerView::addBorderLinesToView(ui::View& view) {
    const double w = view.bounds().width(), h = view.bounds().height();
    struct Line {
        core::Rect2D frame;
        unsigned mask;
    } lines[] = {
        {{{0, 0}, {1, h}}, ui::autoresizingFlexibleHeight},
        {{{w - 1, 0}, {1, h}}, ui::autoresizingFlexibleHeight | ui::autoresizingFlexibleLeftMargin},
        {{{0, 0}, {w, 1}}, ui::autoresizingFlexibleWidth},
        {{{0, h - 1}, {w, 1}}, ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleTopMargin},
    };
    for (const auto& line : lines) {
        auto v = std::make_shared<ui::View>(line.frame);
        v->setAutoresizingMask(line.mask);
        v->setBackgroundColor(ui::Color::white());
        v->layer().setShadowColor(ui::Color::black());
        v->layer().setShadowOffset({0, 0});
        v->layer().setShadowOpacity(0.6);
        v->layer().setShadowRadius(1);
        v->layer().shouldRasterize = true;
        view.addSubview(v);
    }
}

void ResizeableContainerView::addCrossButtonAtCenter(core::Point2D point) {
    // Centred on the fill's top-left corner, which stays at (19, 19) at every scale, so the button
    // needs no resizing mask. The insets leave 28 points for the picture.
    btnCross = std::make_shared<ui::Button>(ui::ButtonType::custom, core::Rect2D{{0, 0}, {38, 38}});
    btnCross->imageEdgeInsets = {5, 5, 5, 5};
    btnCross->setImage(zvr_imageWithName("resize-cross"), ui::controlStateNormal);
    btnCross->addTarget(this, ui::controlTouchUpInside, [this](ui::Control&, const ui::TouchEvent*) { crossButtonPressed(); });
    addSubview(btnCross);
    btnCross->setCenter(point);
}

void ResizeableContainerView::addResizeImageViewAtCenter(core::Point2D point) {
    // The frame reaches 21 points before the corner and 17 past it, so the handle's centre lies 2
    // points up and left of it: for a corner at (239, 139), at (237, 137).
    imgViewBtnResizer = std::make_shared<ui::ImageView>(core::Rect2D{{point.x - 21, point.y - 21}, {38, 38}},
                                                        zvr_imageWithName("resize-adjust"));
    imgViewBtnResizer->setContentMode(ui::ContentMode::center);
    // The flexible left and top margins carry the handle along with the bottom-right corner when
    // the container's bounds change.
    imgViewBtnResizer->setAutoresizingMask(ui::autoresizingFlexibleLeftMargin | ui::autoresizingFlexibleTopMargin);
    addSubview(imgViewBtnResizer);
}

void ResizeableContainerView::initGestures() {
    borderViewForGesture->setUserInteractionEnabled(true);
    imgViewBtnResizer->setUserInteractionEnabled(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, [this](ui::GestureRecognizer& g) { handleTapGesture(g); });
    gesturePanResizer = std::make_shared<ui::PanGestureRecognizer>();
    gesturePanResizer->addTarget(this, [this](ui::GestureRecognizer& g) { handleResizePan(static_cast<ui::PanGestureRecognizer&>(g)); });
    // The tap counts once the handle's pan has failed, so the start of a resize is not also
    // reported as a tap.
    tap->requireToFail(gesturePanResizer);
    for (ui::GestureRecognizer* r : {static_cast<ui::GestureRecognizer*>(tap.get()), static_cast<ui::GestureRecognizer*>(gesturePanResizer.get())})
        r->delegate = simultaneous_;
    borderViewForGesture->addGestureRecognizer(tap);
    imgViewBtnResizer->addGestureRecognizer(gesturePanResizer);
    // The single tap is not told to wait for the double one, so the first tap of a double tap can
    // be reported on its own as well.
    if (shouldEnableDoubleTapGesture()) {
        auto twice = std::make_shared<ui::TapGestureRecognizer>();
        twice->numberOfTapsRequired = 2;
        twice->addTarget(this, [this](ui::GestureRecognizer& g) { handleDoubleTapGesture(g); });
        twice->requireToFail(gesturePanResizer);
        twice->delegate = simultaneous_;
        borderViewForGesture->addGestureRecognizer(twice);
    }
}

// Sets an absolute scale, not a factor on the last one. Content of 200 by 100 at 2 becomes 400 by
// 200 with a margin of 20, a fill of 440 by 240 and bounds of 478 by 278. Limits are the caller's
// business: nothing is clamped here.
void ResizeableContainerView::setScaleOfContent(double s) {
    // Comes first, because a frame read or set under a rotation is that of the surrounding box,
    // not of the view itself.
    setTransform(core::Affine::identity());
    contentView->setTransform(core::Affine::scale(s, s));
    scale = s;
    const auto content = contentView->frame();
    const double m = marginFor(content.width());
    const core::Rect2D fill{{0, 0}, {content.width() + 2 * m, content.height() + 2 * m}};
    borderViewForGesture->setFrame(fill);
    fillView->setFrame(fill);
    // Taken before the bounds change and put back after, so that the container grows around its
    // middle.
    const core::Point2D keep = center();
    setBounds({{0, 0}, {fill.size.width + handleRoom, fill.size.height + handleRoom}});
    setCenter(keep);
    contentView->setCenter({bounds().midX(), bounds().midY()});
    fillView->setCenter(contentView->center());
    borderViewForGesture->setCenter(contentView->center());
    // Replaces the whole transform, so just the rotation in `flCurrentRotation` survives the
    // layout.
    setTransform(core::Affine::rotation(flCurrentRotation));
    setNeedsDisplay();
}

void ResizeableContainerView::adjustPositionFor(core::Point2D point, bool withAnimation) {
    auto parent = viewParent.lock();
    if (parent) {
        const auto b = parent->bounds();
        // Holds the centre inside the parent, not the edges: in a parent 320 wide an x of 350
        // becomes 320, and half of the container may hang over the side.
        point = {std::clamp(point.x, b.minX(), b.maxX()), std::clamp(point.y, b.minY(), b.maxY())};
    }
    setCenter(point);
    ui::View::animate(withAnimation ? 0.15 : 0, [this, point] { setCenter(point); });
    setNeedsDisplay();
    if (parent) parent->setNeedsDisplay();
}

// Hides or shows the frame and the handles; the content stays visible. The delegate hears of the
// end of editing at each call with false, even a repeated one, while its start is told by
// `handleTapGesture`.
void ResizeableContainerView::setActive(bool active) {
    for (ui::View* v : {static_cast<ui::View*>(btnCross.get()), fillView.get(), static_cast<ui::View*>(imgViewBtnResizer.get())})
        if (v) v->setHidden(!active);
    isSelectedStyle = active;
    if (!active) {
        if (auto d = customDelegate.lock()) d->endEditingResizeableContainerView();
    }
}

void ResizeableContainerView::handleTapGesture(ui::GestureRecognizer&) {
    // A deselected container does not select itself by a tap; `setActiveContainerView` has to be
    // called for it.
    if (!isSelectedStyle) return;
    setActiveContainerView(std::static_pointer_cast<ResizeableContainerView>(shared_from_this()));
    if (auto d = customDelegate.lock()) {
        d->startEditingResizeableContainerView();
        d->singleTapOnResizeableContainer(*this);
    }
}

void ResizeableContainerView::handleDoubleTapGesture(ui::GestureRecognizer&) {
    if (!isSelectedStyle) return;
    setActiveContainerView(std::static_pointer_cast<ResizeableContainerView>(shared_from_this()));
    if (auto d = customDelegate.lock()) d->doubleTapOnResizeableContainer(*this);
}

void ResizeableContainerView::handlePanGesture(ui::PanGestureRecognizer& gesture) {
    if (!isSelectedStyle) return;
    // Measured in the superview, since the container's own axes turn with it.
    const core::Point2D t = gesture.translationIn(superview());
    if (gesture.state() == ui::GestureState::began) initialPoint = center();
    // The translation counts from the start of the drag, so it is added to the start point: from
    // (100, 100), a translation of (30, -10) gives (130, 90).
    adjustPositionFor({initialPoint.x + t.x, initialPoint.y + t.y}, true);
    if (!running(gesture.state())) {
        adjustPositionFor(center(), true);
        if (auto d = customDelegate.lock()) d->updateAffinityOfResizeableContainerView(*this);
    }
}

void ResizeableContainerView::handlePinchGesture(ui::PinchGestureRecognizer& gesture) {
    if (!isSelectedStyle || gesture.scale() == 0) return;
    if (gesture.state() == ui::GestureState::began) initialScale = scale;
    double s = static_cast<float>(initialScale * gesture.scale());
    if (s > MAX_ZOOM_SCALE) {
        s = MAX_ZOOM_SCALE;
        // The gesture is set back to the scale in force. With a start of 1.5 a pinch of 4 asks for
        // 6 and is held at 4, so the gesture becomes about 2.67; moving the fingers together then
        // shrinks the content at once instead of first using up the excess.
        gesture.setScale(s / initialScale);
    }
    if (s < flMinimumScale) {
        s = flMinimumScale;
        gesture.setScale(s / initialScale);
    }
    setScaleOfContent(s);
    if (!running(gesture.state())) {
        adjustPositionFor(center(), true);
        if (auto d = customDelegate.lock()) d->updateAffinityOfResizeableContainerView(*this);
    }
}

void ResizeableContainerView::handleResizePan(ui::PanGestureRecognizer& gesture) {
    if (!isSelectedStyle) return;
    auto& shared = classState();
    if (gesture.state() == ui::GestureState::began) {
        beginHandleDrag();
        // Needs the `initialPoint` that `beginHandleDrag` has just set.
        shared.initialDistance = std::hypot(initialPoint.x - center().x, initialPoint.y - center().y);
        initialScale = scale;
    }
    if (running(gesture.state())) {
        // Updates `flCurrentRotation`, which `setScaleOfContent` applies below, so one drag turns
        // and scales together.
        const core::Point2D v = followHandleDrag(gesture);
        // The scale grows with the handle's distance from the centre: begun at 100 with scale 1
        // and now at 150, it is 1.5. A start distance of zero keeps the current scale. The upper
        // limit is applied last and wins if the two ever cross.
        double s = shared.initialDistance > 0 ? std::hypot(v.x, v.y) * initialScale / shared.initialDistance : scale;
        s = std::min(std::max(s, flMinimumScale), MAX_ZOOM_SCALE);
        setScaleOfContent(s);
        return;
    }
    finishRotationDrag(gesture);
}

// Shares begin, follow and finish with `handleResizePan` but leaves the scale alone.
void ResizeableContainerView::handleReshapePan(ui::PanGestureRecognizer& gesture) {
    if (!isSelectedStyle) return;
    if (gesture.state() == ui::GestureState::began) beginHandleDrag();
    if (running(gesture.state())) {
        followHandleDrag(gesture);
        return;
    }
    finishRotationDrag(gesture);
}

void ResizeableContainerView::beginHandleDrag() {
    auto& shared = classState();
    // Reported for the whole class by `isResizePanActive`, and cleared again in
    // `finishRotationDrag`.
    shared.resizePanActive = true;
    // Converted to the superview's coordinates, in which `center()` and the translation are given
    // too.
    initialPoint = convertPointTo(imgViewBtnResizer->center(), superview());
    shared.initialAngle = std::atan2(initialPoint.y - center().y, initialPoint.x - center().x);
    initialArg = flCurrentRotation;
}

core::Point2D ResizeableContainerView::followHandleDrag(ui::PanGestureRecognizer& gesture) {
    const core::Point2D t = gesture.translationIn(superview());
    const core::Point2D v{initialPoint.x + t.x - center().x, initialPoint.y + t.y - center().y};
    // Start rotation plus the angle the handle has moved: from 45 to 75 degrees with a start
    // rotation of 10 gives 40. `atan2` jumps by a full turn at the negative x axis, which leaves
    // the look unchanged but not the number.
    flCurrentRotation = std::atan2(v.y, v.x) + initialArg - classState().initialAngle;
    return v;
}

void ResizeableContainerView::finishRotationDrag(ui::GestureRecognizer& gesture) {
    classState().resizePanActive = false;
    adjustPositionFor(center(), true);
    if (auto d = customDelegate.lock()) {
        // The owner reads the rotation of the drag as the total while it is told.
        const double saved = flTotalRotation;
        flTotalRotation = flCurrentRotation;
        d->updateAffinityOfResizeableContainerView(*this);
        flTotalRotation = saved;
    } else {
        flTotalRotation = layerRotation();
    }
    // A drag that ended takes the layer's rotation as the new total. One that was cancelled keeps
    // the total restored above, or, without a delegate, the one just read from the layer.
    if (gesture.state() == ui::GestureState::ended) flTotalRotation = layerRotation();
}

void ResizeableContainerView::handleRotationGesture(ui::RotationGestureRecognizer& gesture) {
    if (!isSelectedStyle) return;
    if (gesture.state() == ui::GestureState::changed) {
        const double r = gesture.rotation();
        // `r` is the turn since the last call, because the gesture is set back to 0 below; without
        // that reset earlier turns would be added again.
        flTotalRotation += r;
        // Keeps the total within one full turn either way: 6.4 becomes about 0.117.
        if (flTotalRotation >= twoPi) flTotalRotation -= twoPi;
        if (flTotalRotation <= -twoPi) flTotalRotation += twoPi;
        // About 11.5 degrees. The total goes on counting while the container is held straight, so
        // a slow turn does get past the limit.
        if (std::abs(flTotalRotation) > 0.2) {
            setTransform(core::Affine::rotation(r).concat(transform()));
        } else {
            // Small turns snap back: the container stands straight.
            const double current = static_cast<float>(std::atan2(transform().b, transform().a));
            setTransform(core::Affine::rotation(-current).concat(transform()));
        }
        gesture.setRotation(0);
    }
    // Read back from the layer for every state, so that a later `setScaleOfContent` keeps the
    // turn.
    flCurrentRotation = layerRotation();
    if (!running(gesture.state())) {
        if (auto d = customDelegate.lock()) d->updateAffinityOfResizeableContainerView(*this);
    }
}

void ResizeableContainerView::deleteResizableCV() {
    auto self = shared_from_this();  // the call may drop the last owner
    // Taken off the screen before the delegate is told, so the delegate finds it without a
    // superview.
    removeFromSuperview();
    if (auto d = customDelegate.lock()) d->removeResizeableContainer(*this);
}

void ResizeableContainerView::crossButtonPressed() { deleteResizableCV(); }

void ResizeableContainerView::applyBounceAnimation() { Frame::zvr_bounceViewWithAnimationTime(*this, 0.15); }

void ResizeableContainerView::appearResizibleViewWithAnimation() { appearResizibleViewWithAnimationOnCompletion({}); }

void ResizeableContainerView::appearResizibleViewWithAnimationOnCompletion(std::function<void()> completion) {
    setHidden(false);
    // The transform to return to; an existing rotation survives the bounce.
    const core::Affine t = transform();
    std::weak_ptr<ui::View> weak = weak_from_this();
    ui::View::animate(0.2, [this, t] { setTransform(core::Affine::scale(1.2, 1.2).concat(t)); },
                      [weak, t, completion](bool) {
                          auto self = weak.lock();
                          if (!self) return;
                          // The completion is called inside the second animation's block, not
                          // after it, so it runs as the container starts to shrink back. A
                          // container released before then does not call it at all.
                          ui::View::animate(0.2, [&] {
                              self->setTransform(t);
                              if (completion) completion();
                          });
                      });
}

void ResizeableContainerView::setOpacityValue(double value) {
    // Changes the content of the active container alone, not its frame or handles, and does
    // nothing when there is none.
    if (auto active = classState().active.lock(); active && active->contentView) active->contentView->setAlpha(value);
}

// Counts up before returning, so the first number is 1.
std::int64_t ResizeableContainerView::getUniqueIdentifier() { return ++classState().identifiers; }

void ResizeableContainerView::setActiveContainerView(const std::shared_ptr<ResizeableContainerView>& container) {
    auto& shared = classState();
    auto current = shared.active.lock();
    // Done even for the container that is active already: `deselectAllContainerView` hides its
    // handles but leaves it registered, and this shows them again before the early return.
    if (current) current->setActive(true);
    if (container == current) return;
    // Called while the old container still looks selected and is still registered; it gets null
    // when there was none.
    actionBeforeUpdateActiveContainerView(current.get());
    if (current) current->setActive(false);
    // Changed after the old container's `setActive(false)`, so a delegate told of the end of
    // editing still sees the old one as active.
    shared.active = container;
    if (!container) return;
    container->setActive(true);
    if (auto* parent = container->superview()) parent->bringSubviewToFront(container.get());
}

std::shared_ptr<ResizeableContainerView> ResizeableContainerView::getActiveContainerView() { return classState().active.lock(); }

void ResizeableContainerView::deselectAllContainerView() {
    auto active = classState().active.lock();
    actionBeforeUpdateActiveContainerView(active.get());
    // The container stays registered: `getActiveContainerView` still returns it and
    // `setOpacityValue` still reaches it.
    if (active) active->setActive(false);
}

bool ResizeableContainerView::isResizePanActive() { return classState().resizePanActive; }

}  // namespace pellix
