#include "effects/JQVignetteFilter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/Console.hpp"

namespace pellix {
namespace {

// Entries of the distance table: with the start at the centre, as the lens blur has it, the change
// read from it stays within a tenth of a level of the formula.
constexpr int kTableSize = 8192;

// GLSL's smoothstep; edges in the wrong order make a plain step at the first.
double smoothstep(double edge0, double edge1, double x) {
    if (!(edge1 > edge0)) return x >= edge0 ? 1 : 0;
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

std::string format(const char* pattern, double a, double b = 0) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

}  // namespace

JQVignetteFilter::JQVignetteFilter() : ProgramFilter(1, [this](const filters::ProgramRow& r) { row(r); }) {
    setVignetteCenter({0.5, 0.5});
    setVignetteColor({0, 0, 0});
    setVignetteStart(0.5);
    setVignetteEnd(0.25);
    setInnerBrightness(0);
    setOuterBrightness(0);
    setImageSize({1, 1});
}

void JQVignetteFilter::setVignetteCenter(core::Point2D center) {
    if (!std::isfinite(center.x) || !std::isfinite(center.y)) return;
    vignetteCenter_ = center;
    setPoint("vignetteCenter", center);
}

void JQVignetteFilter::setVignetteColor(std::array<float, 3> color) {
    vignetteColor_ = color;
    setFloatVec3("vignetteColor", color);
}

void JQVignetteFilter::setVignetteStart(double start) {
    if (std::isnan(start)) return;
    vignetteStart_ = start;
    setFloat("vignetteStart", static_cast<float>(start));
}

void JQVignetteFilter::setVignetteEnd(double end) {
    if (std::isnan(end)) return;
    vignetteEnd_ = end;
    setFloat("vignetteEnd", static_cast<float>(end));
}

void JQVignetteFilter::setInnerBrightness(double brightness) {
    if (std::isnan(brightness)) return;
    innerBrightness_ = brightness;
    setFloat("innerBrightness", static_cast<float>(brightness));
}

void JQVignetteFilter::setOuterBrightness(double brightness) {
    if (std::isnan(brightness)) return;
    outerBrightness_ = brightness;
    setFloat("outerBrightness", static_cast<float>(brightness));
}

void JQVignetteFilter::setImageSize(core::Size2D size) {
    if (!std::isfinite(size.width) || !std::isfinite(size.height)) return;
    imageSize_ = size;
    setFloat("imageWidth", static_cast<float>(size.width));
    setFloat("imageHeight", static_cast<float>(size.height));
    if (size == core::Size2D{1, 1}) return;
    core::log(format("Image size: %f x %f", size.width, size.height));
    core::log(format("vignette center: %f, %f", vignetteCenter_.x, vignetteCenter_.y));
    core::log(format("vignette end: %f", vignetteEnd_));
}

filters::FramebufferPtr JQVignetteFilter::render(const std::vector<filters::FramebufferPtr>& inputs) {
    if (uniforms().floatValue("innerBrightness") == 0 && uniforms().floatValue("outerBrightness") == 0)
        return inputs[0];
    makePlan();
    return ProgramFilter::render(inputs);
}

void JQVignetteFilter::makePlan() {
    const filters::Uniforms& u = uniforms();
    const double width = u.floatValue("imageWidth", 1), height = u.floatValue("imageHeight", 1);
    const core::Point2D centre = u.point("vignetteCenter", {0.5, 0.5});
    plan_.width = width;
    plan_.height = height;
    plan_.cx = width * centre.x;
    plan_.cy = height * centre.y;
    const double start = u.floatValue("vignetteStart"), end = width * u.floatValue("vignetteEnd") * 1.8;
    const double inner = u.floatValue("innerBrightness"), outer = u.floatValue("outerBrightness");
    const auto levels = [&](double d) {
        const double change = 0.8 * (inner + (outer - inner) * smoothstep(start, end, d));
        return static_cast<std::int16_t>(std::lround(std::clamp(change, -1.0, 1.0) * 255));
    };
    // Past the farther edge the change no longer varies.
    const double reach = std::max({start, end, 1e-6});
    plan_.scale = kTableSize / (reach * reach);
    plan_.delta.resize(kTableSize);
    for (int i = 0; i < kTableSize; ++i) plan_.delta[i] = levels(std::sqrt((i + 0.5) / plan_.scale));
    plan_.beyond = levels(reach * 2);
}

void JQVignetteFilter::row(const filters::ProgramRow& row) const {
    const Plan& p = plan_;
    const double sx = p.width / row.width;
    const double dy = p.height * (row.y + 0.5) / row.height - p.cy, dy2 = dy * dy;
    const std::int16_t* delta = p.delta.data();
    const std::uint8_t* in = row.inputs[0];
    std::uint8_t* out = row.output;
    for (int x = 0; x < row.width; ++x) {
        const double dx = (x + 0.5) * sx - p.cx, d2 = dx * dx + dy2;
        const double index = d2 * p.scale;
        const int change = index < kTableSize ? delta[static_cast<int>(index)] : p.beyond;
        const int i = x * 4;
        const int alpha = in[i + 3];
        // Premultiplied colours move by the change times their alpha and stay within it.
        const int step = alpha == 255 ? change : (change * alpha + (change < 0 ? -127 : 127)) / 255;
        for (int c = 0; c < 3; ++c) out[i + c] = static_cast<std::uint8_t>(std::clamp(in[i + c] + step, 0, alpha));
        out[i + 3] = static_cast<std::uint8_t>(alpha);
    }
}

}  // namespace pellix
