/*
 * Paints the light overlays and writes a full picture and a thumbnail for each. writeLightEffects
 * goes through the effect numbers in parallel; a number picks a painter and one of its four
 * variants, and gets its own canvas and its own seeded generator, so iterations share no drawing
 * state. A painter adds glows, streaks, discs or a per-pixel field to the canvas and often ends
 * with a blur over the whole. Random draws follow one another, so adding or removing one in a
 * painter changes what it draws afterwards.
 */
#include "tools/content/LightEffects.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/core/Parallel.hpp"
#include "tools/content/LightCanvas.hpp"
#include "tools/content/Random.hpp"

namespace pellix::tools {
namespace {

// Painters scale positions and many sizes with the canvas, but blur sigmas, bokeh radii and
// sparkle sizes are in pixels, so another canvas size changes the look as well.
constexpr int lightOverlayWidth = 720;
constexpr int lightOverlayHeight = 960;
constexpr int thumbnailSide = 120;

using Painter = void (*)(LightCanvas&, Random&, int variant);

// Corners run clockwise from the top left, so variant 1 is the top right and 3 the bottom left.
cv::Point2d cornerOf(const LightCanvas& c, int variant) {
    const double w = c.width(), h = c.height();
    const cv::Point2d corners[] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    return corners[variant % 4];
}

// Two glows share the corner and a third lies near it. Their sum passes 1 at the corner, where
// overlay caps it, and the parts outside the canvas are clipped by splat.
void warmLeak(LightCanvas& c, Random& random, int variant) {
    const cv::Point2d at = cornerOf(c, variant);
    const double w = c.width();
    const Rgb palettes[4][3] = {{{1.0, 0.42, 0.08}, {0.95, 0.12, 0.08}, {1.0, 0.85, 0.45}},
                                {{1.0, 0.55, 0.15}, {0.85, 0.2, 0.35}, {1.0, 0.9, 0.6}},
                                {{0.95, 0.3, 0.1}, {0.7, 0.1, 0.25}, {1.0, 0.75, 0.35}},
                                {{1.0, 0.6, 0.2}, {1.0, 0.3, 0.1}, {1.0, 0.95, 0.7}}};
    // variant indexes the table directly and must be 0 to 3, here as in other painters; the n % 4
    // in writeLightEffects ensures it.
    const auto& p = palettes[variant];
    c.glow(at.x, at.y, 0.65 * w, p[0], 1.15);
    c.glow(at.x + random.range(-0.2, 0.2) * w, at.y + random.range(-0.2, 0.2) * w, 0.4 * w, p[1], 0.8);
    c.glow(at.x, at.y, 0.22 * w, p[2], 0.9);
    for (int i = 0; i < 3; ++i)
        c.streak(at.x, at.y, random.range(0, 2 * CV_PI), 0.7 * w, 0.05 * w, p[2], 0.25);
    c.blur(6);
}

void edgeLeak(LightCanvas& c, Random& random, int variant) {
    const double w = c.width(), h = c.height();
    // Hues can leave the range 0 to 360: variant 3 starts at 320 + 75 = 395. The code counts on
    // fromHSV wrapping them, also in prism and heartBokeh.
    const Rgb from = fromHSV(320 + 25 * variant, 0.75, 1), to = fromHSV(25 + 10 * variant, 0.7, 1);
    const double phase = random.range(0, 2 * CV_PI), reach = 0.28 * w;
    c.field([=](double x, double y) {
        // d is the distance from the lit edge: left, right, top or bottom for variants 0 to 3. The
        // light falls to 37% after reach, about 202 pixels at a width of 720, while a slow wave
        // varies it between half and full strength along the edge.
        const double d = variant == 0 ? x : variant == 1 ? w - x : variant == 2 ? y : h - y;
        const double along = (variant < 2 ? y / h : x / w);
        const double strength = std::exp(-d / reach) * (0.75 + 0.25 * std::sin(along * 7 + phase));
        return mix(from, to, along) * (1.1 * strength);
    });
    c.blur(4);
}

// Scatters 28 to 46 discs, more with a higher variant. The power of 1.6 pulls the horizontal draws
// towards 0: a draw of 0.5 becomes 0.33, or x = 238 on a width of 720. Odd variants mirror this to
// the right.
void bokeh(LightCanvas& c, Random& random, int variant, bool golden) {
    const double w = c.width(), h = c.height();
    const int count = 28 + 6 * variant;
    for (int i = 0; i < count; ++i) {
        const double radius = random.range(14, 62);
        const Rgb colour = golden ? fromHSV(random.range(30, 52), random.range(0.45, 0.85), 1)
                                  : fromHSV(random.range(0, 360), random.range(0.45, 0.75), 1);
        // Denser towards one side, as when the lights stand behind the subject.
        const double x = (variant % 2 == 0 ? std::pow(random.unit(), 1.6) : 1 - std::pow(random.unit(), 1.6)) * w;
        c.disc(x, random.range(0, h), radius, colour, random.range(0.22, 0.6));
    }
    c.blur(1.5);
}

void goldenBokeh(LightCanvas& c, Random& random, int variant) { bokeh(c, random, variant, true); }
void colourBokeh(LightCanvas& c, Random& random, int variant) { bokeh(c, random, variant, false); }

void lensFlare(LightCanvas& c, Random& random, int variant) {
    const double w = c.width(), h = c.height();
    const cv::Point2d sources[] = {{0.2 * w, 0.15 * h}, {0.82 * w, 0.12 * h}, {0.5 * w, 0.08 * h}, {0.15 * w, 0.45 * h}};
    const cv::Point2d source = sources[variant], centre(w / 2, h / 2);
    const Rgb warm{1.0, 0.8, 0.5};
    c.glow(source.x, source.y, 0.3 * w, {1.0, 0.6, 0.3}, 0.8);
    c.glow(source.x, source.y, 0.06 * w, {1, 1, 0.95}, 1.6);
    c.streak(source.x, source.y, 0, 0.9 * w, 0.012 * w, {0.7, 0.85, 1.0}, 0.7);
    for (int i = 0; i < 7; ++i) {
        // The discs lie on the line from the source through the picture's centre, as reflections
        // in a lens do: t = 0 would be the source, 1 is the centre, and above 1 is the far side.
        const double t = random.range(0.3, 1.7);
        const cv::Point2d at = source + (centre - source) * t;
        c.disc(at.x, at.y, random.range(0.02, 0.1) * w, fromHSV(random.range(20, 220), 0.5, 1), random.range(0.12, 0.3),
               0.25);
    }
    // The same line at t = 1.9. Variant 0 has its source at (144, 144), which puts this glow near
    // (554, 782).
    c.glow(centre.x + (centre.x - source.x) * 0.9, centre.y + (centre.y - source.y) * 0.9, 0.05 * w, warm, 0.4);
    c.blur(2);
}

void sunRays(LightCanvas& c, Random& random, int variant) {
    const double w = c.width(), h = c.height();
    // The sources sit on or above the top edge, so angles to the pixels stay between 0 and π. This
    // keeps the jump of atan2 at ±π off the canvas; a source lower down would show it as a seam,
    // because the frequencies are not whole numbers.
    const cv::Point2d source = variant == 2 ? cv::Point2d(w / 2, -0.1 * h) : cornerOf(c, variant == 3 ? 1 : variant);
    double frequencies[5], phases[5];
    for (int k = 0; k < 5; ++k) {
        frequencies[k] = random.range(6, 28);
        phases[k] = random.range(0, 2 * CV_PI);
    }
    const Rgb colour = variant == 3 ? Rgb{1.0, 0.75, 0.45} : Rgb{1.0, 0.92, 0.7};
    c.field([=](double x, double y) {
        const double angle = std::atan2(y - source.y, x - source.x);
        double rays = 0;
        // The sixth power narrows the crests of the cosine into rays: 0.9 keeps 0.53, but 0.5 just
        // 0.016. Summing five random frequencies makes the spacing irregular.
        for (int k = 0; k < 5; ++k) rays += std::pow(std::max(0.0, std::cos(frequencies[k] * angle + phases[k])), 6);
        const double distance = std::hypot(x - source.x, y - source.y);
        return colour * (0.3 * rays * std::exp(-distance / (0.8 * h)));
    });
    c.glow(source.x, source.y, 0.35 * w, colour, 0.9);
    c.blur(3);
}

void prism(LightCanvas& c, Random& random, int variant) {
    const double w = c.width(), h = c.height();
    const double angle = random.range(-0.6, 0.6) + (variant % 2 ? CV_PI / 2 : 0);
    const double nx = std::cos(angle), ny = std::sin(angle);
    const cv::Point2d through(random.range(0.3, 0.7) * w, random.range(0.3, 0.7) * h);
    const double width = (0.06 + 0.03 * variant) * w;
    c.field([=](double x, double y) {
        // across is the distance from the band's middle line in band widths; along, below, runs
        // down the band in picture heights.
        const double across = ((x - through.x) * nx + (y - through.y) * ny) / width;
        // At 1.6 widths the Gaussian is below 0.08. The cut also bounds the hue, which sweeps from
        // -74 to 374 across the band, and the blur softens the step that remains.
        if (std::fabs(across) > 1.6) return Rgb{};
        const double along = (-(x - through.x) * ny + (y - through.y) * nx) / h;
        const double strength = 0.55 * std::exp(-across * across) * (0.6 + 0.4 * std::cos(along * 3));
        return fromHSV(150 + across * 140, 0.85, 1) * strength;
    });
    c.blur(2);
}

// No blur follows, so the stars and the tiny dots stay crisp. Stars cycle through the four tones,
// starting at the variant's own; the dots keep to that one.
void sparkles(LightCanvas& c, Random& random, int variant) {
    const double w = c.width(), h = c.height();
    const Rgb tones[] = {{1, 1, 1}, {1, 0.88, 0.55}, {0.85, 0.9, 1}, {1, 0.8, 0.9}};
    for (int i = 0; i < 36 + 8 * variant; ++i)
        c.sparkle(random.range(0, w), random.range(0, h), random.range(10, 46), tones[(variant + i) % 4],
                  random.range(0.5, 1.0));
    for (int i = 0; i < 260; ++i) c.glow(random.range(0, w), random.range(0, h), random.range(1, 2.5), tones[variant], 0.7);
}

void heartBokeh(LightCanvas& c, Random& random, int variant) {
    const double w = c.width(), h = c.height();
    const double hues[] = {345, 330, 0, 310};
    for (int i = 0; i < 22 + 4 * variant; ++i)
        c.heart(random.range(0, w), random.range(0, h), random.range(28, 80),
                fromHSV(hues[variant] + random.range(-12, 12), random.range(0.25, 0.7), 1), random.range(0.25, 0.6));
    c.blur(1.2);
}

void haze(LightCanvas& c, Random& random, int variant) {
    const double w = c.width(), h = c.height();
    const Rgb tones[] = {{1, 0.95, 0.85}, {1, 0.85, 0.9}, {0.85, 0.92, 1}, {1, 0.88, 0.7}};
    const Rgb tone = tones[variant];
    c.field([=](double x, double y) {
        // from is 0 at the hazy edge and 1 opposite it: top, bottom, left, right for variants 0 to
        // 3. Strength drops from 0.55 to about 0.02. The glow below sits on the same edge, so the
        // two choices must change together.
        const double t = variant < 2 ? y / h : x / w;
        const double from = variant % 2 == 0 ? t : 1 - t;
        return tone * (0.55 * std::exp(-from * 3.2));
    });
    const cv::Point2d glowAt = variant < 2 ? cv::Point2d(random.range(0.3, 0.7) * w, variant == 0 ? 0 : h)
                                           : cv::Point2d(variant == 2 ? 0 : w, random.range(0.2, 0.5) * h);
    c.glow(glowAt.x, glowAt.y, 0.45 * w, tone, 0.6);
}

void neon(LightCanvas& c, Random& random, int variant) {
    const double w = c.width(), h = c.height();
    const double hues[] = {300, 190, 270, 330};
    for (int line = 0; line < 3 + variant % 2; ++line) {
        const Rgb colour = fromHSV(hues[(variant + line) % 4], 0.85, 1);
        const cv::Point2d p0(random.range(-0.1, 0.3) * w, random.range(0, 1) * h);
        const cv::Point2d p1(random.range(0.2, 0.8) * w, random.range(0, 1) * h);
        const cv::Point2d p2(random.range(0.2, 0.8) * w, random.range(0, 1) * h);
        const cv::Point2d p3(random.range(0.7, 1.1) * w, random.range(0, 1) * h);
        // Walks a cubic Bézier curve, both ends included, adding a wide glow and a thin pale core
        // at each step. Single steps are faint but overlap: spaced 720 / 220, about 3.3 pixels,
        // the wide ones sum to 0.08 × 14 × √π / 3.3, about 0.6. Fewer steps would dim the line and
        // could break it into beads.
        for (int i = 0; i <= 220; ++i) {
            const double t = i / 220.0, u = 1 - t;
            const cv::Point2d p = p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
            c.glow(p.x, p.y, 14, colour, 0.08);
            c.glow(p.x, p.y, 2.5, mix(colour, {1, 1, 1}, 0.6), 0.35);
        }
    }
    c.blur(1);
}

}  // namespace

void writeLightEffects(const ContentTree& tree) {
    static constexpr Painter painters[] = {warmLeak, edgeLeak, goldenBokeh, colourBokeh, lensFlare, sunRays,
                                           prism,    sparkles, heartBokeh,  haze,        neon};
    // Ties the count to four variants per painter. The order of the painters fixes folder numbers
    // and seeds, so inserting one in the middle changes the overlays after it.
    static_assert(std::size(painters) * 4 == lightEffectCount);
    core::parallelFor(0, lightEffectCount, 1, [&](int begin, int end) {
        for (int n = begin; n < end; ++n) {
            LightCanvas canvas(lightOverlayWidth, lightOverlayHeight);
            // Seeding from n, not from a shared generator, keeps a picture independent of how the
            // work is split.
            Random random(0x11647F00ull + static_cast<std::uint64_t>(n));
            // For n = 21 this is painter 5, sunRays, with variant 1, and the folder is overlay22.
            // Folders differ for each n, so parallel iterations do not write to the same file.
            painters[n / 4](canvas, random, n % 4);
            char folder[40];
            std::snprintf(folder, sizeof folder, "lightFX/All/overlay%02d/", n + 1);
            tree.writePNG(std::string(folder) + "content.png", canvas.overlay());
            tree.writePNG(std::string(folder) + "thumb.png", canvas.thumbnail(thumbnailSide));
        }
    });
}

}  // namespace pellix::tools
