// The colour lookup: the identity table gives the picture back, a known table known colours, and a
// table of the wrong size leaves the picture unchanged.
#include <gtest/gtest.h>

#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/CpuFeatures.hpp"
#include "platform/filters/ByteMix.hpp"
#include "platform/filters/ColourLookup.hpp"
#include "platform/filters/LookupFilter.hpp"
#include "tests/platform/filters/FilterTestSupport.hpp"

namespace pellix::filters {
namespace {

using test::Rgb;

img::ImagePtr lookUp(const img::ImagePtr& picture, const img::ImagePtr& table) {
    auto filter = std::make_shared<LookupFilter>();
    auto source = PictureSource::make(picture);
    auto lookup = PictureSource::make(table);
    source->addTarget(filter);  // input 0, then input 1: the order of adding
    lookup->addTarget(filter);
    filter->useNextFrameForImageCapture();
    source->processImage();
    lookup->processImage();
    return filter->imageFromCurrentFramebuffer();
}

TEST(LookupFilter, TheIdentityTableGivesThePortraitBack) {
    const auto result = lookUp(pellix::test::portraitImage(), test::identityLookup());
    ASSERT_NE(result, nullptr);
    EXPECT_LE(test::maxDifference(*result->pixels(), pellix::test::portraitBitmap()), 1);
}

TEST(LookupFilter, AKnownTableMapsKnownColours) {
    // Red inverted, green and blue traded.
    const auto table = test::lookupPicture([](Rgb c) { return Rgb{1 - c.r, c.b, c.g}; });
    struct Case {
        cv::Vec4b in, expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 255}, {0, 0, 255, 255}},
        {{255, 255, 255, 255}, {255, 255, 0, 255}},
        {{10, 200, 40, 255}, {200, 10, 215, 255}},
        {{77, 133, 181, 255}, {133, 77, 74, 255}},
        {{0, 0, 100, 100}, {0, 0, 0, 100}},  // premultiplied full red at alpha 100: red inverted to 0
    };
    cv::Mat strip(1, std::size(cases), CV_8UC4);
    for (std::size_t i = 0; i < std::size(cases); ++i) strip.at<cv::Vec4b>(0, int(i)) = cases[i].in;
    const auto result = lookUp(img::Image::make(img::Bitmap(strip)), table);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const cv::Vec4b got = test::pixel(*result->pixels(), int(i), 0);
        for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(got[ch], cases[i].expected[ch], 1) << "case " << i << " ch " << ch;
    }
}

TEST(LookupFilter, ColoursOnTheTablesLevelsReadTheirEntries) {
    // A generated filter: colours on the 64 levels read the entry itself.
    const auto file = core::Bundle::path("content/server/Filters/04.Vintage/lookup03.png");
    ASSERT_TRUE(file) << "the content generator's lookup pictures are missing";
    const auto table = img::Image::load(*file);
    ASSERT_TRUE(table);
    const img::Bitmap lut = (*table)->uprightBitmap();
    cv::Mat strip(1, 64, CV_8UC4);
    for (int i = 0; i < 64; ++i) {
        const int level = (i * 37) % 64, red = level, green = (level * 5) % 64, blue = (level * 11) % 64;
        const auto byte = [](int l) { return static_cast<std::uint8_t>((l * 255 + 31) / 63); };
        strip.at<cv::Vec4b>(0, i) = {byte(blue), byte(green), byte(red), 255};
    }
    const auto result = lookUp(img::Image::make(img::Bitmap(strip)), *table);
    for (int i = 0; i < 64; ++i) {
        const int level = (i * 37) % 64, red = level, green = (level * 5) % 64, blue = (level * 11) % 64;
        const cv::Vec4b entry = lut.mat().at<cv::Vec4b>((blue / 8) * 64 + green, (blue % 8) * 64 + red);
        const cv::Vec4b got = test::pixel(*result->pixels(), i, 0);
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(got[ch], entry[ch], 1) << i;
    }
    test::writeResult(lookUp(pellix::test::portraitImage(), *table), "filters_lookup_vintage03.png");
}

TEST(LookupFilter, AFilterRunAgainFollowsItsLookupPicturesPixels) {
    // One filter kept across runs, as a pass keeps it, against a new filter each time. The lookup's
    // pixels change under the same picture object and a new object brings the first table back.
    cv::Mat shared = test::identityLookup()->pixels()->mat().clone();
    const auto inPlace = img::Image::make(img::Bitmap(shared));
    const auto negative = test::lookupPicture([](Rgb c) { return Rgb{1 - c.r, 1 - c.g, 1 - c.b}; });
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"first run", [] {}},
        {"the same lookup again", [] {}},
        {"its pixels changed in place", [&] { negative->pixels()->mat().copyTo(shared); }},
        {"one entry changed in place", [&] { shared.at<cv::Vec4b>(300, 200) = {1, 2, 3, 255}; }},
        {"the first lookup back", [&] { test::identityLookup()->pixels()->mat().copyTo(shared); }},
    };
    auto kept = std::make_shared<LookupFilter>();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        auto source = PictureSource::make(pellix::test::portraitImage());
        auto lookup = PictureSource::make(inPlace);
        source->addTarget(kept, 0);
        lookup->addTarget(kept, 1);
        kept->useNextFrameForImageCapture();
        source->processImage();
        lookup->processImage();
        const auto again = kept->imageFromCurrentFramebuffer();
        const auto fresh = lookUp(pellix::test::portraitImage(), inPlace);
        ASSERT_TRUE(again && fresh);
        EXPECT_EQ(test::maxDifference(*again->pixels(), *fresh->pixels()), 0);
    }
}

TEST(ColourLookup, APictureReadWholeOrInSmallStripsGetsTheSameBytes) {
    // Large pictures are read through wide kernels, small ones pixel by pixel: every colour, opaque
    // or not, must come out the same.
    const auto file = core::Bundle::path("content/server/Filters/04.Vintage/lookup03.png");
    ASSERT_TRUE(file);
    const auto vintage = img::Image::load(*file);
    ASSERT_TRUE(vintage);
    cv::Mat colours(256, 512, CV_8UC4);
    cv::RNG random(7);
    random.fill(colours, cv::RNG::UNIFORM, 0, 256);
    for (int y = 0; y < colours.rows; ++y)
        for (int x = 0; x < colours.cols; ++x) {
            auto& p = colours.at<cv::Vec4b>(y, x);
            p[3] = (x * 13 + y) % 17 == 0 ? static_cast<std::uint8_t>((x + y) % 256) : 255;  // some see-through
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(p[c] * p[3] / 255);
        }
    const img::Bitmap picture(colours);
    for (const auto& lookup : {test::identityLookup(), *vintage}) {
        const auto table = ColourLookup::fromPicture(*lookup->pixels());
        ASSERT_TRUE(table);
        ASSERT_TRUE(ColourLookup::isLarge(picture) || !core::hasAVX2());
        img::Bitmap whole(picture.width(), picture.height()), strips(picture.width(), picture.height());
        table->apply(picture, whole);
        for (int y = 0; y < picture.height(); y += 16) {
            const img::Bitmap in(colours.rowRange(y, y + 16));
            img::Bitmap out(strips.mat().rowRange(y, y + 16));
            ASSERT_FALSE(ColourLookup::isLarge(in));
            table->apply(in, out);
        }
        EXPECT_EQ(test::maxDifference(whole, strips), 0);
    }
}

TEST(ColourLookup, ARowBlendedOverAPictureIsTheRowColouredThenMixed) {
    // Colouring and blending in one step must give the bytes of the two steps apart, whatever the
    // weight, wherever a see-through pixel breaks the run of opaque ones, wherever the row starts
    // within a cache line, and when the row is written over the picture it is blended over.
    const auto file = core::Bundle::path("content/server/Filters/04.Vintage/lookup03.png");
    ASSERT_TRUE(file);
    const auto vintage = img::Image::load(*file);
    ASSERT_TRUE(vintage);
    auto made = ColourLookup::fromPicture(*(*vintage)->pixels());
    ASSERT_TRUE(made);
    ColourLookup table = std::move(*made);
    table.prepareForLargePictures();
    constexpr int width = 301;  // not a multiple of the kernels' groups
    cv::Mat colours(3, width, CV_8UC4), under(3, width, CV_8UC4);
    cv::RNG random(11);
    random.fill(colours, cv::RNG::UNIFORM, 0, 256);
    random.fill(under, cv::RNG::UNIFORM, 0, 256);
    // Row 0 opaque; row 1 with a see-through pixel now and then; row 2 see-through throughout.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < width; ++x) {
            auto& p = colours.at<cv::Vec4b>(y, x);
            p[3] = y == 0 || (y == 1 && x % 37 != 5) ? 255 : static_cast<std::uint8_t>(x % 256);
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(p[c] * p[3] / 255);
        }
    for (int weight : {0, 1, 77, 128, 255, 256}) {
        for (int y = 0; y < 3; ++y) {
            SCOPED_TRACE(::testing::Message() << "weight " << weight << ", row " << y);
            std::vector<std::uint8_t> coloured(width * 4), expected(width * 4), blended(width * 4);
            img::Bitmap colouredRow(cv::Mat(1, width, CV_8UC4, coloured.data()));
            table.apply(img::Bitmap(colours.row(y)), colouredRow);
            mixBytes(expected.data(), under.ptr(y), coloured.data(), expected.size(), weight);
            table.applyRowOver(colours.ptr(y), under.ptr(y), blended.data(), width, weight);
            EXPECT_EQ(blended, expected);
            // Wherever the row starts within a cache line: the pixels before the first whole line
            // go their own way.
            alignas(64) std::uint8_t lines[(width + 16) * 4];
            for (int shift : {0, 1, 5, 12, 15}) {
                table.applyRowOver(colours.ptr(y), under.ptr(y), lines + 4 * shift, width, weight);
                EXPECT_EQ(std::vector<std::uint8_t>(lines + 4 * shift, lines + 4 * (shift + width)), expected) << "shift " << shift;
            }
            std::vector<std::uint8_t> inPlace(under.ptr(y), under.ptr(y) + width * 4);
            table.applyRowOver(colours.ptr(y), inPlace.data(), inPlace.data(), width, weight);
            EXPECT_EQ(inPlace, expected) << "written over the picture it blends over";
        }
    }
}

TEST(LookupFilter, ATableOfTheWrongSizeLeavesThePictureAndSaysSo) {
    core::ConsoleCapture console;
    const auto result = lookUp(pellix::test::portraitImage(), test::solid(256, 512, {0, 0, 255, 255}));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(test::maxDifference(*result->pixels(), pellix::test::portraitBitmap()), 0);
    EXPECT_TRUE(console.contains("not 256 x 512"));
}

TEST(LookupFilter, WaitsForBothInputsAndTheTableIsNeverScaledDown) {
    auto filter = std::make_shared<LookupFilter>();
    auto source = PictureSource::make(pellix::test::portraitImage());
    auto lookup = PictureSource::make(test::identityLookup());
    source->addTarget(filter, 0);
    lookup->addTarget(filter, 1);
    source->processImage();
    EXPECT_EQ(filter->imageFromCurrentFramebuffer(), nullptr) << "no table yet";
    EXPECT_TRUE(filter->demand(1).full);
    lookup->processImage();
    EXPECT_NE(filter->imageFromCurrentFramebuffer(), nullptr);
}

}  // namespace
}  // namespace pellix::filters
