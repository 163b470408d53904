// How an accessory answers touches: its hit tests, and the moves, turns, stretches, reshapes and
// scalings of its four corners, within the limits that keep it on the picture and within a size
// range. Single precision where the corners are kept, as they are stored.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/SpaceChecker.hpp"
#include "panels/AccessoriesView.hpp"
#include "platform/core/Console.hpp"
#include "platform/ui/PanGestureRecognizer.hpp"
#include "platform/ui/RotationGestureRecognizer.hpp"

namespace pellix::accessories {
namespace {

// Below this a vector's component or length counts as zero, so the angle and direction helpers
// return a set value instead of dividing by nearly nothing.
constexpr float smallComponent = 1e-4f;
// Bounds for one scaling step. A pinch resets its scale after each change, so these limit the
// change per event and not over the whole gesture.
constexpr float largestScaleStep = 1.8f;
constexpr float smallestScaleStep = 0.6f;
// Where the inside test's ray ends, unless the view is wider.
constexpr double rayEnd = 10000;

bool finite(core::Point2D p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

// Leaves the side midpoints and the stored centre stale; callers follow it with
// updateMidPointsAndCentre.
void AccessoriesView::setCorner(int i, double x, double y) {
    controlLocation[2 * i] = static_cast<float>(x);
    controlLocation[2 * i + 1] = static_cast<float>(y);
}

// Point i + 4 lies between corners i and i + 1, wrapping so that point 7 lies between 3 and 0. To
// be called after a change that isn't a rigid move, since hit tests read the midpoints and turning
// and scaling hold on to the stored centre.
void AccessoriesView::updateMidPointsAndCentre() {
    for (int i = 0; i < 4; ++i) {
        const int next = (i + 1) % 4;
        controlLocation[2 * (i + 4)] = getMidPoint(controlLocation[2 * i], controlLocation[2 * next]);
        controlLocation[2 * (i + 4) + 1] = getMidPoint(controlLocation[2 * i + 1], controlLocation[2 * next + 1]);
    }
    centerRectangle = findCenterOfRect();
}

// Reads the corners alone and stores nothing, so callers can compare a half-finished change with
// centerRectangle, which still holds the old centre.
core::Point2D AccessoriesView::findCenterOfRect() const {
    float x = 0, y = 0;
    for (int i = 0; i < 4; ++i) {
        x += controlLocation[2 * i];
        y += controlLocation[2 * i + 1];
    }
    return {x * 0.25f, y * 0.25f};
}

void AccessoriesView::setControl() {
    const core::Rect2D b = bounds();
    // Half the square's side: in a 400 × 300 view s is 75, giving corners from (125, 75) to (275,
    // 225).
    const double s = std::min(frame().width(), frame().height()) * 0.5 * 0.5;
    const core::Point2D c{b.midX(), b.midY()};
    setCorner(0, c.x - s, c.y - s);
    setCorner(1, c.x + s, c.y - s);
    setCorner(2, c.x + s, c.y + s);
    setCorner(3, c.x - s, c.y + s);
    updateMidPointsAndCentre();
    setCompressedPoint();
}

double AccessoriesView::getDistanceFrom(core::Point2D a, core::Point2D b) { return std::sqrt(sqr(a.x - b.x) + sqr(a.y - b.y)); }

int AccessoriesView::findClosestPoint(core::Point2D point) {
    // With a controlUnit of 1 a handle is caught within 32 units, or 16 on a tablet.
    float reach = static_cast<float>((SpaceChecker::isIPad() ? 16 : 32) * controlUnit());
    int best = -1;
    const int handles = sizeEnable ? 8 : 4;
    for (int i = 0; i < handles; ++i) {
        const float dx = static_cast<float>(point.x) - controlLocation[2 * i];
        const float dy = static_cast<float>(point.y) - controlLocation[2 * i + 1];
        const float d = std::hypot(dx, dy);
        // The reach shrinks to the best distance so far, so the nearest handle wins and the lower
        // index wins a tie. A NaN distance fails the comparison and selects nothing.
        if (d < reach) {
            best = i;
            reach = d;
        }
    }
    return best;
}

// Tells the turn from p through q to r by the sign of a cross product: 0 for in line, 2 for
// clockwise on screen (y grows downwards), 1 for the other way. Truncation makes products under 1
// count as in line: (0, 0), (10, 0), (5, 0.05) gives −0.5, hence 0.
int AccessoriesView::orientation(core::Point2D p, core::Point2D q, core::Point2D r) {
    const double v = std::trunc((q.y - p.y) * (r.x - q.x) - (q.x - p.x) * (r.y - q.y));
    if (v == 0) return 0;
    return v > 0 ? 1 : 2;
}

// A bounding-box test with the edges included; it answers "on the segment" just for a q already
// known to be in line with p and r.
bool AccessoriesView::onSegment(core::Point2D p, core::Point2D q, core::Point2D r) {
    return q.x <= std::max(p.x, r.x) && q.x >= std::min(p.x, r.x) && q.y <= std::max(p.y, r.y) && q.y >= std::min(p.y, r.y);
}

bool AccessoriesView::doIntersectLine(core::Point2D p1, core::Point2D q1, core::Point2D p2, core::Point2D q2) {
    const int o1 = orientation(p1, q1, p2), o2 = orientation(p1, q1, q2);
    const int o3 = orientation(p2, q2, p1), o4 = orientation(p2, q2, q1);
    // Each segment's ends lie on different sides of the other. The tests after this catch segments
    // in line with each other and ends that touch.
    if (o1 != o2 && o3 != o4) return true;
    return (o1 == 0 && onSegment(p1, p2, q1)) || (o2 == 0 && onSegment(p1, q2, q1)) ||
           (o3 == 0 && onSegment(p2, p1, q2)) || (o4 == 0 && onSegment(p2, q1, q2));
}

// Casts a ray to the right and counts the sides it meets: one from the middle of a square, two
// from a point to its left. Handles are tried first, so a point just outside the shape but within
// a handle's reach also counts as a hit.
bool AccessoriesView::isInsideControlPoint(core::Point2D point) {
    if (findClosestPoint(point) != -1) return true;
    if (!finite(point)) return false;
    const core::Point2D far{std::max(rayEnd, frame().width() + 1), point.y};
    int crossings = 0;
    for (int i = 0; i < 4; ++i) {
        const core::Point2D a = corner(i), b = corner((i + 1) % 4);
        if (!doIntersectLine(a, b, point, far)) continue;
        // The point is in line with this side, so lying on it or not settles the answer and the
        // count no longer matters.
        if (orientation(a, point, b) == 0) return onSegment(a, point, b);
        ++crossings;
    }
    return crossings % 2 == 1;
}

// Changes flags and draws nothing itself.
bool AccessoriesView::changeSelecionForPoint(core::Point2D point) {
    const bool hit = isInsideControlPoint(point);
    if (hit) {
        outSide = 0;
        setDrawControl();
    } else {
        outSide = 1;
        resetDrawControl();
    }
    return hit;
}

// ---------------------------------------------------------------------------------------------
// Gestures

void AccessoriesView::handlePanGesture(ui::GestureRecognizer& recognizer) {
    auto& pan = static_cast<ui::PanGestureRecognizer&>(recognizer);
    const core::Point2D location = pan.locationIn(this);
    const std::size_t touches = pan.numberOfTouches();
    switch (pan.state()) {
        case ui::GestureState::began: {
            core::Point2D start = location;
            if (touches >= 2) {
                isinside = isInsideControlPoint(pan.locationOfTouch(0, this)) || isInsideControlPoint(pan.locationOfTouch(1, this));
            } else {
                // A pan is recognised after the finger has already moved, so the grab is judged at
                // the point stored by setFirstTouch, before the finger could leave a small handle.
                start = firstPanTouch;
                curControlIndex = findClosestPoint(start);
                // The inside test also accepts handles, so a caught handle clears isinside;
                // otherwise the drag would move the whole shape.
                isinside = curControlIndex != -1 ? 0 : isInsideControlPoint(start);
            }
            // Side stretches are computed from these starting corners and the total drag, not from
            // the previous event.
            if (sizeEnable)
                for (int i = 0; i < 4; ++i) controlLocationTemp[i] = corner(i);
            touchRunning = true;
            firstTouch = prevTouch = start;
            postSliderHide(false);
            break;
        }
        case ui::GestureState::changed: {
            // Taken before prevTouch is overwritten: turning by a corner and painting the mask
            // both need the two ends of this step.
            const core::Point2D previous = prevTouch;
            prevTouch = location;
            const core::Point2D t = pan.translationIn(this);
            // Zeroing the translation makes t the movement since the last event; without it
            // earlier movement would be applied again.
            pan.setTranslation({0, 0}, this);
            if (touches < 2) {
                if (isinside) {
                    rectTranslate(t.x, t.y);
                    // Must get the same step as the move before it, because it undoes that step on
                    // an axis where the centre left the view.
                    checkReTranslationForXtranslation(t.x, t.y);
                } else if (curControlIndex != -1) {
                    if (reshapeEnable) {
                        pointTranslateReshape(t.x, t.y);
                        checkReTranslationOfShapeForXTranslation(t.x, t.y);
                    } else {
                        // Both are called and the handle's index picks one: corners 0–3 turn the
                        // shape, midpoints 4–7 stretch it, and the other call returns at once.
                        rotateRectSize(location, previous);
                        translateSideRectSize(location, firstTouch);
                    }
                }
                // In these modes the geometry is locked, so the calls above changed nothing and
                // the drag becomes a brush stroke, wherever it began.
                if (eraseMode == 1 || restoreMode == 1) paintMask(previous, location);
            } else {
                // A second finger drops the handle for the rest of the pan, so lifting one finger
                // again doesn't resume the stretch or turn.
                curControlIndex = -1;
                // Erasing is suspended so that two fingers can move the shape despite the lock.
                // The temporary flag brings the mode back when the pan finishes, not when one
                // finger lifts.
                if (eraseMode == 1) {
                    tempEraseMode = 1;
                    resetEraseMode();
                }
                if (restoreMode == 1) {
                    tempRestoreMode = 1;
                    resetRestoreMode();
                }
                if (isinside) {
                    rectTranslate(t.x, t.y);
                    checkReTranslationForXtranslation(t.x, t.y);
                }
            }
            drawAccessoryAsynchronously();
            break;
        }
        // Any state other than began and changed lands here, so an interrupted pan also restores
        // the suspended mode and releases the handle.
        default:
            postSliderHide(true);
            if (tempEraseMode) {
                tempEraseMode = 0;
                setEraseMode();
            }
            if (tempRestoreMode) {
                tempRestoreMode = 0;
                setRestoreMode();
            }
            curControlIndex = -1;
            touchRunning = false;
            drawControl();
            break;
    }
}

void AccessoriesView::handlePinchWithGestureRecognizer(ui::GestureRecognizer& recognizer) {
    auto& pinch = static_cast<ui::PinchGestureRecognizer&>(recognizer);
    switch (pinch.state()) {
        case ui::GestureState::began:
            // isinside is shared with the pan and turn handlers, so whichever gesture began last
            // decides it.
            isinside = isInsideControlPoint(pinch.locationOfTouch(0, this)) || isInsideControlPoint(pinch.locationOfTouch(1, this));
            postSliderHide(false);
            break;
        case ui::GestureState::changed:
            if (pinch.numberOfTouches() > 1 && isinside) {
                scaleRectSize(static_cast<float>(pinch.scale()));
                drawAccessoryAsynchronously();
                // Makes the next scale relative to this one. Without it readings of 1.1 and then
                // 1.2 would compound to 1.32.
                pinch.setScale(1.0);
            }
            break;
        default: postSliderHide(true); break;
    }
}

void AccessoriesView::rotationHandle(ui::GestureRecognizer& recognizer) {
    auto& rotation = static_cast<ui::RotationGestureRecognizer&>(recognizer);
    switch (rotation.state()) {
        case ui::GestureState::began:
            isinside =
                isInsideControlPoint(rotation.locationOfTouch(0, this)) || isInsideControlPoint(rotation.locationOfTouch(1, this));
            postSliderHide(false);
            break;
        case ui::GestureState::changed:
            if (rotation.numberOfTouches() > 1 && isinside) {
                rotationRectWithAngle(static_cast<float>(rotation.rotation()));
                drawAccessoryAsynchronously();
                // As with the pinch, the next reading is then a fresh increment to add to corners
                // already turned.
                rotation.setRotation(0);
            }
            break;
        default: postSliderHide(true); break;
    }
}

bool AccessoriesView::shouldRecognizeSimultaneously(ui::GestureRecognizer& first, ui::GestureRecognizer& other) {
    // Either side may be asked first: a pinch and a pan never run together.
    const auto isPan = [](ui::GestureRecognizer& r) { return dynamic_cast<ui::PanGestureRecognizer*>(&r) != nullptr; };
    if (&first == pinchGesture.get() && isPan(other)) return false;
    if (&other == pinchGesture.get() && isPan(first)) return false;
    // Other pairs, such as a pinch with a turn, may run together; their handlers apply increments,
    // so the changes combine on the same corners.
    return true;
}

// ---------------------------------------------------------------------------------------------
// Moves, turns, stretches and scaling

bool AccessoriesView::centreOutsideView(core::Point2D c) const {
    return c.x < 0 || c.x > frame().width() || c.y < 0 || c.y > frame().height();
}

void AccessoriesView::rectTranslate(double dx, double dy) {
    // Non-finite steps are refused because a single NaN stored in the corners would spread to
    // every later result.
    if (geometryLocked() || !std::isfinite(dx) || !std::isfinite(dy)) return;
    // All eight points shift alike, so the midpoints stay right without being recomputed.
    for (int i = 0; i < 8; ++i) {
        controlLocation[2 * i] = static_cast<float>(controlLocation[2 * i] + dx);
        controlLocation[2 * i + 1] = static_cast<float>(controlLocation[2 * i + 1] + dy);
    }
    centerRectangle = findCenterOfRect();
}

// Each axis is undone separately, letting the shape slide along an edge. In a view 400 wide, a
// centre at x = 395 moved by (10, 3) reaches 405, so x goes back by 10 while y keeps its 3.
void AccessoriesView::checkReTranslationForXtranslation(double dx, double dy) {
    const core::Point2D c = centerRectangle;
    const double backX = c.x < 0 || c.x > frame().width() ? -dx : 0;
    const double backY = c.y < 0 || c.y > frame().height() ? -dy : 0;
    if (backX != 0 || backY != 0) rectTranslate(backX, backY);
}

// Moves one corner, so the centre follows by a quarter of the step: 8 to the right shifts it by 2.
// Midpoint handles are ignored.
void AccessoriesView::pointTranslateReshape(double dx, double dy) {
    if (geometryLocked() || curControlIndex < 0 || curControlIndex > 3 || !std::isfinite(dx) || !std::isfinite(dy)) return;
    const int i = curControlIndex;
    setCorner(i, controlLocation[2 * i] + dx, controlLocation[2 * i + 1] + dy);
    updateMidPointsAndCentre();
}

// The undo goes through pointTranslateReshape, so the dragged corner goes back and the other three
// stay put.
void AccessoriesView::checkReTranslationOfShapeForXTranslation(double dx, double dy) {
    const core::Point2D c = centerRectangle;
    const double backX = c.x < 0 || c.x > frame().width() ? -dx : 0;
    const double backY = c.y < 0 || c.y > frame().height() ? -dy : 0;
    if (backX != 0 || backY != 0) pointTranslateReshape(backX, backY);
}

void AccessoriesView::rotateRectSize(core::Point2D current, core::Point2D previous) {
    if (geometryLocked() || curControlIndex < 0 || curControlIndex > 3) return;
    const core::Point2D a{previous.x - centerRectangle.x, previous.y - centerRectangle.y};
    const core::Point2D b{current.x - centerRectangle.x, current.y - centerRectangle.y};
    // The cross and dot products give the signed angle between the two touches seen from the
    // centre: from (1, 0) to (0, 1) it is +π/2, clockwise on screen. A touch exactly on the centre
    // gives 0, hence no turn.
    rotationRectWithAngle(static_cast<float>(std::atan2(a.x * b.y - b.x * a.y, a.x * b.x + a.y * b.y)));
}

void AccessoriesView::rotationRectWithAngle(float angle) {
    if (geometryLocked() || !std::isfinite(angle)) return;
    const float s = std::sin(angle), c = std::cos(angle);
    for (int i = 0; i < 8; ++i) {
        // Both coordinates are copied first, since the x written next would otherwise corrupt the
        // new y.
        const float x = controlLocation[2 * i], y = controlLocation[2 * i + 1];
        controlLocation[2 * i] = x * c - y * s;
        controlLocation[2 * i + 1] = x * s + y * c;
    }
    // Turned about the origin; moved back so the stored centre stays where it was.
    const core::Point2D mean = findCenterOfRect();
    const double dx = mean.x - centerRectangle.x, dy = mean.y - centerRectangle.y;
    for (int i = 0; i < 8; ++i) {
        controlLocation[2 * i] = static_cast<float>(controlLocation[2 * i] - dx);
        controlLocation[2 * i + 1] = static_cast<float>(controlLocation[2 * i + 1] - dy);
    }
}

// The angle runs from 0 to π without a sign, so (0, 1) and (0, −1) both give π/2;
// translateSideRectSize recovers the direction from the component signs.
float AccessoriesView::angleVectorWithX(core::Point2D w) {
    const float x = static_cast<float>(w.x), y = static_cast<float>(w.y);
    if (std::abs(x) < smallComponent && std::abs(y) < smallComponent) return 0;
    return std::acos(x / std::sqrt(x * x + y * y));
}

float AccessoriesView::angleVectorFrom(core::Point2D a, core::Point2D b) {
    const float ax = static_cast<float>(a.x), ay = static_cast<float>(a.y), bx = static_cast<float>(b.x),
                by = static_cast<float>(b.y);
    const float la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
    if (la < smallComponent || lb < smallComponent) return 0;
    // Rounding can put the cosine of nearly parallel vectors just beyond ±1.
    return std::acos(std::clamp((ax * bx + ay * by) / (la * lb), -1.0f, 1.0f));
}

// Steps the given distance from p along a line of this steepness, with dirX and dirY (±1) choosing
// the quadrant. Slope 0.75 and distance 10 give t = 10 / 1.25 = 8, a step of 8 across and 6 down
// or up.
core::Point2D AccessoriesView::pointOnLine(core::Point2D p, float slope, float distance, float dirX, float dirY) {
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    if (std::abs(distance) < 0.001f) return {x, y};
    if (std::abs(slope) < 1e-5f) return {x + distance * dirX, y};
    if (std::isnan(slope)) return {x, y + distance * dirY};
    const float t = distance / std::sqrt(slope * slope + 1);
    return {x + t * dirX, y + std::abs(slope) * t * dirY};
}

// Slides the dragged side along the direction of its two neighbouring sides. Dragging the top of
// an unturned square by (3, −10) raises corners 0 and 1 by about 10 and drops the sideways 3.
void AccessoriesView::translateSideRectSize(core::Point2D current, core::Point2D start) {
    const int e = curControlIndex;
    if (geometryLocked() || e < 4 || e > 7) return;
    // For handle 4, the top of the first square, a and b are corners 0 and 1, and their outer
    // neighbours are 3 and 2.
    const int a = e - 4, b = (a + 1) % 4, beforeA = (a + 3) % 4, afterB = (a + 2) % 4;
    const auto& t = controlLocationTemp;
    // e1 and e2 run from the fixed corners to the dragged ones, so their sum points outwards.
    const core::Point2D e1{t[a].x - t[beforeA].x, t[a].y - t[beforeA].y};
    const core::Point2D e2{t[b].x - t[afterB].x, t[b].y - t[afterB].y};
    // Averaging the two angles gives both corners one slope, even where the neighbouring sides
    // aren't parallel, so the dragged side keeps its length and tilt.
    const float slope = std::tan((angleVectorWithX(e1) + angleVectorWithX(e2)) / 2);
    const core::Point2D sum{e1.x + e2.x, e1.y + e2.y};
    const core::Point2D drag{current.x - start.x, current.y - start.y};
    const float phi = angleVectorFrom(sum, drag);
    // The part of the drag along the outward direction, without its sign; phi supplies that below.
    const float distance = static_cast<float>(std::hypot(drag.x, drag.y) * std::abs(std::cos(double(phi))));
    const auto sign = [](double v) { return std::abs(v) < smallComponent ? 1.0f : (v < 0 ? -1.0f : 1.0f); };
    const float sx = sign(sum.x), sy = sign(sum.y);
    // Up to a right angle from outwards the drag stretches the shape; beyond that it shrinks it.
    const bool ahead = phi <= std::numbers::pi_v<float> / 2;
    const float dirX = std::abs(drag.x) <= smallComponent ? 1.0f : (ahead ? sx : -sx);
    const float dirY = std::abs(drag.y) <= smallComponent ? 1.0f : (ahead ? sy : -sy);
    const core::Point2D movedA = pointOnLine(t[a], slope, distance, dirX, dirY);
    const core::Point2D movedB = pointOnLine(t[b], slope, distance, dirX, dirY);
    // Checked before anything is written, so a failed calculation leaves the shape as it was.
    if (!finite(movedA) || !finite(movedB)) return;
    // The corners before this event, not those at the start of the gesture: if the centre would
    // leave the view, the side stays at its last accepted place.
    const core::Point2D keptA = corner(a), keptB = corner(b);
    setCorner(a, movedA.x, movedA.y);
    setCorner(b, movedB.x, movedB.y);
    if (centreOutsideView(findCenterOfRect())) {
        setCorner(a, keptA.x, keptA.y);
        setCorner(b, keptB.x, keptB.y);
    }
    updateMidPointsAndCentre();
}

float AccessoriesView::meanCornerDistance() const {
    const core::Point2D mean = findCenterOfRect();
    float sum = 0;
    for (int i = 0; i < 4; ++i) sum += static_cast<float>(getDistanceFrom(mean, corner(i)));
    return sum * 0.25f;
}

// Shrinking is never refused, so an oversized shape can come back. The size is measured before the
// step, so the last permitted enlargement may end beyond the limit.
bool AccessoriesView::isRectangleSizeOutOfRangeWithScaleFactor(float factor) const {
    if (factor < 1) return false;
    return meanCornerDistance() > std::max(frame().width(), frame().height());
}

// The counterpart for shrinking: in a view whose larger side is 400, the mean corner distance must
// be at least 40, or 20 on a tablet. Enlarging is let through.
bool AccessoriesView::shouldScaleWithMinScaleFactor(float factor) const {
    if (factor > 1) return true;
    float smallest = static_cast<float>(std::max(frame().width(), frame().height()) / 10);
    if (SpaceChecker::isIPad()) smallest /= 2;
    return meanCornerDistance() >= smallest;
}

// Saves the corners when false and puts them back when true. Midpoints aren't included, so a
// restore needs updateMidPointsAndCentre after it.
void AccessoriesView::assignTemporaryControl(bool restore) {
    if (restore)
        std::copy(temporaryControlLocation.begin(), temporaryControlLocation.end(), controlLocation.begin());
    else
        std::copy(controlLocation.begin(), controlLocation.begin() + 8, temporaryControlLocation.begin());
}

void AccessoriesView::scaleRectSize(float factor) {
    if (factor >= largestScaleStep) factor = largestScaleStep;
    if (factor <= smallestScaleStep) factor = smallestScaleStep;
    if (isRectangleSizeOutOfRangeWithScaleFactor(factor) || geometryLocked()) return;
    // A side handle is held, so a stretch is under way; its next event would rebuild that side
    // from the starting corners and clash with the scaling.
    if (curControlIndex >= 4 && curControlIndex <= 7) {
        core::log("Returning from setScale");
        return;
    }
    if (!shouldScaleWithMinScaleFactor(factor)) return;
    assignTemporaryControl(false);
    // Here i counts single floats, so this covers the four corners; the midpoints are rebuilt at
    // the end.
    for (int i = 0; i < 8; ++i) controlLocation[i] *= factor;
    const core::Point2D mean = findCenterOfRect();
    // Multiplying scales about the origin and carries the centre along: (200, 150) × 1.1 becomes
    // (220, 165), so each corner moves back by (20, 15).
    const double dx = mean.x - centerRectangle.x, dy = mean.y - centerRectangle.y;
    for (int i = 0; i < 4; ++i) setCorner(i, controlLocation[2 * i] - dx, controlLocation[2 * i + 1] - dy);
    // A scaled shape that isControlValid rejects is replaced by the corners saved before the step.
    if (!isControlValid()) assignTemporaryControl(true);
    updateMidPointsAndCentre();
}

}  // namespace pellix::accessories
