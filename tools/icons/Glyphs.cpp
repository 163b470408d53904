/*
 * Draws a tool's line icon by composing a few shared shapes and direct pen strokes on a square
 * centred on (12, 12), with y growing downwards. drawGlyph chooses the picture; some helpers take
 * a place and size so that related tools can reuse them, others have fixed coordinates. Everything
 * goes straight to the caller's pen, and the result tells the caller whether the tool had a
 * picture.
 */
#include "tools/icons/Glyphs.hpp"

#include <cmath>
#include <numbers>

namespace pellix::icons {
namespace {

constexpr double pi = std::numbers::pi;

// Parts that several pictures share, placed by their centre and size.

void face(Pen& pen, Point2D c, double rx, double ry) { pen.ellipse(c, rx, ry); }

// The middle argument of a curve is a control point, which the line approaches only halfway. At
// width 18 the control points lie 9.9 from the centre, so the lids reach 4.95 and clear the iris
// of radius 2.88.
void eye(Pen& pen, Point2D c, double width) {
    const double h = width * 0.55;
    const Point2D left{c.x - width / 2, c.y}, right{c.x + width / 2, c.y};
    pen.curve(left, {c.x, c.y - h}, right);
    pen.curve(left, {c.x, c.y + h}, right);
    pen.circle(c, width * 0.16);
}

// The outline is designed 14 units high around the centre and scaled by size / 14. Its four curves
// share their end points, so they read as one stroke from the bridge round both nostrils.
void nose(Pen& pen, Point2D c, double size) {
    const double s = size / 14;
    auto at = [&](double x, double y) { return Point2D{c.x + x * s, c.y + y * s}; };
    pen.curve(at(0.5, -7), at(-0.5, -1), at(-2.5, 3.5));
    pen.curve(at(-2.5, 3.5), at(-5, 6.5), at(-1.5, 6.8));
    pen.curve(at(-1.5, 6.8), at(0.5, 7.5), at(2.5, 6.8));
    pen.curve(at(2.5, 6.8), at(5, 6), at(3.5, 3.5));
}

// The upper edge is four curves mirrored about c.x, with peaks near c.y - h and a dip at c.y -
// 0.55 h. At height 8 around y = 12 that puts the peaks near 8 and the dip at 9.8.
void lips(Pen& pen, Point2D c, double width, double height) {
    const double w = width / 2, h = height / 2;
    const Point2D left{c.x - w, c.y}, right{c.x + w, c.y};
    pen.curve(left, {c.x - w * 0.55, c.y - h * 1.2}, {c.x - w * 0.3, c.y - h});
    pen.curve({c.x - w * 0.3, c.y - h}, {c.x - w * 0.1, c.y - h}, {c.x, c.y - h * 0.55});
    pen.curve({c.x, c.y - h * 0.55}, {c.x + w * 0.1, c.y - h}, {c.x + w * 0.3, c.y - h});
    pen.curve({c.x + w * 0.3, c.y - h}, {c.x + w * 0.55, c.y - h * 1.2}, right);
    pen.curve(left, {c.x, c.y + h * 2.2}, right);
    pen.curve(left, {c.x, c.y + h * 0.35}, right);
}

// `c` is the centre of the round part, not of the whole drop, which reaches 2.1 r above it and r
// below. With r = 5.5 at y = 15 it spans y from 3.45 to 20.5.
void droplet(Pen& pen, Point2D c, double r) {
    const double spread = 0.35;
    pen.arc(c, r, -spread, pi + spread);
    const Point2D tip{c.x, c.y - 2.1 * r};
    // The sides must start exactly where the arc ends, slightly above the centre, or the outline
    // would show gaps; the left end mirrors the right one.
    const Point2D rightEnd{c.x + r * std::cos(-spread), c.y + r * std::sin(-spread)};
    const Point2D leftEnd{c.x - r * std::cos(-spread), rightEnd.y};
    pen.curve(rightEnd, {c.x + r * 0.75, c.y - r * 1.1}, tip);
    pen.curve(leftEnd, {c.x - r * 0.75, c.y - r * 1.1}, tip);
}

// With the centre as control point, each side bends inwards, passing 0.25 r from the centre in
// both x and y, which makes the four thin tips.
void sparkle(Pen& pen, Point2D c, double r) {
    pen.curve({c.x, c.y - r}, c, {c.x + r, c.y});
    pen.curve({c.x + r, c.y}, c, {c.x, c.y + r});
    pen.curve({c.x, c.y + r}, c, {c.x - r, c.y});
    pen.curve({c.x - r, c.y}, c, {c.x, c.y - r});
}

// The body is drawn level around (12, 12) inside the turned block; the line under it stays outside
// the block to remain horizontal.
void eraser(Pen& pen) {
    pen.turned(-pi / 4, [&] {
        pen.roundedRect({{4, 8.5}, {16, 7}}, 1.8);
        pen.line({10.5, 8.5}, {10.5, 15.5});
    });
    pen.line({9, 20.5}, {20, 20.5});
}

void circularArrow(Pen& pen) {
    const Point2D c{12, 12};
    // From -60 to 210 degrees is a sweep of 270, which leaves a quarter open at the upper left.
    const double r = 7.5, from = -pi / 3, to = 7 * pi / 6;
    pen.arc(c, r, from, to);
    // The head leads on past the open end, turning back the way the arc came.
    const Point2D end{c.x + r * std::cos(from), c.y + r * std::sin(from)};
    // Unit tangent at the arc's start, pointing the way the angle falls, into the gap. The arrow's
    // 2.5 long shaft runs along it and its tip lands on the arc's end.
    const Point2D onward{std::sin(from), -std::cos(from)};
    pen.arrow({end.x - 2.5 * onward.x, end.y - 2.5 * onward.y}, end);
}

// Each track stops 2 before and after the knob, which is the knob's radius, so no line crosses the
// ring. Knob positions must stay between 6 and 18 for both track pieces to keep their direction.
void sliders(Pen& pen, bool upright) {
    const double knobs[3] = {9, 15, 7};
    for (int i = 0; i < 3; ++i) {
        const double across = 7 + 5 * i, k = knobs[i];
        // Upright tracks count from the bottom, so a larger value sits higher: 15 lands at y = 9.
        auto at = [&](double along) { return upright ? Point2D{across, 24 - along} : Point2D{along, across}; };
        pen.line(at(4), at(k - 2));
        pen.line(at(k + 2), at(20));
        pen.circle(at(k), 2);
    }
}

// Ten corners, 36 degrees apart, alternate between the outer and inner radius, beginning with a
// tip straight up.
void star(Pen& pen, Point2D c, double outer, double inner) {
    std::vector<Point2D> points;
    for (int i = 0; i < 10; ++i) {
        const double a = -pi / 2 + i * pi / 5, r = i % 2 ? inner : outer;
        points.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    pen.polyline(points, true);
}

// Eight curves run clockwise, each starting where the previous one ended and the last returning to
// (6.5, 9); moving one joint means changing both curves that meet there.
void tooth(Pen& pen) {
    pen.curve({6.5, 9}, {5, 3}, {9.5, 4});
    pen.curve({9.5, 4}, {12, 5}, {14.5, 4});
    pen.curve({14.5, 4}, {19, 3}, {17.5, 9});
    pen.curve({17.5, 9}, {16.5, 14}, {16, 19});
    pen.curve({16, 19}, {15, 21}, {14, 18.5});
    // The gap between the roots: the control point at y = 12 lifts the arch to 15.25 at its
    // middle.
    pen.curve({14, 18.5}, {12, 12}, {10, 18.5});
    pen.curve({10, 18.5}, {9, 21}, {8, 19});
    pen.curve({8, 19}, {7.5, 14}, {6.5, 9});
}

// The handle and the bin are left open at the top because their ends rest on the lid line at y =
// 7.
void trash(Pen& pen) {
    pen.line({4.5, 7}, {19.5, 7});
    pen.polyline({{9.5, 7}, {9.5, 4.5}, {14.5, 4.5}, {14.5, 7}});
    pen.polyline({{6.5, 7}, {7.5, 20}, {16.5, 20}, {17.5, 7}});
    pen.line({10.3, 10.5}, {10.5, 16.5});
    pen.line({13.7, 10.5}, {13.5, 16.5});
}

void lashes(Pen& pen) {
    pen.curve({4, 10}, {12, 17}, {20, 10});
    for (int i = 0; i < 5; ++i) {
        // Repeats the lid curve's own formula, so each lash starts on it; the middle one, t = 0.5,
        // starts at (12, 13.5). Changing the curve above means changing this too.
        const double t = (i + 1) / 6.0, x = 4 + 16 * t;
        const double y = 10 + 7 * 2 * t * (1 - t);
        // Lashes lean outwards with their distance from the middle: the centre one is vertical,
        // the outermost shift by about 1.3.
        pen.line({x, y}, {x + (t - 0.5) * 4, y + 4});
    }
}

// Each blade edge runs from an inner ring of radius 3.5 to the rim about 82 degrees further round,
// so the six slanted lines enclose the opening.
void aperture(Pen& pen) {
    const Point2D c{12, 12};
    pen.circle(c, 8.5);
    for (int i = 0; i < 6; ++i) {
        const double a = i * pi / 3;
        const Point2D inner{c.x + 3.5 * std::cos(a), c.y + 3.5 * std::sin(a)};
        const Point2D outer{c.x + 8.5 * std::cos(a + pi / 2.2), c.y + 8.5 * std::sin(a + pi / 2.2)};
        pen.line(inner, outer);
    }
}

}  // namespace

// Returns false, with nothing drawn, for Tool::None and for a value that has no case; otherwise
// draws and returns true. Tools that share a picture are stacked on the same case.
bool drawGlyph(Tool tool, Pen& pen) {
    const Point2D centre{12, 12};
    switch (tool) {
    case Tool::None:
        return false;
    // Feature tabs.
    case Tool::Face:
        // The face sits left of and below the centre to make room for the sparkle at the upper
        // right.
        face(pen, {11, 13}, 6.5, 8);
        sparkle(pen, {19.5, 4.5}, 3);
        return true;
    case Tool::Glimora:
        face(pen, centre, 6, 8.5);
        // Both arrows point inwards and stop 1.5 short of the face, whose sides are at x = 6 and
        // 18; FACE_Width uses outward arrows instead.
        pen.arrow({1.5, 15}, {4.5, 15});
        pen.arrow({22.5, 15}, {19.5, 15});
        return true;
    case Tool::Makeup:
        pen.roundedRect({{8, 12}, {8, 9}}, 1.2);
        // The slanted tip is open at the bottom, where it meets the tube's top edge at y = 12.
        pen.polyline({{9, 12}, {9, 6.5}, {15, 3.5}, {15, 12}});
        pen.line({8, 15}, {16, 15});
        return true;
    case Tool::Filters:
        // The centres lie about 7 apart, less than two radii, so every pair of circles overlaps.
        pen.circle({12, 8.5}, 5);
        pen.circle({8.5, 14.5}, 5);
        pen.circle({15.5, 14.5}, 5);
        return true;
    case Tool::Adjust:
        sliders(pen, false);
        return true;
    case Tool::Accessories:
        // Placed half a unit low because a five-pointed star reaches less far down than up: here y
        // runs from 3.5 to about 19.8.
        star(pen, {12, 12.5}, 9, 4);
        return true;
    // Face tools.
    case Tool::Retouch:
        pen.line({4.5, 19.5}, {14.5, 9.5});
        pen.line({13, 8}, {16, 11});
        sparkle(pen, {18.5, 5}, 2.5);
        pen.dot({20.5, 11.5}, 1);
        pen.dot({11.5, 3.5}, 1);
        return true;
    case Tool::Smooth:
        droplet(pen, {12, 15}, 5.5);
        return true;
    case Tool::Smoother:
        droplet(pen, {9.5, 15.5}, 5);
        droplet(pen, {18.5, 10}, 3);
        return true;
    case Tool::Heal:
        pen.turned(-pi / 4, [&] {
            pen.roundedRect({{2.5, 8.5}, {19, 7}}, 3.5);
            pen.roundedRect({{9, 8.5}, {6, 7}}, 0.5);
        });
        pen.dot({11, 11}, 0.7);
        pen.dot({13, 13}, 0.7);
        return true;
    case Tool::Reshape:
        // A square whose side a push bends outwards.
        pen.polyline({{15, 4.5}, {4.5, 4.5}, {4.5, 19.5}, {15, 19.5}});
        // Closes the side that the square leaves open; the control point at x = 24 brings the
        // bulge out to 19.5, beyond the arrow's tip at 16.
        pen.curve({15, 4.5}, {24, 12}, {15, 19.5});
        pen.arrow({8.5, 12}, {16, 12});
        return true;
    case Tool::Refine:
        pen.turned(pi / 4, [&] {
            pen.polyline({{9.5, 2.5}, {14.5, 2.5}, {14.5, 16}, {12, 21}, {9.5, 16}}, true);
            pen.line({9.5, 6}, {14.5, 6});
        });
        return true;
    case Tool::Restore:
    case Tool::Accessories_restore:
        circularArrow(pen);
        return true;
    case Tool::Eraser:
    case Tool::Accessories_erase:
        eraser(pen);
        return true;
    // Face-tune tools.
    case Tool::Tavro_Face:
        face(pen, centre, 7.5, 9);
        pen.dot({9.3, 10}, 1);
        pen.dot({14.7, 10}, 1);
        // Angles pass through pi / 2, which is straight down on this grid, so the arc curves like
        // a smile.
        pen.arc({12, 12.5}, 3.5, 0.5, pi - 0.5);
        return true;
    case Tool::Tavro_Eye:
        eye(pen, centre, 18);
        return true;
    case Tool::Tavro_Nose:
        nose(pen, centre, 15);
        return true;
    case Tool::Tavro_Lip:
    case Tool::Lip:
        lips(pen, centre, 18, 8);
        return true;
    case Tool::Whiten:
        tooth(pen);
        return true;
    case Tool::FACE_Smile:
        // Different centres and radii leave a narrow band between the arcs, whose lowest points
        // are at y = 16 and 15.
        pen.arc({12, 7}, 9, 0.45, pi - 0.45);
        pen.arc({12, 9}, 6, 0.6, pi - 0.6);
        return true;
    case Tool::FACE_Width:
        face(pen, centre, 5.5, 8.5);
        pen.arrow({5, 13}, {1.5, 13});
        pen.arrow({19, 13}, {22.5, 13});
        return true;
    case Tool::FACE_Jaw:
        // Both sides end at the same chin point, which the dot marks.
        pen.curve({4.5, 4}, {4.5, 15}, {12, 20.5});
        pen.curve({19.5, 4}, {19.5, 15}, {12, 20.5});
        pen.dot({12, 20.5}, 1.3);
        return true;
    case Tool::EYES_Size:
        // The size tools draw their part smaller than the plain tool does, 11 instead of 18 here,
        // and share the same corner marks.
        eye(pen, centre, 11);
        pen.corners(3, 4);
        return true;
    case Tool::EYES_Width:
        // Width tools raise the part and put a horizontal arrow below it; height tools move it
        // left and put a vertical arrow at the right.
        eye(pen, {12, 9}, 14);
        pen.arrow({4, 18.5}, {20, 18.5}, true);
        return true;
    case Tool::EYES_Height:
        eye(pen, {9.5, 12}, 13);
        pen.arrow({20.5, 4}, {20.5, 20}, true);
        return true;
    case Tool::EYES_Distance:
        eye(pen, {6, 9.5}, 8);
        eye(pen, {18, 9.5}, 8);
        pen.arrow({6, 17.5}, {18, 17.5}, true);
        return true;
    case Tool::NOSE_Size:
        nose(pen, centre, 10);
        pen.corners(3, 4);
        return true;
    case Tool::NOSE_Width:
        nose(pen, {12, 9}, 11);
        pen.arrow({5, 19.5}, {19, 19.5}, true);
        return true;
    case Tool::NOSE_Lift:
        nose(pen, {9.5, 12}, 14);
        pen.arrow({19.5, 19}, {19.5, 5});
        return true;
    case Tool::NOSE_Tip:
        nose(pen, {12, 10.5}, 14);
        pen.circle({12, 19.5}, 2);
        return true;
    case Tool::LIPS_Size:
        lips(pen, centre, 12, 6);
        pen.corners(3, 4);
        return true;
    case Tool::LIPS_Height:
        lips(pen, {9.5, 12}, 13, 7);
        pen.arrow({20.5, 4}, {20.5, 20}, true);
        return true;
    case Tool::LIPS_Width:
        lips(pen, {12, 9.5}, 15, 7);
        pen.arrow({4, 19}, {20, 19}, true);
        return true;
    // Adjust tools and their sub-tools.
    case Tool::LensBlur:
        aperture(pen);
        return true;
    case Tool::HSBC:
        sliders(pen, true);
        return true;
    case Tool::LightFX:
        sparkle(pen, {10, 13}, 7);
        sparkle(pen, {18.5, 5.5}, 3);
        return true;
    case Tool::Blur:
        pen.circle(centre, 8.5);
        // Nine dots in a grid, the middle one larger; the corner dots reach about 7.3 from the
        // centre and so stay inside the circle of 8.5.
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j) pen.dot({12 + 4.5 * i, 12 + 4.5 * j}, i == 0 && j == 0 ? 1.6 : 0.9);
        return true;
    case Tool::Tranx:
        pen.circle(centre, 3);
        pen.circle(centre, 6);
        pen.circle(centre, 9);
        return true;
    case Tool::Vignette:
        pen.roundedRect({{2.5, 4.5}, {19, 15}}, 2);
        pen.ellipse(centre, 6, 4);
        return true;
    case Tool::Brightness:
        pen.circle(centre, 4);
        for (int i = 0; i < 8; ++i) {
            const double a = i * pi / 4;
            // Eight rays from radius 6.5 to 9, which leaves a gap of 2.5 around the disc.
            pen.line({12 + 6.5 * std::cos(a), 12 + 6.5 * std::sin(a)}, {12 + 9 * std::cos(a), 12 + 9 * std::sin(a)});
        }
        return true;
    case Tool::Saturation:
        droplet(pen, {12, 14.5}, 6);
        // Shares the droplet's centre with a radius 2 smaller, so an even rim stays free around
        // the filled half.
        pen.halfDisc({12, 14.5}, 4);
        return true;
    case Tool::Contrast:
        pen.circle(centre, 8.5);
        pen.halfDisc(centre, 8.5);
        return true;
    case Tool::HUE:
        pen.circle(centre, 8.5);
        for (int i = 0; i < 3; ++i) {
            // Three spokes, 120 degrees apart, the first one straight up.
            const double a = -pi / 2 + i * 2 * pi / 3;
            pen.line(centre, {12 + 8.5 * std::cos(a), 12 + 8.5 * std::sin(a)});
        }
        return true;
    case Tool::Sharpen:
        pen.polyline({{12, 3.5}, {20.5, 19.5}, {3.5, 19.5}}, true);
        return true;
    case Tool::Warmify:
        pen.roundedRect({{9.5, 2.5}, {5, 13}}, 2.5);
        pen.circle({12, 18}, 3.8);
        pen.dot({12, 18}, 2);
        // Ends at y = 16, the top of the filled dot, so column and bulb read as one.
        pen.line({12, 9}, {12, 16});
        return true;
    case Tool::RGB:
        pen.circle({5, 12}, 3.2);
        pen.dot({12, 12}, 3.2);
        pen.circle({19, 12}, 3.2);
        return true;
    // Makeup tools.
    case Tool::Hair:
        for (int i = 0; i < 3; ++i) {
            const double x = 7 + 5 * i;
            // The two halves bend 2 units left and then 2 right; their control points lie on one
            // line through (x, 12), which makes the join smooth.
            pen.curve({x, 3}, {x - 4, 8}, {x, 12});
            pen.curve({x, 12}, {x + 4, 16}, {x, 21});
        }
        return true;
    case Tool::Eye:
        lashes(pen);
        return true;
    // Accessory actions.
    case Tool::Accessories_add:
        pen.roundedRect({{3.5, 3.5}, {17, 17}}, 3.5);
        pen.line({12, 8}, {12, 16});
        pen.line({8, 12}, {16, 12});
        return true;
    case Tool::Accessories_size:
        pen.corners(3, 5);
        pen.arrow({8, 16}, {16, 8}, true);
        return true;
    case Tool::Accessories_reshape: {
        // Outline and corner handles use the same list, so the dots stay on the corners when a
        // point is changed.
        const std::vector<Point2D> quad{{5, 7}, {18, 4}, {20, 18.5}, {6.5, 20}};
        pen.polyline(quad, true);
        for (const auto& p : quad) pen.dot(p, 1.8);
        return true;
    }
    case Tool::Accessories_delete:
        trash(pen);
        return true;
    }
    // Reached only by values that no case handles. Without a default label, compilers can warn
    // when a new Tool lacks its case.
    return false;
}

}  // namespace pellix::icons
