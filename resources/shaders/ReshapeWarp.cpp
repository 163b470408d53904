/*
 * Turns a finger's stroke into small Gaussian pushes and answers, for a point of the result, how
 * far away its source lies. The constructor derives the falloff and the longest step allowed, then
 * addSegment cuts each pair of joined points into entries of steps_, in stroke order. Both lookups
 * walk that list from last to first, one for a single point, the other for kLanes points together.
 * An empty list displaces nothing.
 */
#include "resources/shaders/ReshapeWarp.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace pellix::shaders {
namespace {

// A push smaller than this (pixels) reads the same source texel: the sampler's weights are 1/256.
constexpr float kNegligible = 1.0f / 1024;
// The steepest slope of exp(−r² / (2 s²)) is e^(−1/2) / s; no step may slope more than half.
constexpr float kSteepest = 0.60653066f;
constexpr float kMaxStepSlope = 0.5f;
// A single segment splits into at most this many steps; a jump across the whole picture with a
// small brush pushes less far than the finger went, rather than folding.
constexpr int kMaxStepsPerSegment = 64;

// Atomic, so fields built on different threads still get distinct numbers.
std::atomic<std::uint64_t> generations{0};

// exp(−t) for t ≥ 0 to about 1e-7, in plain arithmetic so that loops over several points vectorise:
// 2^z for z = −t·log2(e), its whole part put in the exponent, its fraction by polynomial.
inline float negativeExp(float t) {
    // The lower bound keeps whole + 127 at 1 or more, the exponent of a normal float; a huge t
    // gives about 1e-38, not 0.
    const float z = std::max(-126.0f, -t * 1.44269504f);
    int whole = static_cast<int>(z);
    // The cast rounds towards zero: z = −2.3 gives −2, corrected here to −3, which leaves f = 0.7.
    whole -= z < static_cast<float>(whole);
    const float f = z - static_cast<float>(whole);
    const float p =
        1 + f * (0.693147182f + f * (0.240226507f + f * (0.0555041087f + f * (0.00961812911f + f * 0.00133335581f))));
    const std::uint32_t bits = static_cast<std::uint32_t>(whole + 127) << 23;
    float scale;
    std::memcpy(&scale, &bits, 4);
    return p * scale;
}

int floorIn(float v, int limit) { return static_cast<int>(std::clamp(std::floor(v), 0.0f, float(limit))); }
int ceilIn(float v, int limit) { return static_cast<int>(std::clamp(std::ceil(v), 0.0f, float(limit))); }

}  // namespace

ReshapeField::ReshapeField(float area, float sigma, std::int64_t count, const float* points, std::size_t pairs,
                           bool refine, int width, int height)
    : generation(++generations) {
    if (width <= 0 || height <= 0) return;
    const float radius = area * static_cast<float>(width);
    if (!(std::isfinite(radius) && radius >= 1) || !(std::isfinite(sigma) && sigma > 0)) return;
    radius_ = std::min(radius, 4.0f * static_cast<float>(std::max(width, height)));
    const float spread = std::min(sigma, 1.0f) * radius_;
    inverseTwoVariance_ = 1 / (2 * spread * spread);
    rimValue_ = std::exp(-radius_ * radius_ * inverseTwoVariance_);
    // Taking off the rim's value and rescaling makes the weight 1 at the centre and 0 at the
    // radius, without a jump. Sigma's cap of 1 keeps rimValue_ below 0.61, so the divisor stays
    // clear of zero.
    rimScale_ = 1 / (1 - rimValue_);
    // For radius 100 and sigma 0.5, spread is 50, rimScale_ about 1.157 and the longest step about
    // 35.6 pixels.
    maxStep_ = kMaxStepSlope * spread / (kSteepest * rimScale_);
    gridStep = std::clamp(static_cast<int>(spread / 3), 1, 8);

    const std::int64_t used = std::clamp<std::int64_t>(count, 0, std::min<std::int64_t>(kMaxPoints, pairs));
    const float strength = refine ? kRefineStrength : 1.0f;
    gpu::float2 previous;
    bool previousInStroke = false;
    for (std::int64_t i = 0; i < used; ++i) {
        const float x = points[2 * i], y = points[2 * i + 1];
        // A negative x or a non-finite coordinate breaks the stroke: A, B, (−1, 0), C, D gives
        // only the segments AB and CD.
        const bool inStroke = std::isfinite(x) && std::isfinite(y) && x >= 0;
        const gpu::float2 point{x * static_cast<float>(width), y * static_cast<float>(height)};
        if (inStroke && previousInStroke) addSegment(previous, point, strength);
        previous = point;
        previousInStroke = inStroke;
    }
    if (steps_.empty()) return;
    float left = steps_[0].x, right = left, top = steps_[0].y, bottom = top;
    for (const ReshapeStep& s : steps_) {
        const float reach = std::sqrt(s.reach2);
        left = std::min(left, s.x - reach);
        right = std::max(right, s.x + reach);
        top = std::min(top, s.y - reach);
        bottom = std::max(bottom, s.y + reach);
    }
    x0 = floorIn(left, width);
    x1 = ceilIn(right, width);
    y0 = floorIn(top, height);
    y1 = ceilIn(bottom, height);
    if (x0 >= x1 || y0 >= y1) steps_.clear();
}

void ReshapeField::addSegment(gpu::float2 from, gpu::float2 to, float strength) {
    const gpu::float2 path = to - from;
    const gpu::float2 move = path * strength;
    const float length = std::sqrt(move.x * move.x + move.y * move.y);
    if (!(length > 0) || !std::isfinite(length)) return;
    // With maxStep_ 35.6, a move of 100 makes 3 steps of 33.3; one of 5000 would need 141, so it
    // gets 64 of 35.6.
    const int steps = std::min(kMaxStepsPerSegment, static_cast<int>(std::ceil(length / maxStep_)));
    const float stepLength = std::min(length / static_cast<float>(steps), maxStep_);
    const gpu::float2 stepMove = move * (stepLength / length);
    // Beyond this squared distance the step moves nothing that a read could show.
    const float floorValue = rimValue_ + kNegligible / (stepLength * rimScale_);
    // The weight peaks at 1, so such a step is no longer than kNegligible and shows nowhere.
    if (floorValue >= 1) return;
    const float reach2 = std::min(radius_ * radius_, -std::log(floorValue) / inverseTwoVariance_);
    for (int j = 1; j <= steps; ++j) {
        // Centres follow the finger's full path even when strength shortens the move. Each sits at
        // its step's end, so the pixel there reads from where the push began.
        const gpu::float2 end = from + path * (static_cast<float>(j) / static_cast<float>(steps));
        steps_.push_back({end.x, end.y, stepMove.x, stepMove.y, reach2});
    }
}

gpu::float2 ReshapeField::displacement(float px, float py) const {
    float x = px, y = py;
    // This is an inverse map, so the last push is undone first, and earlier ones act on the point
    // already moved back.
    for (auto s = steps_.rbegin(); s != steps_.rend(); ++s) {
        const float dx = x - s->x, dy = y - s->y;
        const float d2 = dx * dx + dy * dy;
        if (d2 >= s->reach2) continue;
        const float w = std::max(0.0f, (negativeExp(d2 * inverseTwoVariance_) - rimValue_) * rimScale_);
        x -= s->moveX * w;
        y -= s->moveY * w;
    }
    return {x - px, y - py};
}

void ReshapeField::displacements(float* xs, float* ys) const {
    float x[kLanes], y[kLanes];
    std::copy_n(xs, kLanes, x);
    std::copy_n(ys, kLanes, y);
    for (auto s = steps_.rbegin(); s != steps_.rend(); ++s) {
        float d2[kLanes];
        // Starting at reach2, this stays there when no lane is inside, and the whole step is
        // skipped.
        float nearest = s->reach2;
        for (int k = 0; k < kLanes; ++k) {
            const float dx = x[k] - s->x, dy = y[k] - s->y;
            d2[k] = dx * dx + dy * dy;
            nearest = std::min(nearest, d2[k]);
        }
        if (nearest >= s->reach2) continue;
        for (int k = 0; k < kLanes; ++k) {
            const float g = (negativeExp(d2[k] * inverseTwoVariance_) - rimValue_) * rimScale_;
            // Lanes out of reach get weight 0 instead of a branch, matching displacement().
            const float w = d2[k] < s->reach2 ? std::max(0.0f, g) : 0.0f;
            x[k] -= s->moveX * w;
            y[k] -= s->moveY * w;
        }
    }
    // xs and ys still hold the points passed in; they become offsets only here.
    for (int k = 0; k < kLanes; ++k) {
        xs[k] = x[k] - xs[k];
        ys[k] = y[k] - ys[k];
    }
}

}  // namespace pellix::shaders
