// The built-in filter and light-effect catalogues: numbering, names, titles, favourites and the
// filter thumbnails made through the lookup pictures.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "content/Filter.hpp"
#include "content/LightFX.hpp"
#include "content/LookupThumbnail.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/filters/ColourLookup.hpp"
#include "tests/support/Portrait.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {

// Category and filter numbers are positions in their lists, counted from 0, so a reordered
// catalogue fails here even if its names and counts are unchanged.
TEST(FilterCatalogue, SevenEntriesWithTheirNumbersCountsAndNames) {
    test::TempRoot root;
    const auto list = FilterCategory::createFilterCategories();
    struct Expected {
        const char* name;
        int count;
    };
    const Expected expected[] = {{"Favourites", 0}, {"Basic", 15},   {"DuoTone", 22}, {"B&W", 15},
                                 {"Vintage", 11},   {"Western", 9}, {"Summer", 12}};
    // This has to stop the test on a mismatch: the loop below indexes the expected table by list
    // position, and a longer list would read past its end.
    ASSERT_EQ(list.size(), std::size(expected));
    int total = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(list[i]->strCategoryName, expected[i].name);
        EXPECT_EQ(list[i]->iCategoryNo, static_cast<std::int64_t>(i));
        EXPECT_EQ(list[i]->numberOfFilter, expected[i].count);
        ASSERT_EQ(list[i]->filters.size(), static_cast<std::size_t>(expected[i].count));
        for (std::size_t f = 0; f < list[i]->filters.size(); ++f) {
            const auto& filter = *list[i]->filters[f];
            EXPECT_EQ(filter.iCategoryNo, static_cast<std::int64_t>(i));
            EXPECT_EQ(filter.iFilterNo, static_cast<std::int64_t>(f));
            EXPECT_EQ(filter.strCategoryName, expected[i].name);
            EXPECT_FALSE(filter.isSelected);
            EXPECT_EQ(filter.lookupImage, nullptr);
            // Fatal, because the next three lines dereference the pointer.
            ASSERT_NE(filter.tune, nullptr);
            EXPECT_EQ(filter.tune->value, 1.0f);
            EXPECT_EQ(filter.tune->minValue, 0.0f);
            EXPECT_EQ(filter.tune->maxValue, 1.0f);
        }
        total += expected[i].count;
    }
    // 0 + 15 + 22 + 15 + 11 + 9 + 12 = 84, with the favourites entry adding nothing.
    EXPECT_EQ(total, 84);
}

TEST(FilterCatalogue, LookupNamesTitlesAndFavouriteKeys) {
    test::TempRoot root;
    const auto list = FilterCategory::createFilterCategories();
    struct Case {
        int category, filter;
        const char* lookup;
        const char* title;
    };
    // The lookup file's number is the filter's index plus one, in two digits, while the title
    // joins a letter to the index itself: filter 9 of DuoTone has lookup10.png and the title D9.
    // Index 0 of Basic is titled None instead of B0.
    const Case cases[] = {{1, 0, "lookup01.png", "None"}, {1, 2, "lookup03.png", "B2"},  {2, 9, "lookup10.png", "D9"},
                          {2, 21, "lookup22.png", "D21"}, {3, 1, "lookup02.png", "B1"},  {4, 10, "lookup11.png", "V10"},
                          {5, 8, "lookup09.png", "W8"},   {6, 11, "lookup12.png", "S11"}};
    for (const auto& c : cases) {
        const auto& filter = *list[c.category]->filters[c.filter];
        EXPECT_EQ(filter.lookupImageName, c.lookup);
        EXPECT_EQ(filter.getFilterTitle(), c.title);
    }
    // Basic and B&W share titles and lookup names, not favourite keys.
    list[1]->filters[1]->setIsFavorite(true);
    // The key is the category name directly followed by the lookup name. hasKey on the next line
    // is stricter than reading a flag: nothing may be stored for B&W, not even false.
    EXPECT_TRUE(core::UserDefaults::standard().boolForKey("Basiclookup02.png"));
    EXPECT_FALSE(core::UserDefaults::standard().hasKey("B&Wlookup02.png"));
    EXPECT_FALSE(list[3]->filters[1]->isFavorite());
    EXPECT_TRUE(list[1]->filters[1]->isFavorite());
}

TEST(FilterCatalogue, FavouritesAreCollectedInCatalogueOrderWhenTheListIsMade) {
    test::TempRoot root;
    // No flag is stored yet, so the first entry is empty. The flags are written after this call,
    // and the second call has to read them afresh.
    EXPECT_TRUE(FilterCategory::createFilterCategories()[0]->filters.empty());
    // DuoTone is stored before Basic, so a list that followed the order of writing would fail the
    // checks below.
    core::UserDefaults::standard().setValue("DuoTonelookup04.png", true);  // DuoTone filter 3
    core::UserDefaults::standard().setValue("Basiclookup08.png", true);    // Basic filter 7
    const auto list = FilterCategory::createFilterCategories();
    const auto& favourites = list[0]->filters;
    ASSERT_EQ(favourites.size(), 2u);
    // Comparing the pointers shows that the favourites entry shares the category's record and does
    // not hold a copy with a state of its own.
    EXPECT_EQ(favourites[0], list[1]->filters[7]) << "the same record, in catalogue order";
    EXPECT_EQ(favourites[1], list[2]->filters[3]);
    // The count stays 0 although two filters are listed, so the length of the favourites has to be
    // taken from filters.size().
    EXPECT_EQ(list[0]->numberOfFilter, 0);

    // Flagging afterwards changes the stored flag at once, not the list.
    list[6]->filters[2]->setIsFavorite(true);
    EXPECT_TRUE(list[6]->filters[2]->isFavorite());
    EXPECT_EQ(list[0]->filters.size(), 2u);
}

TEST(FilterCatalogue, TheThumbnailIsThePictureThroughTheLookup) {
    test::TempRoot root;
    const auto list = FilterCategory::createFilterCategories();
    auto& none = *list[1]->filters[0];
    auto& bw = *list[3]->filters[1];
    // The capture must exist before the first setFilteredThumbImage call, whose message is checked
    // two lines further on.
    core::ConsoleCapture console;
    // lookupImage is still null here. The call then leaves the thumbnail null and writes a
    // message, and the same record can be used again once its lookup picture is set.
    none.setFilteredThumbImage(test::portraitImage());
    EXPECT_EQ(none.getFilteredThumImage(), nullptr) << "no lookup picture yet";
    EXPECT_TRUE(console.contains("needs a picture and its lookup picture"));

    for (Filter* filter : {&none, &bw}) {
        // The folder is a 0, the category number, a dot and the category name: filter 1 of
        // category 3 gives 03.B&W/lookup02.png. The single leading 0 suits numbers of one digit.
        const auto file = core::Bundle::path("content/server/Filters/0" + std::to_string(filter->iCategoryNo) + "." +
                                             filter->strCategoryName + "/" + filter->lookupImageName);
        ASSERT_TRUE(file);
        filter->lookupImage = *img::Image::load(*file);
    }
    cv::Mat small;
    // The small picture is kept as a matrix too, because the None thumbnail is compared with it
    // pixel by pixel below.
    cv::resize(test::portraitBitmap().mat(), small, {64, 64}, 0, 0, cv::INTER_AREA);
    const auto picture = img::Image::make(img::Bitmap(small));
    none.setFilteredThumbImage(picture);
    bw.setFilteredThumbImage(picture);
    ASSERT_NE(none.getFilteredThumImage(), nullptr);
    ASSERT_NE(bw.getFilteredThumImage(), nullptr);
    EXPECT_EQ(none.getFilteredThumImage()->size(), (core::Size2D{64, 64}));
    cv::Mat d;
    cv::absdiff(none.getFilteredThumImage()->pixels()->mat(), small, d);
    double most = 0;
    // reshape(1) lays the channels out as one, so the maximum is the largest difference in any
    // channel, alpha included. A difference of one step is allowed for rounding.
    cv::minMaxLoc(d.reshape(1), nullptr, &most);
    EXPECT_LE(most, 1) << "\"None\" leaves the picture";
    // Only the centre pixel is sampled, and its first and third channels may differ by at most 2,
    // since equal channels make grey.
    const cv::Vec4b grey = bw.getFilteredThumImage()->pixels()->mat().at<cv::Vec4b>(32, 32);
    EXPECT_LE(std::abs(grey[0] - grey[2]), 2) << "a black-and-white filter makes grey";
    (void)bw.getFilteredThumImage()->writePNG(test::outputPath("content_thumb_bw_b1.png"));
}

// The expected pixels come from applying ColourLookup directly to the same bitmap. Each way of
// making a thumbnail must then match them byte for byte, so a faster path in the thumbnail code
// may not round differently.
TEST(FilterCatalogue, ThumbnailsTakeTheFrameworksColoursPixelForPixel) {
    const auto lookupFile = core::Bundle::path("content/server/Filters/04.Vintage/lookup03.png");
    ASSERT_TRUE(lookupFile);
    const auto lookup = *img::Image::load(*lookupFile);
    // A lookup that is not opaque everywhere is read as straight colours, as the framework reads it.
    cv::Mat faded = lookup->pixels()->mat().clone();
    // Scaling the matrix halves all four channels in the top 40 rows, so alpha drops together with
    // the colours and the strip stays premultiplied. The work is done on a clone, which leaves the
    // opaque lookup as it was for the other cases.
    faded(cv::Rect(0, 0, 512, 40)) *= 0.5;
    const auto fadedLookup = img::Image::make(img::Bitmap(faded));

    cv::Mat portrait;
    cv::resize(test::portraitBitmap().mat(), portrait, {171, 128}, 0, 0, cv::INTER_AREA);
    cv::Mat seeThrough = portrait.clone();  // premultiplied: every alpha, colours scaled with it
    for (int y = 0; y < seeThrough.rows; ++y)
        for (int x = 0; x < seeThrough.cols; ++x) {
            auto& p = seeThrough.at<cv::Vec4b>(y, x);
            // 7 shares no factor with 256, so the 171 pixels of a row all get different alphas,
            // and the shift of 3 per row brings in the rest. At x = 10, y = 20 alpha is 70 + 60 =
            // 130, and a colour of 200 becomes 200 * 130 / 255 = 101.
            const int alpha = (x * 7 + y * 3) % 256;
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(p[c] * alpha / 255);
            p[3] = static_cast<std::uint8_t>(alpha);
        }
    cv::Mat large;
    // This picture has 350000 pixels against 21888 in the 171 by 128 ones, which gives the case
    // about the cores far more work to divide.
    cv::resize(test::portraitBitmap().mat(), large, {700, 500}, 0, 0, cv::INTER_LINEAR);
    // Few colours, each met all over the picture: one colour's look lands on every pixel that has it.
    cv::Mat posterised = portrait.clone();
    // The mask keeps the top two bits, so a channel value of 200 becomes 192 and only 0, 64, 128
    // and 192 remain. That leaves at most 64 colours. Alpha is not masked.
    for (auto it = posterised.begin<cv::Vec4b>(); it != posterised.end<cv::Vec4b>(); ++it)
        for (int c = 0; c < 3; ++c) (*it)[c] &= 0xC0;
    struct Case {
        const char* name;
        cv::Mat picture;
        img::ImagePtr lookup;
    };
    const Case cases[] = {{"an opaque thumbnail", portrait, lookup},
                          {"every alpha", seeThrough, lookup},
                          {"a picture shared out over the cores", large, lookup},
                          {"a lookup partly see-through", portrait, fadedLookup},
                          {"few colours", posterised, lookup},
                          {"few colours through a lookup partly see-through", posterised, fadedLookup}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The scale and the orientation are given explicitly so that the checks below can tell
        // whether each thumbnail carries them over from its picture.
        const auto picture = img::Image::make(img::Bitmap(c.picture), 2, img::Orientation::right);
        img::Bitmap expected(c.picture.cols, c.picture.rows);
        filters::ColourLookup::fromPicture(*c.lookup->pixels())->apply(img::Bitmap(c.picture), expected);
        // Straight, and prepared once for many lookups, alone or with the next lookup fetched
        // meanwhile (a lookup, or a picture that is none).
        const PreparedThumbnail prepared(picture);
        prepared.fetch(c.lookup);
        // A braced list is evaluated from left to right, so the same prepared object answers three
        // times in a row. The last call comes after one that named another lookup as the next, and
        // it must still use the lookup it is given.
        for (const auto& thumbnail : {lookupThumbnail(picture, c.lookup), prepared.through(c.lookup),
                                      prepared.through(c.lookup, fadedLookup),
                                      prepared.through(c.lookup, test::portraitImage())}) {
            ASSERT_TRUE(thumbnail);
            EXPECT_EQ(thumbnail->scale(), 2);
            EXPECT_EQ(thumbnail->orientation(), img::Orientation::right);
            cv::Mat difference;
            cv::absdiff(thumbnail->pixels()->mat(), expected.mat(), difference);
            // No tolerance here, unlike the test above: a single differing byte in any channel
            // fails the case.
            EXPECT_EQ(cv::countNonZero(difference.reshape(1)), 0);
        }
    }
    // A picture that cannot serve as a lookup and a missing picture both give an empty result
    // instead of an unfiltered thumbnail, so callers have to check for null.
    EXPECT_FALSE(lookupThumbnail(test::portraitImage(), img::Image::make(img::Bitmap(64, 64)))) << "not a lookup";
    EXPECT_FALSE(lookupThumbnail(nullptr, lookup));
    EXPECT_FALSE(PreparedThumbnail(test::portraitImage()).through(img::Image::make(img::Bitmap(64, 64))));
}

TEST(LightFXCatalogue, FavoritesThenFortyFourEffectsWithTheirPaths) {
    test::TempRoot root;
    const auto list = LightFXCategory::createLightFXCategories();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->strCategoryName, "Favorites");
    EXPECT_EQ(list[0]->iCategoryNo, 0);
    EXPECT_TRUE(list[0]->arrLightFX.empty());
    EXPECT_EQ(list[1]->strCategoryName, "All");
    EXPECT_EQ(list[1]->numberOfLightFX, 44);
    ASSERT_EQ(list[1]->arrLightFX.size(), 44u);
    const auto& first = *list[1]->arrLightFX[0];
    // Overlay folders count from 1 and effects from 0, so index 43 is overlay44.
    const auto& last = *list[1]->arrLightFX[43];
    EXPECT_EQ(first.overLayImageName, "All/overlay01/content.png");
    EXPECT_EQ(first.overLayThumbImageName, "All/overlay01/thumb.png");
    EXPECT_EQ(last.overLayImageName, "All/overlay44/content.png");
    EXPECT_EQ(last.iLightFXNo, 43);
    EXPECT_EQ(last.iCategoryNo, 1);
    EXPECT_EQ(first.tune->value, 0.6f);
    // The range starts at 0.2 and not at 0 as it does for the filters, so an effect at its lowest
    // setting is still above zero.
    EXPECT_EQ(first.tune->minValue, 0.2f);
    EXPECT_EQ(first.tune->maxValue, 1.0f);
    // With one shared parameter, changing the strength of one effect would change the others too.
    EXPECT_NE(first.tune, list[1]->arrLightFX[1]->tune) << "each effect keeps its own parameter";
    for (const auto& effect : list[1]->arrLightFX)
        EXPECT_TRUE(core::Bundle::path("content/server/lightFX/" + effect->overLayImageName)) << effect->overLayImageName;
}

TEST(LightFXCatalogue, TheFavouriteKeyIsTheOverlayPathAndFavouritesKeepEffectOrder) {
    test::TempRoot root;
    // overlay30 is stored before overlay05, yet the list must give index 4 first and then 29, the
    // order of the effects.
    core::UserDefaults::standard().setValue("All/overlay30/content.png", true);
    core::UserDefaults::standard().setValue("All/overlay05/content.png", true);
    const auto list = LightFXCategory::createLightFXCategories();
    ASSERT_EQ(list[0]->arrLightFX.size(), 2u);
    EXPECT_EQ(list[0]->arrLightFX[0], list[1]->arrLightFX[4]);
    EXPECT_EQ(list[0]->arrLightFX[1], list[1]->arrLightFX[29]);
    // Index 6 is overlay07. The flag is stored at once, while the favourites already collected
    // keep their two entries until the list is made again.
    list[1]->arrLightFX[6]->setIsFavorite(true);
    EXPECT_TRUE(core::UserDefaults::standard().boolForKey("All/overlay07/content.png"));
    EXPECT_EQ(list[0]->arrLightFX.size(), 2u);
}

TEST(LightFXCatalogue, ARecordSaysWhenItGoes) {
    // Each category below lives only inside its own braces, so whatever its destruction writes is
    // in the capture before the checks run.
    core::ConsoleCapture console;
    { LightFXCategory category(1, 1, "All"); }
    { FilterCategory category(1, 1, "Basic"); }
    EXPECT_TRUE(console.contains("LightFX Dealloc"));
    EXPECT_TRUE(console.contains("Filter Dealloc"));
}

}  // namespace
}  // namespace pellix
