/*
 * Turns a drag of the thumb into a value and draws that value as a thumb on a two-coloured track.
 * thumbRect maps a value to a place and valueForThumbCentre maps a place back, so a change to one
 * needs the matching change in the other, or the thumb drifts from the finger. value_ changes only
 * in setValue, which clamps it and asks for a redraw. beginTracking records the grab offset and
 * starting value that the later tracking calls rely on.
 */
#include "platform/ui/Slider.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/GraphicsContext.hpp"

namespace pellix::ui {
namespace {
constexpr double thumbDiameter = 28;
constexpr double trackHeight = 2;
constexpr double grabMargin = 10;
}  // namespace

Slider::Slider(core::Rect2D frame) : Control(frame) {}

void Slider::setValue(double value) {
    if (std::isnan(value)) return;
    // std::clamp requires an upper limit that is not below the lower one, hence the inner max.
    value = std::clamp(value, minimum_, std::max(minimum_, maximum_));
    if (value == value_) return;
    value_ = value;
    setNeedsDisplay();
}

void Slider::setMinimumValue(double minimum) {
    if (std::isnan(minimum)) return;
    minimum_ = minimum;
    if (maximum_ < minimum_) maximum_ = minimum_;
    // Brings the value into the new range. The redraw below is still needed when the value stays
    // the same, because the thumb's place depends on the limits too.
    setValue(value_);
    setNeedsDisplay();
}

void Slider::setMaximumValue(double maximum) {
    if (std::isnan(maximum)) return;
    maximum_ = maximum;
    if (minimum_ > maximum_) minimum_ = maximum_;
    setValue(value_);
    setNeedsDisplay();
}

void Slider::setThumbImage(img::ImagePtr image, ControlState state) {
    if (image)
        thumbImages_[state] = std::move(image);
    else
        thumbImages_.erase(state);
    setNeedsDisplay();
}

img::ImagePtr Slider::currentThumbImage() const {
    // An image for the exact current state wins, then the normal one; with neither, draw paints a
    // plain thumb.
    if (auto it = thumbImages_.find(state()); it != thumbImages_.end()) return it->second;
    if (auto it = thumbImages_.find(controlStateNormal); it != thumbImages_.end()) return it->second;
    return nullptr;
}

core::Rect2D Slider::trackRect(const core::Rect2D& b) const {
    return {{b.minX(), b.minY() + (b.height() - trackHeight) / 2}, {b.width(), trackHeight}};
}

core::Rect2D Slider::thumbRect(const core::Rect2D& b, const core::Rect2D& track, double value) const {
    const img::ImagePtr image = currentThumbImage();
    const core::Size2D size = image ? image->size() : core::Size2D{thumbDiameter, thumbDiameter};
    const double range = maximum_ - minimum_;
    const double fraction = range > 0 ? (value - minimum_) / range : 0;
    // The centre stays half a thumb inside each end of the track. On a track 200 wide starting at
    // 0, a thumb 28 wide has its centre at 14 for a fraction of 0, at 100 for 0.5 and at 186 for
    // 1.
    const double centreX = track.minX() + size.width / 2 + (track.width() - size.width) * fraction;
    return {{centreX - size.width / 2, b.midY() - size.height / 2}, size};
}

double Slider::valueForThumbCentre(double x) const {
    const core::Rect2D track = trackRect(bounds());
    const double thumbWidth = thumbRect(bounds(), track, value_).width();
    const double travel = track.width() - thumbWidth;
    // Undoes thumbRect: on that same track a centre at 100 gives (100 - 14) / 172 = 0.5. A thumb
    // as wide as the track has no travel and yields the minimum.
    const double fraction = travel > 0 ? std::clamp((x - track.minX() - thumbWidth / 2) / travel, 0.0, 1.0) : 0;
    return minimum_ + fraction * (maximum_ - minimum_);
}

void Slider::draw(GraphicsContext& context, const core::Rect2D& rect) const {
    const core::Rect2D track = trackRect(rect);
    const core::Rect2D thumb = thumbRect(rect, track, value_);
    const double split = thumb.midX();
    const double radius = track.height() / 2;
    const Color filled = minimumTrackTintColor.value_or(Color::systemBlue());
    const Color empty = maximumTrackTintColor.value_or(Color::gray(0.78));
    context.saveGState();
    // The whole rounded track is filled twice, each time clipped to one side of the thumb's
    // centre, so its outer ends are round and the join is straight.
    context.clipToRect({track.origin, {split - track.minX(), track.height()}});
    context.fillRoundedRect(track, radius, filled);
    context.restoreGState();
    context.saveGState();
    context.clipToRect({{split, track.minY()}, {track.maxX() - split, track.height()}});
    context.fillRoundedRect(track, radius, empty);
    context.restoreGState();
    if (const img::ImagePtr image = currentThumbImage()) {
        context.drawImage(*image, thumb);
        return;
    }
    // A soft edge under a plain thumb.
    context.fillEllipse(thumb.insetBy(-1, -1).standardized(), Color::black().withAlpha(0.08));
    context.fillEllipse(thumb.insetBy(-0.5, -0.5), Color::black().withAlpha(0.12));
    context.fillEllipse(thumb, thumbTintColor.value_or(Color::white()));
}

bool Slider::beginTracking(const Touch& touch, const TouchEvent*) {
    const core::Point2D p = touch.locationIn(this);
    const core::Rect2D thumb = thumbRect(bounds(), trackRect(bounds()), value_);
    if (!thumb.insetBy(-grabMargin, -grabMargin).contains(p)) return false;
    // Remembers how far off centre the finger landed, so the thumb does not jump to it on the
    // first move.
    grabOffset_ = p.x - thumb.midX();
    valueAtStart_ = value_;
    return true;
}

bool Slider::continueTracking(const Touch& touch, const TouchEvent* event) {
    const double before = value_;
    setValue(valueForThumbCentre(touch.locationIn(this).x - grabOffset_));
    // Compared after clamping, so dragging on past an end of the track sends nothing more.
    if (isContinuous && value_ != before) sendActions(controlValueChanged, event);
    return true;
}

void Slider::endTracking(const Touch* touch, const TouchEvent* event) {
    if (!isContinuous && value_ != valueAtStart_) sendActions(controlValueChanged, event);
}

}  // namespace pellix::ui
