/*
 * Draws the accessory stickers as vector shapes on a canvas and writes each one as a PNG into the
 * content tree, returning JSON records that describe the packs. One table ties a folder name to a
 * drawing function and its number of pictures; both the records and the drawing jobs come from it.
 * A drawing function gets a blank canvas and a variant number, and picks shapes and colours by
 * that number. Shapes are painted back to front, so the order of the calls decides what covers
 * what. Coordinates are fixed pixels, laid out around x = 256.
 */
#include "tools/content/AccessoryPacks.hpp"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/core/Parallel.hpp"
#include "tools/content/StickerCanvas.hpp"

namespace pellix::tools {
namespace {

using Drawing = void (*)(StickerCanvas&, int variant);

struct Pack {
    const char* folder;
    const char* title;
    Drawing draw;
    // Variants run from 0 to items - 1. The count must match what the drawing function handles,
    // since its last variant is the switch's default branch.
    int items;
};

// The heights are canvas coordinates, not shares of the shape, so moving a shape means moving its
// gradient too. Both ends have x = 0, which makes the colour depend on height alone.
Paint vertical(double top, const char* topColour, double bottom, const char* bottomColour) {
    return linearGradient({0, top}, fromHex(topColour), {0, bottom}, fromHex(bottomColour));
}

// Call it after the surface it lies on; at opacity 0.45 the colours below still show through.
void glint(StickerCanvas& canvas, cv::Point2d at, double rx, double ry, double rotation = -0.5) {
    canvas.fill(ellipse(at, rx, ry, rotation), solid({1, 1, 1}), 0.45);
}

// ---- sunglasses: two lenses, a bridge and the start of the temples ----

Polygon aviatorLens(cv::Point2d c, bool left) {
    Polygon lens;
    // Y grows downwards, so a positive sine is the lower half; the upper half stays a plain
    // ellipse of 78 by 66. At the lowest point s = 1 and the cosine is 0, which leaves just the 14
    // pixel shift towards the nose. At 45 degrees below the side, x is about 78 * 0.71 * 0.84 + 10
    // = 57.
    for (int i = 0; i < 128; ++i) {
        const double t = 2 * CV_PI * i / 128;
        const double s = std::sin(t);
        // Narrower at the bottom and leaning towards the nose, as a teardrop.
        double x = 78 * std::cos(t) * (1 - 0.22 * std::max(0.0, s));
        x += (left ? 1 : -1) * 14 * std::max(0.0, s);
        lens.emplace_back(c.x + x, c.y + 66 * s);
    }
    return lens;
}

Polygon catEyeLens(cv::Point2d c, bool left) {
    Polygon lens = ellipse(c, 82, 56);
    for (auto& p : lens) {
        const double outward = (left ? c.x - p.x : p.x - c.x) / 82;
        // Touches just the upper outer quarter. The lift is 0 along both of its borders, so the
        // bent part joins the rest without a step. It peaks near 0.38, which raises the corner by
        // about 13 pixels and pushes it out by about 6.
        if (outward > 0 && p.y < c.y) {
            const double lift = outward * outward * (c.y - p.y) / 56;
            p.y -= 34 * lift;
            p.x += (left ? -1 : 1) * 16 * lift;
        }
    }
    return lens;
}

Polygon wayfarerLens(cv::Point2d c) {
    Polygon lens = roundedRect({c.x - 84, c.y - 56, 168, 112}, 26);
    // The factor falls from 1 at the top edge to 0.88 at the bottom edge, where an offset of 84
    // would become about 74.
    for (auto& p : lens) p.x = c.x + (p.x - c.x) * (1 - 0.12 * (p.y - (c.y - 56)) / 112);  // narrower at the bottom
    return lens;
}

void sunglasses(StickerCanvas& canvas, int variant) {
    const cv::Point2d left(160, 256), right(352, 256);
    struct Style {
        const char* frame;
        double frameWidth;
        const char* lensTop;
        const char* lensBottom;
        double lensOpacity;
    };
    // One row per variant, in the order of the switch below; the row is taken by index, so a new
    // variant needs both a row and a lens shape.
    static const Style styles[] = {{"D4AF37", 7, "2F3A2F", "7A8A6A", 0.88},  {"1A1A1A", 15, "3E2A1E", "8A6A4A", 0.9},
                                   {"B3122B", 12, "1E1E24", "5A5A66", 0.9},  {"FF5C8A", 10, "FF9EB8", "D94A7A", 0.8},
                                   {"E8B923", 8, "5B3FA8", "2A6FD6", 0.85},  {"111111", 16, "1E3C72", "6DD5FA", 0.9}};
    const Style& style = styles[variant];
    Polygon lenses[2];
    for (int side = 0; side < 2; ++side) {
        const cv::Point2d c = side == 0 ? left : right;
        switch (variant) {
            case 0: lenses[side] = aviatorLens(c, side == 0); break;
            case 1: lenses[side] = ellipse(c, 78, 78); break;
            case 2: lenses[side] = catEyeLens(c, side == 0); break;
            case 3: lenses[side] = heart(c, 170); break;
            case 4: lenses[side] = star(c, 96, 46, 5); break;
            default: lenses[side] = wayfarerLens(c); break;
        }
    }
    const Paint frame = solid(fromHex(style.frame));
    // Temples first, so the frame covers their ends.
    canvas.stroke({{left.x - 84, 236}, {18, 222}}, style.frameWidth, frame);
    canvas.stroke({{right.x + 84, 236}, {494, 222}}, style.frameWidth, frame);
    // The frame's line is centred on the lens outline and drawn after the fill, so it hides the
    // lens's edge.
    for (const auto& lens : lenses) {
        canvas.fill(lens, vertical(180, style.lensTop, 330, style.lensBottom), style.lensOpacity);
        canvas.stroke(lens, style.frameWidth, frame, true);
    }
    canvas.stroke(bezier({left.x + 62, 222}, {230, 196}, {282, 196}, {right.x - 62, 222}), style.frameWidth, frame);
    // The first variant gets a second, thinner bar whose ends lie 16 pixels above the bridge's.
    if (variant == 0) canvas.stroke(bezier({left.x + 70, 206}, {230, 184}, {282, 184}, {right.x - 70, 206}), 5, frame);
    // Both glints sit up and to the left of their lens's centre rather than mirrored, as if lit
    // from one side.
    for (const auto& c : {left, right}) glint(canvas, {c.x - 30, c.y - 28}, 22, 7);
}

// ---- crowns ----

void pointedCrown(StickerCanvas& canvas, const Paint& metal, const char* outline, const std::vector<double>& tips,
                  double top) {
    // The outline starts at the lower left, climbs, zigzags over the tips and comes down on the
    // right.
    Polygon crown{{100, 360}, {100, 300}};
    // Needs at least two tips, as the divisor is their number less one. Five tips give a span of
    // 78: tips at x = 100, 178, 256, 334 and 412, with a valley at y = 292 halfway between
    // neighbours.
    const double span = 312.0 / (tips.size() - 1);
    for (std::size_t i = 0; i < tips.size(); ++i) {
        const double x = 100 + span * i;
        if (i > 0) crown.emplace_back(x - span / 2, 292);
        // A tip's value is an offset from top, and a negative one makes it taller: top 150 with
        // -30 puts the point at y = 120.
        crown.emplace_back(x, top + tips[i]);
    }
    crown.emplace_back(412, 300);
    crown.emplace_back(412, 360);
    canvas.fill(crown, metal);
    canvas.stroke(crown, 5, solid(fromHex(outline)), true);
    // Painted last, the band covers the crown's lower edge and sticks out 8 pixels on either side.
    canvas.fill(roundedRect({92, 322, 328, 48}, 14), metal);
    canvas.stroke(roundedRect({92, 322, 328, 48}, 14), 5, solid(fromHex(outline)), true);
}

void crowns(StickerCanvas& canvas, int variant) {
    const Paint gold = vertical(140, "FFE88A", 370, "C8900E");
    switch (variant) {
        case 0: {
            pointedCrown(canvas, gold, "9C6B05", {30, 0, -30, 0, 30}, 150);
            // The balls repeat the tip positions passed above: y = 180, 150, 120, 150, 180 at
            // steps of 78. Change the two together, or the balls leave the points.
            for (int i = 0; i < 5; ++i) canvas.fill(ellipse({100 + 78.0 * i, 150 + (i == 2 ? -30.0 : i % 2 ? 0 : 30)}, 15, 15),
                                                    vertical(130, "FFF6C8", 200, "E0A820"));
            const char* gems[] = {"D7263D", "1B98E0", "2BA84A", "1B98E0", "D7263D"};
            for (int i = 0; i < 5; ++i)
                canvas.fill(ellipse({134 + 61.0 * i, 346}, 14, 11), radialGradient({130 + 61.0 * i, 342}, 16, {1, 1, 1}, fromHex(gems[i])));
            break;
        }
        case 1: {
            const Paint silver = vertical(160, "FFFFFF", 340, "9AA3AD");
            Polygon band = bezier({96, 330}, {180, 280}, {332, 280}, {416, 330});
            // Runs from right to left, 22 pixels below the upper curve, so that the joined outline
            // goes round the band instead of crossing itself.
            const Polygon lower = bezier({416, 352}, {332, 302}, {180, 302}, {96, 352});
            band.insert(band.end(), lower.begin(), lower.end());
            canvas.fill(band, silver);
            for (int i = 0; i < 7; ++i) {
                // The loops stand on an arc that follows the band: the base is at about y = 295
                // for the outer ones and 278 for the middle one. Their height grows from 60 at the
                // ends to 110 in the middle.
                const double x = 130 + 42.0 * i, base = 300 - 22 * std::sin(CV_PI * (i + 0.5) / 7);
                const double height = 60 + 50 * std::sin(CV_PI * i / 6);
                canvas.stroke(bezier({x - 16, base}, {x - 26, base - height * 0.7}, {x + 26, base - height * 0.7}, {x + 16, base}),
                              5, silver, true);
                // With both control points at 0.7 of the height, the curve peaks at 0.525 of it.
                // The dot at 0.62 therefore sits just above the loop: 68 pixels over the base
                // against 58 for the middle one.
                canvas.fill(ellipse({x, base - height * 0.62}, 6, 6), solid(fromHex("E8F6FF")));
            }
            canvas.fill(heart({256, 220}, 56), radialGradient({246, 208}, 40, {1, 0.9, 0.95}, fromHex("E0457B")));
            break;
        }
        case 2: {
            // Leaves go first so the flowers overlap them. The half step places each between two
            // flowers: the first at 0.1675 of pi, between flowers at 0.1 and 0.2.
            for (int i = 0; i < 8; ++i) {
                const double t = CV_PI * (0.12 + 0.76 * (i + 0.5) / 8);
                const cv::Point2d at(256 - 170 * std::cos(t), 330 - 110 * std::sin(t));
                canvas.fill(ellipse(at + cv::Point2d(22, 4), 24, 10, t), solid(fromHex("5E9E4A")));
            }
            const char* petals[] = {"F7B2C4", "FFD6A5", "FFFFFF", "CDB4DB", "F7B2C4", "FFD6A5", "FFFFFF", "CDB4DB", "F7B2C4"};
            for (int i = 0; i < 9; ++i) {
                // The angle runs from left to right over the top of a flat arc; flower 4 has 0.5
                // pi and lands at (256, 220).
                const double t = CV_PI * (0.1 + 0.8 * i / 8);
                const cv::Point2d at(256 - 170 * std::cos(t), 330 - 110 * std::sin(t));
                const double size = i % 2 ? 26 : 34;
                for (int p = 0; p < 5; ++p) {
                    // Adding i turns each flower one radian further than the one before, so
                    // neighbours don't look stamped.
                    const double a = 2 * CV_PI * p / 5 + i;
                    canvas.fill(ellipse(at + cv::Point2d(std::cos(a), std::sin(a)) * size * 0.6, size * 0.55, size * 0.35, a),
                                radialGradient(at, size * 1.2, {1, 1, 1}, fromHex(petals[i])));
                }
                canvas.fill(ellipse(at, size * 0.28, size * 0.28), solid(fromHex("F2C14E")));
            }
            break;
        }
        case 3: {
            // These tips land at y = 190, 130 and 190, where the hearts below are placed by hand.
            pointedCrown(canvas, vertical(140, "FFD1E3", 370, "E75A95"), "B83B72", {20, -40, 20}, 170);
            for (const auto& [x, y] : {std::pair{100.0, 190.0}, {256.0, 130.0}, {412.0, 190.0}})
                canvas.fill(heart({x, y}, 46), radialGradient({x - 6, y - 8}, 30, {1, 1, 1}, fromHex("FF3D7F")));
            for (int i = 0; i < 4; ++i) canvas.fill(heart({148 + 72.0 * i, 346}, 30), solid(fromHex("FFFFFF")), 0.9);
            break;
        }
        case 4: {
            // From the widest line inwards, 54 down to 24 pixels, the faint strokes pile up into a
            // glow: four layers of 0.12 cover 1 - 0.88^4, about 0.4, next to the ring.
            for (int ring = 4; ring >= 0; --ring)
                canvas.stroke(ellipse({256, 260}, 170, 58), 14 + ring * 10, solid(fromHex("FFE9A8")), true, ring == 0 ? 1 : 0.12);
            canvas.stroke(ellipse({256, 260}, 170, 58), 14, vertical(200, "FFF8D6", 320, "E8B923"), true);
            break;
        }
        default: {
            canvas.fill(ellipse({256, 250}, 140, 110), vertical(140, "C81D3A", 360, "6E0F1F"));
            const Paint arches = vertical(120, "FFE88A", 360, "C8900E");
            for (double x : {140.0, 256.0, 372.0})
                canvas.stroke(bezier({x, 330}, {x, 190}, {256, 150}, {256, 140}), 14, arches);
            // Equal tips leave a nearly flat upper edge, between y = 292 and 300. Coming after the
            // arches, the band hides their feet at y = 330.
            pointedCrown(canvas, gold, "9C6B05", {0, 0, 0, 0, 0}, 300);
            // The upright reaches down to y = 150, over the point at y = 140 where the three
            // arches meet.
            canvas.fill(roundedRect({246, 70, 20, 80}, 6), gold);
            canvas.fill(roundedRect({222, 92, 68, 20}, 6), gold);
            for (int i = 0; i < 12; ++i) canvas.fill(ellipse({112 + 26.0 * i, 346}, 9, 9), radialGradient({109 + 26.0 * i, 342}, 10, {1, 1, 1}, fromHex("E6E1D6")));
            break;
        }
    }
}

// ---- hearts ----

void glossyHeart(StickerCanvas& canvas, cv::Point2d at, double size, const char* light, const char* dark) {
    // Every measure scales with size, so small hearts keep the same look. The light centre is
    // moved up and left: for size 400 at (256, 256) it is at (196, 176) with a radius of 300.
    canvas.fill(heart(at, size), radialGradient(at - cv::Point2d(size * 0.15, size * 0.2), size * 0.75, fromHex(light), fromHex(dark)));
    glint(canvas, at + cv::Point2d(-size * 0.22, -size * 0.2), size * 0.12, size * 0.05, -0.7);
}

void hearts(StickerCanvas& canvas, int variant) {
    const cv::Point2d centre(256, 256);
    switch (variant) {
        case 0: glossyHeart(canvas, centre, 400, "FF7A8F", "B0123A"); break;
        case 1: glossyHeart(canvas, centre, 400, "FFE0EA", "FF7FA6"); break;
        case 2: glossyHeart(canvas, centre, 400, "E6DAFF", "7E4FE0"); break;
        case 3: canvas.stroke(heart(centre, 380), 26, vertical(80, "FFF1B0", 440, "C8900E"), true); break;
        case 4:
            // Later hearts lie on top where they overlap, so the large one must come first.
            glossyHeart(canvas, {190, 300}, 250, "FF7A8F", "B0123A");
            glossyHeart(canvas, {360, 180}, 170, "FFE0EA", "FF7FA6");
            glossyHeart(canvas, {380, 380}, 110, "E6DAFF", "7E4FE0");
            break;
        case 5:
            glossyHeart(canvas, centre, 320, "FF7A8F", "B0123A");
            for (const auto& [x, y, s] : {std::tuple{90.0, 100.0, 44.0}, {420.0, 120.0, 34.0}, {430.0, 400.0, 40.0}, {110.0, 410.0, 28.0}})
                canvas.fill(star({x, y}, s, s * 0.22, 4), solid(fromHex("FFF3C4")));
            break;
        case 6:
            // The colour is worked out from the position: the hue is 0 at x = 56, 150 in the
            // middle and 300 at x = 456.
            canvas.fill(heart(centre, 400), [](double x, double) { return fromHSV((x - 56) / 400 * 300, 0.6, 1); });
            glint(canvas, {180, 170}, 40, 15, -0.7);
            break;
        default: glossyHeart(canvas, centre, 400, "BDE8FF", "2B7BD6"); break;
    }
}

// ---- party ----

void party(StickerCanvas& canvas, int variant) {
    switch (variant) {
        case 0: {
            const Polygon cone{{256, 70}, {380, 420}, {132, 420}};
            // Points with the same x + y share a colour, which gives diagonal stripes about 33
            // pixels wide. The tip (256, 70) has 326 / 46, rounded down to 7, which is odd and so
            // blue.
            canvas.fill(cone, [](double x, double y) {
                return static_cast<int>(std::floor((x + y) / 46)) % 2 ? fromHex("3FA7F5") : fromHex("FF6FA8");
            });
            // The brim is slightly wider than the cone, 132 against 124 to each side, and hides
            // its straight base.
            canvas.fill(ellipse({256, 420}, 132, 26), vertical(394, "FFFFFF", 446, "E2E2E2"));
            canvas.fill(ellipse({256, 70}, 36, 36), radialGradient({246, 60}, 40, {1, 1, 0.85}, fromHex("F5B700")));
            break;
        }
        case 1: {
            const Paint red = vertical(170, "E63946", 340, "9D0208");
            canvas.fill(Polygon{{256, 256}, {80, 160}, {64, 256}, {80, 352}}, red);
            canvas.fill(Polygon{{256, 256}, {432, 160}, {448, 256}, {432, 352}}, red);
            for (const auto& [x, y] : {std::pair{120.0, 220.0}, {150.0, 300.0}, {100.0, 280.0}, {392.0, 220.0}, {362.0, 300.0}, {412.0, 280.0}})
                canvas.fill(ellipse({x, y}, 10, 10), solid({1, 1, 1}));
            // The knot comes last to cover the point where both wings meet.
            canvas.fill(roundedRect({222, 214, 68, 84}, 20), vertical(214, "C1121F", 298, "780000"));
            break;
        }
        case 2: {
            for (int side = 0; side < 2; ++side) {
                const double x = side ? 330 : 182, tilt = side ? 0.18 : -0.18;
                canvas.fill(ellipse({x, 230}, 62, 190, tilt), vertical(40, "FFFFFF", 420, "E6E3E8"));
                canvas.fill(ellipse({x, 250}, 30, 140, tilt), vertical(100, "FFC4D6", 400, "F48FB1"));
            }
            break;
        }
        case 3: {
            for (int side = 0; side < 2; ++side) {
                // The right ear's corners are the left's mirrored at x = 256 (290 and 222, 400 and
                // 112, 450 and 62); edit both sides alike.
                const Polygon ear = side ? Polygon{{290, 330}, {400, 90}, {450, 330}} : Polygon{{62, 330}, {112, 90}, {222, 330}};
                const Polygon inner = side ? Polygon{{322, 310}, {396, 150}, {424, 310}} : Polygon{{88, 310}, {116, 150}, {190, 310}};
                canvas.fill(ear, vertical(90, "2B2B2B", 330, "111111"));
                canvas.fill(inner, vertical(150, "FFB6C8", 310, "F06292"));
            }
            break;
        }
        case 4: {
            // A handlebar moustache: the left half, then its mirror image.
            Polygon half = bezier({256, 238}, {210, 206}, {150, 212}, {112, 236});
            // Each piece begins at the point where the previous one ended, so its first point is
            // skipped to avoid having the joint twice.
            for (const auto& piece : {bezier({112, 236}, {86, 252}, {52, 236}, {54, 192}),
                                      bezier({54, 192}, {40, 240}, {78, 280}, {130, 276}),
                                      bezier({130, 276}, {180, 296}, {228, 294}, {256, 274})})
                half.insert(half.end(), piece.begin() + 1, piece.end());
            Polygon whole = half;
            // The half starts and ends on x = 256, the mirror axis, so the two sides meet without
            // a gap.
            const Polygon other = mirroredX(half, 256);
            whole.insert(whole.end(), other.begin(), other.end());
            canvas.fill(whole, vertical(190, "6B4426", 300, "2E1A0E"));
            break;
        }
        default: {
            const Polygon shape = star({256, 266}, 220, 96, 5);
            canvas.fill(shape, vertical(50, "FFF1A8", 480, "E09B00"));
            canvas.stroke(shape, 8, solid(fromHex("B87A00")), true);
            glint(canvas, {200, 200}, 36, 12, -0.6);
            break;
        }
    }
}

// Built once, on first use. The order of the rows becomes the index in the records, and jobs keep
// pointers to the rows, so the list must stay unchanged.
const std::vector<Pack>& packs() {
    static const std::vector<Pack> all = {{"sunglasses", "Sunglasses", sunglasses, 6},
                                          {"crowns", "Crowns", crowns, 6},
                                          {"hearts", "Hearts", hearts, 8},
                                          {"party", "Party", party, 6}};
    return all;
}

}  // namespace

// The index goes to the drawing function unchecked and must be below the pack's item count; an
// unknown folder throws. Each call has its own canvas, so several stickers can be drawn at once.
cv::Mat drawSticker(const std::string& folder, int index) {
    for (const auto& pack : packs()) {
        if (folder != pack.folder) continue;
        StickerCanvas canvas(stickerSide, stickerSide);
        pack.draw(canvas, index);
        return canvas.picture();
    }
    throw std::invalid_argument("no accessory pack " + folder);
}

Json writeAccessoryPacks(const ContentTree& tree) {
    struct Job {
        const Pack* pack;
        int index;
    };
    // One flat list of 26 pictures lets the work be split by sticker instead of by pack, whose
    // sizes differ.
    std::vector<Job> jobs;
    Json records = Json::array();
    for (std::size_t p = 0; p < packs().size(); ++p) {
        const Pack& pack = packs()[p];
        // Records are added here, before the parallel part, so their order follows the table and
        // not the threads.
        records.push_back(Json{{"folder", pack.folder}, {"title", pack.title}, {"index", p}, {"items", pack.items}});
        for (int i = 0; i < pack.items; ++i) jobs.push_back({&pack, i});
    }
    // The lambda refers to the local job list and the tree, so both must outlive the loop. Each
    // job writes a path of its own, such as Accessories/hearts/7.png for the last heart, and so no
    // two jobs meet in one file.
    core::parallelFor(0, static_cast<int>(jobs.size()), 1, [&](int begin, int end) {
        for (int j = begin; j < end; ++j)
            tree.writePNG("Accessories/" + std::string(jobs[j].pack->folder) + "/" + std::to_string(jobs[j].index) + ".png",
                          drawSticker(jobs[j].pack->folder, jobs[j].index));
    });
    return records;
}

}  // namespace pellix::tools
