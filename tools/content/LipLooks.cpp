/*
 * Builds the lip makeup catalogue and paints the textures that go with it. writeLipLooks first
 * walks the category table in order, numbering the looks, recording their colours and collecting a
 * job for those that have pictures; then the jobs are painted in parallel and the catalogue is
 * returned. The catalogue is complete before the parallel part starts, which reads the jobs and
 * writes files. Ids come from table positions and set the folder names and random seeds too, so
 * the order of the table matters.
 */
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Parallel.hpp"
#include "tools/content/Colour.hpp"
#include "tools/content/MakeupLooks.hpp"
#include "tools/content/Random.hpp"

namespace pellix::tools {
namespace {

constexpr int lipOverlayWidth = 256;
constexpr int lipOverlayHeight = 128;

// The finish sets the strength of the highlight in lipOverlay. Shimmer also adds glints, and ombre
// blends in the accent from the middle; matte and ombre share the weakest highlight.
enum class Finish { matte, gloss, satin, shimmer, ombre };

struct LipLook {
    const char* base;    // the lip colour
    const char* accent;  // ombre centre or shimmer glint; empty when unused
    int imageCount;      // 0: colour codes only; 1: one picture for both lips; 2: upper and lower
    Finish finish;
};

struct LipCategory {
    const char* name;
    std::vector<LipLook> looks;
};

// Add looks at the end of their category and categories at the end of the list: inserting earlier
// shifts the ids of those behind, and with them their folders and glints.
std::vector<LipCategory> lipCategories() {
    return {
        {"Matte",
         {{"9E1F2E", "", 0, Finish::matte}, {"B5736F", "", 0, Finish::matte}, {"94402F", "", 0, Finish::matte},
          {"9A6475", "", 0, Finish::matte}, {"7A2242", "", 0, Finish::matte}, {"74453A", "", 0, Finish::matte}}},
        {"Glossy",
         {{"C0182F", "", 2, Finish::gloss}, {"E46A8E", "", 2, Finish::gloss}, {"F0927A", "", 2, Finish::gloss},
          {"E8604C", "", 2, Finish::gloss}, {"C98A80", "", 2, Finish::gloss}, {"B0204F", "", 2, Finish::gloss}}},
        {"Soft Pink",
         {{"EFA3B3", "", 2, Finish::satin}, {"E58A9E", "", 1, Finish::satin}, {"D98296", "", 0, Finish::matte},
          {"F48FB1", "", 2, Finish::gloss}, {"D6949C", "", 1, Finish::satin}}},
        {"Shimmer",
         {{"C99A7E", "FFF1D6", 2, Finish::shimmer}, {"B7706A", "FFD9C7", 2, Finish::shimmer},
          {"9A5A3C", "FFD08A", 2, Finish::shimmer}, {"D9668C", "FFE0EE", 2, Finish::shimmer}}},
        {"Ombre",
         {{"6B1533", "D4507A", 1, Finish::ombre}, {"7A0E1C", "E03A45", 1, Finish::ombre},
          {"B8452F", "F79A7A", 1, Finish::ombre}, {"4F1A3A", "B4608A", 1, Finish::ombre}}},
        {"Bold",
         {{"C2186C", "", 0, Finish::matte}, {"E0301E", "", 0, Finish::matte}, {"5E1224", "", 0, Finish::matte},
          {"5B2A6E", "", 0, Finish::matte}, {"C8102E", "", 0, Finish::matte}}},
    };
}

// Four zones of a lip painted from colour codes: the outer edges a shade darker than the middles.
Json lipRecord(int id, int imageCount, Rgb base) {
    // For a base channel of 0.5 the four codes stand for 0.43, 0.5, 0.465 and 0.54.
    const Rgb white{1, 1, 1};
    return Json{{"id", id},
                {"imageCount", imageCount},
                {"color_up", toHex(base * 0.86)},
                {"color_up_mid", toHex(base)},
                {"color_low", toHex(base * 0.93)},
                {"color_low_mid", toHex(mix(base, white, 0.08))}};
}

// A lip texture stretched over the box around one lip: shading towards the outer edge, fine
// vertical lines, a highlight where the lip catches the light, glints for shimmer.
cv::Mat lipOverlay(const LipLook& look, bool upper, Random& random) {
    const Rgb base = fromHex(look.base);
    // A look without an accent uses its base mixed 60% towards white, which then tints the
    // highlight.
    const Rgb accent = *look.accent ? fromHex(look.accent) : mix(base, {1, 1, 1}, 0.6);
    const double highlight = look.finish == Finish::gloss     ? 0.7
                             : look.finish == Finish::shimmer ? 0.35
                             : look.finish == Finish::satin   ? 0.25
                                                              : 0.15;
    // Centre and spread of the highlight as fractions of the texture height. Row 0 is the outer
    // edge of the upper lip but the mouth line of the lower, so 0.72 and 0.34 both lie nearer the
    // mouth line.
    const double hy = upper ? 0.72 : 0.34, hry = upper ? 0.1 : 0.15;
    std::vector<cv::Vec3d> glints;  // x, y, strength
    // Glints are placed once, before the pixel loop, so that neighbouring pixels see the same
    // ones.
    if (look.finish == Finish::shimmer)
        for (int i = 0; i < 220; ++i) glints.emplace_back(random.unit(), random.unit(), random.range(0.3, 0.9));

    cv::Mat out(lipOverlayHeight, lipOverlayWidth, CV_8UC4);
    for (int y = 0; y < lipOverlayHeight; ++y) {
        auto* row = out.ptr<cv::Vec4b>(y);
        const double v = (y + 0.5) / lipOverlayHeight;
        const double outer = upper ? 1 - v : v;  // 0 at the line between the lips, 1 at the outer edge
        for (int x = 0; x < lipOverlayWidth; ++x) {
            const double u = (x + 0.5) / lipOverlayWidth;
            const double side = std::fabs(u - 0.5) * 2;
            // Darkens by up to 22% at the outer edge and 12% at the corners of the mouth, leaving
            // 66% of the base where both meet.
            Rgb c = base * (1 - 0.22 * std::pow(outer, 1.5) - 0.12 * side * side);
            // The accent is strongest, at nearly 85%, mid-lip beside the mouth line, and fades out
            // towards the corners and the outer edge.
            if (look.finish == Finish::ombre) c = mix(c, accent, 0.85 * std::pow(1 - side, 1.5) * (1 - outer));
            // 38 lines over 256 pixels lie about 7 apart, and the inner sine bends them a little.
            // Their swing grows from 1.8% at the mouth line to 4.5% at the outer edge.
            c = c * (1 + 0.045 * std::sin(u * 2 * CV_PI * 38 + 3 * std::sin(v * 5)) * (0.4 + 0.6 * outer));
            const double g = std::exp(-std::pow((u - 0.5) / 0.24, 2) - std::pow((v - hy) / hry, 2));
            c = mix(c, mix(accent, {1, 1, 1}, 0.5), g * highlight);
            for (const auto& glint : glints) {
                // Distances are taken in pixels because the texture is twice as wide as high; in u
                // and v the glints would come out stretched. Past 3 pixels the falloff is under
                // 0.0006, so the test below saves work without a visible cut.
                const double dx = (u - glint[0]) * lipOverlayWidth, dy = (v - glint[1]) * lipOverlayHeight;
                const double d2 = dx * dx + dy * dy;
                if (d2 < 9) c = mix(c, accent, glint[2] * std::exp(-d2 / 1.2));
            }
            // Must come before the conversion: a channel above 1 could round past 255 and wrap in
            // the unsigned char.
            c = clamp01(c);
            row[x] = cv::Vec4b(static_cast<unsigned char>(std::lround(c.b * 255)),
                               static_cast<unsigned char>(std::lround(c.g * 255)),
                               static_cast<unsigned char>(std::lround(c.r * 255)), 235);
        }
    }
    return out;
}

}  // namespace

Json writeLipLooks(const ContentTree& tree) {
    struct Job {
        std::string folder;
        LipLook look;
        int id;
    };
    std::vector<Job> jobs;
    Json catalogue = Json::object();
    const auto categories = lipCategories();
    for (std::size_t c = 0; c < categories.size(); ++c) {
        Json items = Json::array();
        for (std::size_t i = 0; i < categories[c].looks.size(); ++i) {
            const LipLook& look = categories[c].looks[i];
            // Category number times 100 plus the place in it: the second Shimmer look is 402. More
            // than 100 looks in a category would run into the ids of the next.
            const int id = static_cast<int>((c + 1) * 100 + i + 1);
            items.push_back(lipRecord(id, look.imageCount, fromHex(look.base)));
            if (look.imageCount > 0)
                jobs.push_back({"makeup/lip/" + std::string(categories[c].name) + "/" + std::to_string(id) + "/", look, id});
        }
        catalogue[categories[c].name] = std::move(items);
    }
    // Stale records a live catalogue collects; readers skip them.
    catalogue["Glossy"].push_back(Json{{"imageCount", 2}, {"color_up", "B02030"}});
    // The count is text here, and the record above has no id. Both must be added after the loop,
    // which assigns the arrays whole, and neither has a job, so no pictures are painted for them.
    catalogue["Bold"].push_back(Json{{"id", 699}, {"imageCount", "2"}, {"color_up", "C0182F"}});

    core::parallelFor(0, static_cast<int>(jobs.size()), 1, [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
            // Seeding by id keeps the glints independent of job order. Both lips draw from this
            // one generator, the upper first, so swapping the two calls would change both
            // pictures.
            Random random(0x1170000ull + static_cast<std::uint64_t>(jobs[j].id));
            tree.writePNG(jobs[j].folder + "lip_up.png", lipOverlay(jobs[j].look, true, random));
            // With a count of 1 the texture shaded for the upper lip serves both lips.
            if (jobs[j].look.imageCount == 2)
                tree.writePNG(jobs[j].folder + "lip_down.png", lipOverlay(jobs[j].look, false, random));
        }
    });
    return catalogue;
}

}  // namespace pellix::tools
