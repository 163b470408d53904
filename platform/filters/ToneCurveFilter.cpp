/*
 * Turns control points into 256-entry lookup tables and maps pixels through them. The spline is
 * solved once, in the ToneCurve constructor; lookups and the identity test then read just the
 * samples. stage() folds the composite curve into the red, green and blue ones, so a pixel costs
 * one interpolated lookup per channel. With four identity curves there is no stage.
 */
#include "platform/filters/ToneCurveFilter.hpp"

#include <algorithm>
#include <cmath>

namespace pellix::filters {
namespace {

const std::vector<core::Point2D> kStraight{{0, 0}, {0.5, 0.5}, {1, 1}};

// Second derivatives of the natural cubic spline through the points (zero at both ends).
std::vector<double> secondDerivatives(const std::vector<core::Point2D>& p) {
    const std::size_t n = p.size();
    std::vector<double> y2(n, 0.0), u(n, 0.0);
    // Forward sweep of the tridiagonal system. Fewer than three points skip it, leaving zeros and
    // so straight segments. For (0, 0), (0.5, 1), (1, 1): sig 0.5, q 2, slope −2, giving u[1] =
    // −6.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double sig = (p[i].x - p[i - 1].x) / (p[i + 1].x - p[i - 1].x);
        const double q = sig * y2[i - 1] + 2;
        y2[i] = (sig - 1) / q;
        const double slope = (p[i + 1].y - p[i].y) / (p[i + 1].x - p[i].x) - (p[i].y - p[i - 1].y) / (p[i].x - p[i - 1].x);
        u[i] = (6 * slope / (p[i + 1].x - p[i - 1].x) - sig * u[i - 1]) / q;
    }
    // Back substitution from the last point but one; n must be at least 1. The example ends with
    // second derivatives 0, −6, 0.
    for (std::size_t k = n - 1; k-- > 0;) y2[k] = y2[k] * y2[k + 1] + u[k];
    return y2;
}

class ToneCurveStage final : public ColourStage {
public:
    ToneCurveStage(const ToneCurve& composite, const ToneCurve& red, const ToneCurve& green, const ToneCurve& blue) {
        const ToneCurve* channels[3] = {&red, &green, &blue};
        // Each channel's curve followed by the composite one, sampled once.
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i) table_[c][i] = composite(channels[c]->samples()[i]);
    }
    bool isPerChannel() const override { return true; }
    void apply(const ColourRow& row) const override {
        float* planes[3] = {row.red, row.green, row.blue};
        for (int c = 0; c < 3; ++c) {
            const float* t = table_[c];
            float* p = planes[c];
            for (int i = 0; i < row.count; ++i) {
                const float x = std::clamp(p[i], 0.0f, 1.0f) * 255;
                // Capped at 254 so that k + 1 stays in the table: an input of 1 gives k = 254 and
                // fraction 1, exactly the last entry.
                const int k = std::min(static_cast<int>(x), 254);
                p[i] = t[k] + (t[k + 1] - t[k]) * (x - k);
            }
        }
    }

private:
    float table_[3][256];
};

}  // namespace

ToneCurve::ToneCurve(std::vector<core::Point2D> points) {
    // NaN has to go before the sort, whose comparison needs a consistent order.
    std::erase_if(points, [](const core::Point2D& p) { return std::isnan(p.x) || std::isnan(p.y); });
    for (auto& p : points) p = {std::clamp(p.x, 0.0, 1.0), std::clamp(p.y, 0.0, 1.0)};
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    // Two points with the same x would make the spline divide by a zero interval.
    points.erase(std::unique(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.x == b.x; }),
                 points.end());
    if (points.empty()) points = kStraight;
    const auto y2 = secondDerivatives(points);
    for (int i = 0; i < 256; ++i) {
        const double x = i / 255.0;
        double y;
        if (points.size() == 1 || x <= points.front().x) y = points.front().y;
        else if (x >= points.back().x) y = points.back().y;
        else {
            // Ends within the points, because x lies below the last one here.
            std::size_t hi = 1;
            while (points[hi].x < x) ++hi;
            const std::size_t lo = hi - 1;
            const double h = points[hi].x - points[lo].x;
            const double a = (points[hi].x - x) / h, b = (x - points[lo].x) / h;
            y = a * points[lo].y + b * points[hi].y + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * h * h / 6;
        }
        // A cubic can overshoot its control points, so the result is clamped again.
        samples_[i] = static_cast<float>(std::clamp(y, 0.0, 1.0));
    }
}

float ToneCurve::operator()(float x) const {
    const float at = std::clamp(x, 0.0f, 1.0f) * 255;
    const int k = std::min(static_cast<int>(at), 254);
    return samples_[k] + (samples_[k + 1] - samples_[k]) * (at - k);
}

bool ToneCurve::isIdentity() const {
    // Compares samples, not points: any points on the diagonal from 0 to 1 count as identity, with
    // a margin for rounding.
    for (int i = 0; i < 256; ++i)
        if (std::abs(samples_[i] - i / 255.0f) > 1e-6f) return false;
    return true;
}

ToneCurveFilter::ToneCurveFilter() : composite_(kStraight), red_(kStraight), green_(kStraight), blue_(kStraight) {}

ColourStagePtr ToneCurveFilter::stage() const {
    if (composite_.isIdentity() && red_.isIdentity() && green_.isIdentity() && blue_.isIdentity()) return nullptr;
    return std::make_shared<ToneCurveStage>(composite_, red_, green_, blue_);
}

}  // namespace pellix::filters
