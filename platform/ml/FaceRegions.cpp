/*
 * Turns one face's landmarks into polygons in frame pixels, working in axes that tilt with the
 * face. FaceRegions::of rejects unusable faces; the constructor sets the origin at the brow
 * centre, the unit up and right directions, and the lengths that scale later offsets. The region
 * methods only read this state, joining runs of landmarks or placing points with along. mirrored
 * uses the same axes, with the middle and jaw lines stored at construction.
 */
#include "platform/ml/FaceRegions.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <span>
#include <vector>

namespace pellix::ml {
namespace {

// How far outside the frame, in frame sizes, a face's points may lie. Beyond, the face is not in
// the picture, and its coordinates would overflow polygon filling.
constexpr float kReach = 2;

float length(cv::Point2f v) { return std::hypot(v.x, v.y); }

// The sideways position of a polyline at a height, its points in the face's axes (x sideways, y
// up); the nearer end's for heights beyond it.
float sidewaysAt(std::span<const cv::Point2f> line, float height) {
    // Holds the sideways position of the line's end nearest in height, for when no segment spans
    // the height asked for.
    float best = 0, nearest = INFINITY;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const float h0 = line[i].y, h1 = line[i + 1].y;
        const float x0 = line[i].x, x1 = line[i + 1].x;
        // The first segment that spans the height decides: from (0, 10) to (4, 20), height 15
        // gives 2. Level segments are passed over, as they would divide by zero.
        if ((height - h0) * (height - h1) <= 0 && h0 != h1) return x0 + (x1 - x0) * (height - h0) / (h1 - h0);
        for (const auto& [h, x] : {std::pair{h0, x0}, {h1, x1}})
            if (std::abs(height - h) < nearest) nearest = std::abs(height - h), best = x;
    }
    return best;
}

Polygon joined(Polygon a, const Polygon& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

std::optional<FaceRegions> FaceRegions::of(const FaceHint& face, cv::Size frame) {
    // For a 500 by 400 frame the reach is 1000, so x may run from -1000 to 1500 and y from -1000
    // to 1400.
    const double reach = kReach * std::max(frame.width, frame.height);
    for (const core::Point2D& p : face.landmarks68)
        if (p.x < -reach || p.y < -reach || p.x > frame.width + reach || p.y > frame.height + reach)
            return std::nullopt;
    FaceRegions regions(face);
    // Written as a negated test so that a NaN width or height is turned away too.
    if (!(regions.faceWidth_ >= 2 && regions.faceHeight_ >= 2)) return std::nullopt;
    return regions;
}

FaceRegions::FaceRegions(const FaceHint& face) {
    for (int i = 0; i < 68; ++i) points_[i] = {float(face.landmarks68[i].x), float(face.landmarks68[i].y)};
    cv::Point2f browCentre(0, 0);
    for (int i = 17; i <= 26; ++i) browCentre += d(i);
    // Ten brow points were summed, hence the tenth.
    origin_ = browCentre * 0.1f;
    const cv::Point2f rise = origin_ - d(8);
    faceHeight_ = length(rise);
    faceWidth_ = length(d(16) - d(0));
    noseLength_ = length(d(33) - d(27));
    // The fixed direction avoids dividing by zero when the chin coincides with the brow centre;
    // `of` then rejects the face for its height.
    up_ = faceHeight_ > 0 ? rise * (1 / faceHeight_) : cv::Point2f(0, -1);
    // Up turned by a quarter: picture y grows downwards, so an upright face has up (0, -1) and
    // right (1, 0).
    right_ = {-up_.y, up_.x};
    browTop_ = 0;
    for (int i = 17; i <= 26; ++i) browTop_ = std::max(browTop_, (d(i) - origin_).dot(up_));
    const auto inAxes = [&](int i) { return cv::Point2f((d(i) - origin_).dot(right_), (d(i) - origin_).dot(up_)); };
    constexpr int middle[] = {27, 28, 29, 30, 33, 51, 62, 66, 57, 8};
    for (std::size_t i = 0; i < middleLine_.size(); ++i) middleLine_[i] = inAxes(middle[i]);
    // Both halves start at the ear end and finish at the chin, so they meet in d8.
    for (int i = 0; i <= 8; ++i) leftJaw_[i] = inAxes(i), rightJaw_[i] = inAxes(16 - i);
}

cv::Rect2f FaceRegions::bounds() const {
    return cv::boundingRect(std::vector<cv::Point2f>(points_.begin(), points_.end()));
}

float FaceRegions::mouthWidth() const { return length(d(54) - d(48)); }

Polygon FaceRegions::run(int first, int last) const {
    Polygon out;
    const int step = first <= last ? 1 : -1;
    // The end is tested after the point is added, so both ends are included and first == last
    // gives a single point.
    for (int i = first;; i += step) {
        out.push_back(d(i));
        if (i == last) break;
    }
    return out;
}

// The jaw runs from image-left to image-right, so the brows must come back the other way, or the
// outline would cross itself.
Polygon FaceRegions::face() const { return joined(run(0, 16), run(26, 17)); }

Polygon FaceRegions::skin() const {
    Polygon brows = run(26, 17);
    for (cv::Point2f& p : brows) p += up_ * (0.6f * noseLength_);
    return joined(run(0, 16), brows);
}

Polygon FaceRegions::upperLip() const { return joined(run(48, 54), run(64, 60)); }

// The outer edge ends at d48, steps in to d60 and returns along the inner edge, which leaves the
// mouth opening out.
Polygon FaceRegions::lowerLip() const { return joined(joined(run(54, 59), {d(48), d(60)}), run(67, 64)); }

Polygon FaceRegions::mouthInterior() const { return run(60, 67); }

// The brow landmarks form a mere line, so it is shifted both ways to give it thickness: a nose 40
// pixels long makes a band 10 pixels thick.
Polygon FaceRegions::brow(int which) const {
    const Polygon line = which == 0 ? run(17, 21) : run(22, 26);
    const cv::Point2f half = up_ * (0.125f * noseLength_);
    Polygon out;
    for (const cv::Point2f& p : line) out.push_back(p + half);
    for (auto it = line.rbegin(); it != line.rend(); ++it) out.push_back(*it - half);
    return out;
}

Polygon FaceRegions::eye(int which) const { return which == 0 ? run(36, 41) : run(42, 47); }

Polygon FaceRegions::nose() const {
    // The two upper side points are d29 moved out by the distance from d33 to each nostril end,
    // which gives the bridge a width that the landmarks on it lack.
    return {d(27), d(29) + (d(31) - d(33)), d(31), d(32), d(33), d(34), d(35), d(29) + (d(35) - d(33))};
}

Polygon FaceRegions::neck() const {
    const cv::Point2f down = up_ * (-0.6f * faceHeight_);
    return joined(run(5, 11), {d(11) + down, d(5) + down});
}

Polygon FaceRegions::lowerFace() const { return joined(run(2, 14), run(35, 31)); }

Polygon FaceRegions::foreheadBand(float lift) const {
    Polygon lifted = run(26, 17);
    for (cv::Point2f& p : lifted) p += up_ * (lift * noseLength_);
    return joined(run(17, 26), lifted);
}

Polygon FaceRegions::hairSeedBand() const {
    // Measured along the face's own sideways axis, so tilt does not matter: ears at -50 and 50
    // give an inset of 10 and a band from -40 to 40.
    const float left = (d(0) - origin_).dot(right_), right = (d(16) - origin_).dot(right_);
    const float inset = 0.1f * (right - left);
    const float low = browTop_ + 0.6f * noseLength_, high = browTop_ + 0.6f * faceHeight_;
    return {along(left + inset, low), along(right - inset, low), along(right - inset, high),
            along(left + inset, high)};
}

std::array<Polygon, 2> FaceRegions::longHairZones() const {
    const cv::Point2f out = right_ * (0.45f * faceWidth_), down = up_ * (-1.6f * faceHeight_);
    return {Polygon{d(0) - out, d(0), d(4), d(4) + down, d(0) - out + down},
            Polygon{d(16), d(16) + out, d(16) + out + down, d(12) + down, d(12)}};
}

cv::RotatedRect FaceRegions::headEllipse() const {
    const float middle = ((d(0) + d(16)) * 0.5f - origin_).dot(right_);
    // RotatedRect takes its angle in degrees, while atan2 gives radians.
    const float degrees = std::atan2(right_.y, right_.x) * 180.0f / float(CV_PI);
    return {along(middle, 0.1f * faceHeight_), cv::Size2f(1.3f * faceWidth_, 1.6f * faceHeight_), degrees};
}

namespace {
// Far enough from the face to reach past every corner of the frame.
float beyondFrame(cv::Size frame, cv::Point2f origin) { return 2.0f * float(frame.width + frame.height) + length(origin); }
}  // namespace

Polygon FaceRegions::aboveBrows(cv::Size frame) const {
    // The other three sides lie past the frame at any tilt, so once clipped only the line at the
    // brow top shows.
    const float far = beyondFrame(frame, origin_);
    return {along(-far, browTop_), along(far, browTop_), along(far, browTop_ + far), along(-far, browTop_ + far)};
}

Polygon FaceRegions::belowChin(cv::Size frame) const {
    const float far = beyondFrame(frame, origin_), chin = -faceHeight_;
    return {along(-far, chin), along(far, chin), along(far, chin - far), along(-far, chin - far)};
}

cv::Point2f FaceRegions::mirrored(cv::Point2f p) const {
    const float height = (p - origin_).dot(up_), sideways = (p - origin_).dot(right_);
    const float centre = sidewaysAt(middleLine_, height);
    const float left = sidewaysAt(leftJaw_, height);
    const float right = sidewaysAt(rightJaw_, height);
    // The middle line and both jaw halves end at d8, so the widths shrink to nothing at the chin;
    // the least value keeps the divisions below finite.
    const float toLeft = std::max(1e-3f, centre - left), toRight = std::max(1e-3f, right - centre);
    // The share of the way to the jaw is kept, not the distance: with the centre at 0, left at -40
    // and right at 60, a point at -20 is halfway out and lands on 30.
    const float across = sideways < centre ? centre + (centre - sideways) / toLeft * toRight
                                           : centre - (sideways - centre) / toRight * toLeft;
    return along(across, height);
}

std::array<Polygon, 3> FaceRegions::skinSamples() const {
    const cv::Point2f halfWidth = right_ * (0.04f * faceWidth_);
    // The cheek outlines pass through eye, mouth and jaw points; shrinking them to half about
    // their centres keeps those edges out of the skin samples.
    return {scaledAboutCentre({d(41), d(40), d(31), d(48), d(3), d(1)}, 0.5f),
            scaledAboutCentre({d(47), d(46), d(15), d(13), d(54), d(35)}, 0.5f),
            Polygon{d(28) - halfWidth, d(28) + halfWidth, d(30) + halfWidth, d(30) - halfWidth}};
}

Polygon FaceRegions::foreheadSample() const {
    // The sample starts a little above the brow line, to leave out the brow's own hair.
    const cv::Point2f low = up_ * (0.2f * noseLength_), high = up_ * (0.5f * noseLength_);
    return {d(19) + low, d(24) + low, d(24) + high, d(19) + high};
}

}  // namespace pellix::ml
