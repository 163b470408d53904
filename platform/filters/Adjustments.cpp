/*
 * Turns the parameters of the colour filters into steps that rewrite rows of red, green and blue
 * floats in place. Each stage() answers null at the neutral setting, else a new step holding its
 * own copy of the parameters, which later setter calls do not touch. Brightness, contrast, RGB and
 * exposure share the affine step; saturation and HSB share the saturation step. The steps clamp
 * what they write to 0 … 1.
 */
#include "platform/filters/Adjustments.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <tuple>

namespace pellix::filters {
namespace {

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// A step that knows its own kind and parameters (`parameters()`, a tuple of them), so that a chain
// run again with nothing changed can be recognised.
template <class Self>
class ComparableStage : public ColourStage {
public:
    // A step of another type fails the cast and counts as different. The tuples hold references
    // but compare the values behind them, so parameters() must list everything that affects the
    // result: a value left out would let a changed step pass as unchanged.
    bool sameAs(const ColourStage& other) const override {
        const auto* same = dynamic_cast<const Self*>(&other);
        return same && same->parameters() == static_cast<const Self*>(this)->parameters();
    }
};

// c × scale + offset per channel.
class AffineStage final : public ComparableStage<AffineStage> {
public:
    AffineStage(std::array<float, 3> scale, std::array<float, 3> offset) : scale_(scale), offset_(offset) {}
    auto parameters() const { return std::tie(scale_, offset_); }
    bool isPerChannel() const override { return true; }
    void apply(const ColourRow& row) const override {
        float* planes[3] = {row.red, row.green, row.blue};
        for (int c = 0; c < 3; ++c) {
            float* p = planes[c];
            const float k = scale_[c], o = offset_[c];
            for (int i = 0; i < row.count; ++i) p[i] = clamp01(p[i] * k + o);
        }
    }

private:
    std::array<float, 3> scale_, offset_;
};

ColourStagePtr affine(std::array<float, 3> scale, std::array<float, 3> offset) {
    return std::make_shared<AffineStage>(scale, offset);
}

// Luminance weights of the saturation and the white balance.
constexpr float kRed = 0.2125f, kGreen = 0.7154f, kBlue = 0.0721f;

// Colours scaled by `scale` (1: as they are), then moved away from their luminance by `s`.
class SaturationStage final : public ComparableStage<SaturationStage> {
public:
    explicit SaturationStage(float saturation, float scale = 1) : s_(saturation), scale_(scale) {}
    auto parameters() const { return std::tie(s_, scale_); }
    void apply(const ColourRow& row) const override {
        float *r = row.red, *g = row.green, *b = row.blue;
        for (int i = 0; i < row.count; ++i) {
            // Scaling and clamping come before the luminance is taken, so the saturation works on
            // the brightened colour.
            const float red = clamp01(r[i] * scale_), green = clamp01(g[i] * scale_), blue = clamp01(b[i] * scale_);
            // The weights add up to 1, so a grey has its own value as luminance and keeps it
            // whatever the saturation.
            const float y = red * kRed + green * kGreen + blue * kBlue;
            // With s_ 0 only the luminance is left: pure red becomes the grey 0.2125. With s_ 2
            // each channel's distance from it doubles.
            r[i] = clamp01(y + (red - y) * s_);
            g[i] = clamp01(y + (green - y) * s_);
            b[i] = clamp01(y + (blue - y) * s_);
        }
    }

private:
    float s_, scale_;
};

using Matrix3 = std::array<std::array<double, 3>, 3>;

// The product a × b: applied to a colour, b acts first and then a.
Matrix3 multiply(const Matrix3& a, const Matrix3& b) {
    Matrix3 m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
    return m;
}

// Cofactors divided by the determinant, which must not be zero.
Matrix3 inverse(const Matrix3& m) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Rows follow j and columns follow i, which transposes the cofactors; going round
            // cyclically gives them their signs without a separate factor.
            const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
            r[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
        }
    return r;
}

// Red, green, blue to luma and the two chroma axes (YIQ).
constexpr Matrix3 kToYIQ{{{0.299, 0.587, 0.114}, {0.595716, -0.274453, -0.321263}, {0.211456, -0.522591, 0.311135}}};

class MatrixStage final : public ComparableStage<MatrixStage> {
public:
    explicit MatrixStage(const Matrix3& m) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m_[i][j] = static_cast<float>(m[i][j]);
    }
    auto parameters() const { return std::tie(m_); }
    void apply(const ColourRow& row) const override {
        float *r = row.red, *g = row.green, *b = row.blue;
        for (int i = 0; i < row.count; ++i) {
            // All three channels are read before one is written, since each result needs the old
            // values of all three.
            const float x = r[i], y = g[i], z = b[i];
            r[i] = clamp01(m_[0][0] * x + m_[0][1] * y + m_[0][2] * z);
            g[i] = clamp01(m_[1][0] * x + m_[1][1] * y + m_[1][2] * z);
            b[i] = clamp01(m_[2][0] * x + m_[2][1] * y + m_[2][2] * z);
        }
    }

private:
    std::array<std::array<float, 3>, 3> m_;
};

// Each channel overlaid with a warm orange, mixed in by the temperature's weight (negative
// weights push away from it, towards blue).
class WhiteBalanceStage final : public ComparableStage<WhiteBalanceStage> {
public:
    explicit WhiteBalanceStage(float weight) : t_(weight) {}
    auto parameters() const { return std::tie(t_); }
    void apply(const ColourRow& row) const override {
        static constexpr float warm[3] = {0.93f, 0.54f, 0.0f};
        float* planes[3] = {row.red, row.green, row.blue};
        for (int c = 0; c < 3; ++c) {
            float* p = planes[c];
            const float w = warm[c];
            for (int i = 0; i < row.count; ++i) {
                const float v = p[i];
                // Dark values are multiplied and light ones screened; the halves meet at 0.5,
                // where a w of 0.54 gives 0.54 either way. Black and white stay as they are.
                const float overlay = v < 0.5f ? 2 * v * w : 1 - 2 * (1 - v) * (1 - w);
                // A negative weight goes the other way from the overlay: at −0.8 a blue of 0.5,
                // whose overlay is 0, rises to 0.9.
                p[i] = clamp01(v + (overlay - v) * t_);
            }
        }
    }

private:
    float t_;
};

}  // namespace

ColourStagePtr BrightnessFilter::stage() const {
    if (brightness_ == 0) return nullptr;
    return affine({1, 1, 1}, {brightness_, brightness_, brightness_});
}

ColourStagePtr SaturationFilter::stage() const {
    if (saturation_ == 1) return nullptr;
    return std::make_shared<SaturationStage>(saturation_);
}

ColourStagePtr ContrastFilter::stage() const {
    if (contrast_ == 1) return nullptr;
    // Keeps 0.5 in place: a contrast of 2 gives the offset −0.5, so 0.75 goes to 1 and 0.25 to 0.
    const float offset = 0.5f - 0.5f * contrast_;
    return affine({contrast_, contrast_, contrast_}, {offset, offset, offset});
}

ColourStagePtr HueFilter::stage() const {
    // Whole turns drop out and the sign stays: 720 gives 0 and no step, −450 gives −90.
    const double turn = std::fmod(static_cast<double>(hue_), 360.0);
    if (turn == 0) return nullptr;
    // The chroma plane turned against the hue angle, luma kept.
    const double phi = -turn * std::numbers::pi / 180;
    const Matrix3 rotation{{{1, 0, 0}, {0, std::cos(phi), -std::sin(phi)}, {0, std::sin(phi), std::cos(phi)}}};
    // Read from right to left: to YIQ, turned, and back to red, green and blue. Folding this into
    // one matrix leaves a single multiplication per pixel.
    return std::make_shared<MatrixStage>(multiply(inverse(kToYIQ), multiply(rotation, kToYIQ)));
}

ColourStagePtr WhiteBalanceFilter::stage() const {
    if (temperature_ == 5000) return nullptr;
    // Cooler temperatures act faster than warmer ones: 3000 K weighs −0.8, 7000 K weighs 0.12.
    const float d = temperature_ - 5000;
    // The weight is not held to 1: 40000 K weighs 2.1 and goes past the overlay, with the step
    // clamping the result.
    const float weight = d < 0 ? 0.0004f * d : 0.00006f * d;
    return std::make_shared<WhiteBalanceStage>(weight);
}

ColourStagePtr HSBFilter::stage() const {
    if (brightness_ == 1 && saturation_ == 1) return nullptr;
    // The constructor takes the saturation first; the brightness is its scale.
    return std::make_shared<SaturationStage>(saturation_, brightness_);
}

ColourStagePtr RGBFilter::stage() const {
    if (red_ == 1 && green_ == 1 && blue_ == 1) return nullptr;
    return affine({red_, green_, blue_}, {0, 0, 0});
}

ColourStagePtr ExposureFilter::stage() const {
    if (exposure_ == 0) return nullptr;
    // An exposure of 1 doubles the channels and −1 halves them.
    const float k = std::exp2(exposure_);
    return affine({k, k, k}, {0, 0, 0});
}

}  // namespace pellix::filters
