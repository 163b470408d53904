// Colour spaces and differences against published reference values: the sRGB primaries and white
// in XYZ and L*a*b* (D65), and the CIEDE2000 test data of Sharma, Wu and Dalal (2005), Table 1.
#include <gtest/gtest.h>

#include <cmath>

#include "face/ColorDifference.hpp"
#include "face/ColorSpaces.hpp"

namespace pellix {
namespace {

TEST(ColorSpaces, SRGBColoursMatchTheirPublishedLabAndXYZValues) {
    struct Case {
        RGBColor rgb;
        LABColor lab;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, {100, 0, 0, 1}},
        {{0, 0, 0, 1}, {0, 0, 0, 1}},
        {{1, 0, 0, 1}, {53.24, 80.09, 67.20, 1}},
        {{0, 1, 0, 1}, {87.73, -86.18, 83.18, 1}},
        {{0, 0, 1, 1}, {32.30, 79.19, -107.86, 1}},
        {{0.5, 0.5, 0.5, 1}, {53.39, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rgb.r << " " << c.rgb.g << " " << c.rgb.b);
        const LABColor lab = c.rgb.toLAB();
        EXPECT_NEAR(lab.l, c.lab.l, 0.01);
        EXPECT_NEAR(lab.a, c.lab.a, 0.01);
        EXPECT_NEAR(lab.b, c.lab.b, 0.01);
        // The two matrices are inverses to their seven published digits.
        const RGBColor back = lab.toRGB();
        EXPECT_NEAR(back.r, c.rgb.r, 1e-5);
        EXPECT_NEAR(back.g, c.rgb.g, 1e-5);
        EXPECT_NEAR(back.b, c.rgb.b, 1e-5);
    }
    // Equal full components add up each row of the RGB to XYZ matrix, so this checks the row sums
    // against the D65 white point.
    const XYZColor white = RGBColor{1, 1, 1, 1}.toXYZ();
    EXPECT_NEAR(white.x, 0.95047, 1e-4);
    EXPECT_NEAR(white.y, 1.0, 1e-4);
    EXPECT_NEAR(white.z, 1.08883, 1e-4);
    // With green and blue at 0 the result is the matrix's first column itself, hence the tolerance
    // of 1e-7.
    const XYZColor red = RGBColor{1, 0, 0, 1}.toXYZ();
    EXPECT_NEAR(red.x, 0.4124564, 1e-7);
    EXPECT_NEAR(red.y, 0.2126729, 1e-7);
    EXPECT_NEAR(red.z, 0.0193339, 1e-7);
}

TEST(ColorSpaces, BranchesSignsAndHuesAtTheirEdges) {
    // 0.04045 decodes by the linear branch; a negative component is the negative of its magnitude's.
    EXPECT_DOUBLE_EQ((RGBColor{0.04045, 0, 0, 1}.toXYZ().x), 0.4124564 * 0.04045 / 12.92);
    // Decoding must be odd about zero: −0.5 gives exactly the negative of what 0.5 gives, where a
    // plain power of a negative base would give NaN.
    const XYZColor half = RGBColor{0.5, 0.5, 0.5, 1}.toXYZ(), negative = RGBColor{-0.5, -0.5, -0.5, 1}.toXYZ();
    EXPECT_DOUBLE_EQ(negative.y, -half.y);
    EXPECT_LT((XYZColor{-0.1, -0.1, -0.1, 1}.toRGB().r), 0) << "encoding keeps the sign";
    // A ratio of exactly 0.008856 takes the linear branch of f.
    const double y = 0.008856;
    // f is 7.787036 × 0.008856 + 0.137931 = 0.206893, so L* is just under 8. The cube root would
    // differ by only about 5e-6 in L* here, so it takes a tolerance as small as 1e-12 to tell
    // which branch ran.
    EXPECT_NEAR((XYZColor{0.95047 * y, y, 1.08883 * y, 1}.toLAB().l), 116 * (7.787036 * y + 0.137931) - 16, 1e-12);
    // The colour lies straight down the b* axis, where atan2 gives −90°; the hue has to be brought
    // into 0 to 360, which makes it 270.
    const LCHColor down = LABColor{50, 0, -20, 1}.toLCH();
    EXPECT_DOUBLE_EQ(down.c, 20);
    EXPECT_DOUBLE_EQ(down.h, 270);
    // A neutral colour has no direction, so its hue is fixed at 0.
    const LCHColor grey = LABColor{50, 0, 0, 1}.toLCH();
    EXPECT_EQ(grey.c, 0);
    EXPECT_EQ(grey.h, 0);
    // The cosine of 270° is not exactly 0 in floating point, so this way back needs a tolerance.
    const LABColor back = LCHColor{50, 20, 270, 1}.toLAB();
    EXPECT_NEAR(back.a, 0, 1e-12);
    EXPECT_NEAR(back.b, -20, 1e-12);
}

TEST(ColorSpaces, InterpolationTakesTheShortWayRoundAndAlphaSurvives) {
    // From 350 to 10 the short way is +20, so halfway is 360, which must come out wrapped as 0. A
    // plain mean would give 180. The next line goes the other way round, and the third crosses no
    // wrap.
    EXPECT_NEAR((LCHColor{50, 10, 350, 1}.lerp({50, 10, 10, 1}, 0.5).h), 0, 1e-9);
    EXPECT_NEAR((LCHColor{50, 10, 10, 1}.lerp({50, 10, 350, 1}, 0.5).h), 0, 1e-9);
    EXPECT_NEAR((LCHColor{50, 10, 90, 1}.lerp({50, 10, 180, 1}, 0.5).h), 135, 1e-9);
    // At a quarter of the way green is 0.2 + 0.25 × 0.2 = 0.25 and blue is 1 − 0.25 = 0.75. Alpha
    // is mixed like the colour components.
    const RGBColor mixed = RGBColor{0, 0.2, 1, 0}.lerp({1, 0.4, 0, 1}, 0.25);
    EXPECT_DOUBLE_EQ(mixed.r, 0.25);
    EXPECT_DOUBLE_EQ(mixed.g, 0.25);
    EXPECT_DOUBLE_EQ(mixed.b, 0.75);
    EXPECT_DOUBLE_EQ(mixed.alpha, 0.25);
    EXPECT_DOUBLE_EQ((LABColor{0, 0, 0, 0.2}.lerp({100, 0, 0, 1}, 1).l), 100) << "t = 1 is the other colour";
    const RGBColor seeThrough{0.3, 0.6, 0.9, 0.4};
    // Compared exactly, since alpha should be handed through the conversions and not computed
    // anew.
    EXPECT_EQ(seeThrough.toLCH().toRGB().alpha, 0.4);
    EXPECT_EQ(seeThrough.toXYZ().toLCH().toXYZ().alpha, 0.4);
    // An exact 0.6 also shows that the colour object keeps double precision: a byte or a float
    // could not hold the same value.
    EXPECT_EQ(rgbColor(seeThrough.color())->g, 0.6);
}

TEST(ColourDifferences, CIE76AndCIE94) {
    // The differences 3 and 4 make a distance of 5. CIE94 here returns the squared difference, so
    // the same pair gives 25: the lightness and hue terms are 0 and the chroma term is 5².
    const LABColor a{50, 0, 0, 1}, b{50, 3, 4, 1};
    EXPECT_DOUBLE_EQ(ColorDifference::cie76(a, b), 5);
    EXPECT_DOUBLE_EQ(ColorDifference::cie94(a, b), 25) << "the square, with SC = SH = 1 for a neutral reference";
    EXPECT_EQ(ColorDifference::cie94(b, b), 0);
    const LABColor c{60, 40, 30, 1};
    // The weights SC and SH grow with the first colour's chroma, which is 5 for b and 50 for c, so
    // swapping the arguments changes the result.
    EXPECT_NE(ColorDifference::cie94(b, c), ColorDifference::cie94(c, b)) << "the first colour is the reference";
    // Nearly equal colours: the hue term's rounding below zero is no reason for a NaN.
    const LABColor d{50, 1e-8, 3, 1}, e{50, 0, 3.0000000001, 1};
    // The squared hue difference is Δa² + Δb² − ΔC². With Δa at 1e-8 and Δb at 1e-10 it nearly
    // cancels, and rounding can push it below zero.
    EXPECT_FALSE(std::isnan(ColorDifference::cie94(d, e)));
}

// Sharma, Wu and Dalal (2005), "The CIEDE2000 color-difference formula: implementation notes,
// supplementary test data, and mathematical observations", Table 1: L*, a*, b* of both colours and
// ΔE00.
struct SharmaPair {
    double l1, a1, b1, l2, a2, b2, de;
};
constexpr SharmaPair kSharma[] = {
    {50.0000, 2.6772, -79.7751, 50.0000, 0.0000, -82.7485, 2.0425},
    {50.0000, 3.1571, -77.2803, 50.0000, 0.0000, -82.7485, 2.8615},
    {50.0000, 2.8361, -74.0200, 50.0000, 0.0000, -82.7485, 3.4412},
    {50.0000, -1.3802, -84.2814, 50.0000, 0.0000, -82.7485, 1.0000},
    {50.0000, -1.1848, -84.8006, 50.0000, 0.0000, -82.7485, 1.0000},
    {50.0000, -0.9009, -85.5211, 50.0000, 0.0000, -82.7485, 1.0000},
    {50.0000, 0.0000, 0.0000, 50.0000, -1.0000, 2.0000, 2.3669},
    {50.0000, -1.0000, 2.0000, 50.0000, 0.0000, 0.0000, 2.3669},
    {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0009, 7.1792},
    {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0010, 7.1792},
    {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0011, 7.2195},
    {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0012, 7.2195},
    {50.0000, -0.0010, 2.4900, 50.0000, 0.0009, -2.4900, 4.8045},
    {50.0000, -0.0010, 2.4900, 50.0000, 0.0010, -2.4900, 4.8045},
    {50.0000, -0.0010, 2.4900, 50.0000, 0.0011, -2.4900, 4.7461},
    {50.0000, 2.5000, 0.0000, 50.0000, 0.0000, -2.5000, 4.3065},
    {50.0000, 2.5000, 0.0000, 73.0000, 25.0000, -18.0000, 27.1492},
    {50.0000, 2.5000, 0.0000, 61.0000, -5.0000, 29.0000, 22.8977},
    {50.0000, 2.5000, 0.0000, 56.0000, -27.0000, -3.0000, 31.9030},
    {50.0000, 2.5000, 0.0000, 58.0000, 24.0000, 15.0000, 19.4535},
    {50.0000, 2.5000, 0.0000, 50.0000, 3.1736, 0.5854, 1.0000},
    {50.0000, 2.5000, 0.0000, 50.0000, 3.2972, 0.0000, 1.0000},
    {50.0000, 2.5000, 0.0000, 50.0000, 1.8634, 0.5757, 1.0000},
    {50.0000, 2.5000, 0.0000, 50.0000, 3.2592, 0.3350, 1.0000},
    {60.2574, -34.0099, 36.2677, 60.4626, -34.1751, 39.4387, 1.2644},
    {63.0109, -31.0961, -5.8663, 62.8187, -29.7946, -4.0864, 1.2630},
    {61.2901, 3.7196, -5.3901, 61.4292, 2.2480, -4.9620, 1.8731},
    {35.0831, -44.1164, 3.7933, 35.0232, -40.0716, 1.5901, 1.8645},
    {22.7233, 20.0904, -46.6940, 23.0331, 14.9730, -42.5619, 2.0373},
    {36.4612, 47.8580, 18.3852, 36.2715, 50.5065, 21.2231, 1.4146},
    {90.8027, -2.0831, 1.4410, 91.1528, -1.6435, 0.0447, 1.4441},
    {90.9257, -0.5406, -0.9208, 88.6381, -0.8985, -0.7239, 1.5381},
    {6.7747, -0.2908, -2.4247, 5.8714, -0.0985, -2.2286, 0.6377},
    {2.0776, 0.0795, -1.1350, 0.9033, -0.0636, -0.5514, 0.9082},
};

TEST(ColourDifferences, CIEDE2000MatchesTheTestDataOfSharmaEtAl) {
    int pair = 0;
    for (const SharmaPair& p : kSharma) {
        // Counts from 1, so a failure names its row in kSharma.
        SCOPED_TRACE(++pair);
        const LABColor first{p.l1, p.a1, p.b1, 1}, second{p.l2, p.a2, p.b2, 1};
        // The reference values have four decimals, hence 1e-4. Unlike CIE94, this formula must
        // give the same result with the colours swapped.
        EXPECT_NEAR(ColorDifference::ciede2000(first, second), p.de, 1e-4);
        EXPECT_NEAR(ColorDifference::ciede2000(second, first), p.de, 1e-4) << "symmetric";
    }
    EXPECT_EQ(ColorDifference::ciede2000({40, 10, -5, 1}, {40, 10, -5, 1}), 0);
}

}  // namespace
}  // namespace pellix
