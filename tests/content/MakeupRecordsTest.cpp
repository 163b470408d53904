// Lip, hair and eyelash records made from catalogue items: what is accepted, what is refused with a
// line, where the pictures are, the tunes and the favourite keys.
#include <gtest/gtest.h>

#include "content/EyelashModel.hpp"
#include "content/HairRecolorModel.hpp"
#include "content/LipRecolorModel.hpp"
#include "tests/content/MakeupFixture.hpp"

namespace pellix {
namespace {

using Json = cloud::DatabaseValue;

// Nothing is downloaded in these tests: locations are only compared, and pictures are put into the
// records by hand.
class MakeupRecordsTest : public test::MakeupFixture {};

TEST_F(MakeupRecordsTest, LipItemsAreReadOrRefusedWithALine) {
    // The accepted rows also show which spellings of a colour code pass: with or without a leading
    // "#", in upper or lower case.
    const Json colours{{"color_up", "A01020"}, {"color_low", "#B02030"}, {"color_up_mid", "c03040"}, {"color_low_mid", "D04050"}};
    // Adds fields to a copy of the four colours. A field with the name of a colour replaces it,
    // which is how the row with "red" gets its malformed code.
    const auto with = [&](Json extra) {
        Json item = colours;
        for (auto& [key, value] : extra.items()) item[key] = value;
        return item;
    };
    const std::string lip = makeupFolder("lip");
    struct Case {
        const char* name;
        Json item;
        std::string category;
        bool accepted;
        std::optional<std::string> upper, lower;
    };
    // Each refused row has a single thing wrong with it, so the refusal can be put down to that.
    // Colour codes are required when the count is 0 but not when there are pictures: id 12 passes
    // without them, id 5 does not. The count may be 0, 1 or 2 and must be a number. A blank in the
    // category is accepted and written as %20 in the location.
    const std::vector<Case> cases = {
        {"colour codes only", with({{"id", 1}, {"imageCount", 0}}), "Matte", true, std::nullopt, std::nullopt},
        {"one picture", with({{"id", 2}, {"imageCount", 1}}), "Glossy", true, lip + "/Glossy/2/lip_up.png", std::nullopt},
        {"two pictures, blank in the name", Json{{"id", 12}, {"imageCount", 2}}, "Soft Pink", true,
         lip + "/Soft%20Pink/12/lip_up.png", lip + "/Soft%20Pink/12/lip_down.png"},
        {"no id", with({{"imageCount", 0}}), "Matte", false, {}, {}},
        {"count written as text", with({{"id", 3}, {"imageCount", "2"}}), "Matte", false, {}, {}},
        {"three pictures", with({{"id", 4}, {"imageCount", 3}}), "Matte", false, {}, {}},
        {"colour code missing", Json{{"id", 5}, {"imageCount", 0}, {"color_up", "A01020"}}, "Matte", false, {}, {}},
        {"colour code malformed", with({{"id", 6}, {"imageCount", 0}, {"color_low", "red"}}), "Matte", false, {}, {}},
        {"colour code of another type", with({{"id", 7}, {"imageCount", 0}, {"color_up_mid", 0xC03040}}), "Matte", false, {}, {}},
        {"name that climbs out", Json{{"id", 8}, {"imageCount", 1}}, "..", false, {}, {}},
        {"name with a slash", Json{{"id", 9}, {"imageCount", 2}}, "a/b", false, {}, {}},
        {"name with a query", Json{{"id", 10}, {"imageCount", 1}}, "a?b", false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The console collects the lines of the whole test, so each row compares with the count
        // just before it: a refusal must add exactly one line.
        const auto before = console.lines().size();
        const auto model = LipRecolorModel::create(c.item, c.category, 3, 5, locations);
        // An assertion and not an expectation, because the lines below use the record and would
        // otherwise follow a null pointer.
        ASSERT_EQ(model != nullptr, c.accepted);
        if (!c.accepted) {
            ASSERT_EQ(console.lines().size(), before + 1);
            EXPECT_TRUE(console.lines().back().starts_with("LipRecolorModel:: refused an item of ")) << console.lines().back();
            continue;
        }
        EXPECT_EQ(model->upper_lip_url, c.upper);
        EXPECT_EQ(model->lower_lip_url, c.lower);
        EXPECT_EQ(model->categoryNo, 3);
        EXPECT_EQ(model->index, 5);
        // A record without pictures is colour only and complete from the start; one with pictures
        // is incomplete until they are set.
        EXPECT_EQ(model->isColorOnly(), model->imageCount == 0);
        EXPECT_EQ(model->isDownloaded(), model->imageCount == 0);
    }
}

TEST_F(MakeupRecordsTest, LipTunesFavouritesAndPictureFallback) {
    const Json item{{"id", 7}, {"imageCount", 1}};
    // The three records come from the same item and differ in category, so the tunes can differ
    // only through its name.
    const auto matte = LipRecolorModel::create(item, "Matte", 1, 0, locations);
    const auto lowerCase = LipRecolorModel::create(item, "matte", 1, 0, locations);
    const auto glossy = LipRecolorModel::create(item, "Glossy", 2, 0, locations);
    ASSERT_TRUE(matte && lowerCase && glossy);
    EXPECT_FLOAT_EQ(matte->spotlightTune->convertValue(), 1.0f);
    // The name is compared with its case: "Matte" starts the spotlight at 1.0, while "matte" gets
    // the same 0.7 that Glossy has.
    EXPECT_FLOAT_EQ(lowerCase->spotlightTune->convertValue(), 0.7f);
    EXPECT_FLOAT_EQ(glossy->opacityTune->convertValue(), 1.0f);
    glossy->spotlightTune->sliderValue = 10;
    // Making the tunes again discards the moved slider: the value is back at 0.7 whatever 10 stood
    // for.
    glossy->createTunes();
    EXPECT_FLOAT_EQ(glossy->spotlightTune->convertValue(), 0.7f);

    EXPECT_EQ(glossy->favoriteKey(), "Makeup+Lip+Glossy+7");
    EXPECT_FALSE(glossy->isFavorite());
    glossy->setIsFavorite(true);
    // The flag is stored under the favourite key with "Favourite" added, so "Makeup+Lip+Glossy+7"
    // becomes "Makeup+Lip+Glossy+7Favourite". Changing either part would lose the flags users have
    // stored.
    EXPECT_TRUE(MakeupDataManager::shared()->userDefault().boolForKey("Makeup+Lip+Glossy+7Favourite"));
    EXPECT_TRUE(LipRecolorModel::create(item, "Glossy", 4, 9, locations)->isFavorite()) << "the key holds the id, not the index";
    EXPECT_FALSE(matte->isFavorite()) << "renaming the category loses the flag";

    const auto picture = img::Image::make(img::Bitmap(4, 4));
    // Empty as long as the upper picture is missing as well; once that is set, the lower getter
    // falls back to it.
    EXPECT_FALSE(glossy->getLowerLipImage());
    glossy->setUpperLipImage(picture);
    EXPECT_EQ(glossy->getLowerLipImage(), picture);
    // The item has an imageCount of 1, so the upper picture alone completes the record.
    EXPECT_TRUE(glossy->isDownloaded());
}

TEST_F(MakeupRecordsTest, HairItemsAreReadOrRefusedWithALine) {
    const std::string hair = makeupFolder("hair");
    // Starts from a valid hsv item and lays the given fields over it. Fields can be added or
    // replaced but not taken away, so the rows that lack a key spell out the whole item.
    const auto item = [](Json fields) {
        Json base{{"id", 4}, {"method", "hsv"}, {"imagecount", 0}, {"parent_path", "fashion"}, {"color", "7A3FA0"}};
        for (auto& [key, value] : fields.items()) base[key] = value;
        return base;
    };
    // The defaults let a refused row end at false, and a row without pictures leave out its
    // locations.
    struct Case {
        const char* name;
        Json item;
        bool accepted;
        HairMetalMethod method = HairMetalMethod::none;
        float intensity = 0;
        std::optional<std::string> white = {}, dark = {};
    };
    // The folder comes from parent_path and not from the category: id 4 under "fashion" gives
    // /fashion/4/image_1.png although the category passed below is "Fashion". An unknown method
    // text is accepted as none, but a method that is not text is refused. A lut needs at least one
    // picture, and four are too many. The count's key is "imagecount", all in lower case, unlike
    // the lip items. A blank in parent_path is refused, whereas a lip category may have one.
    const std::vector<Case> cases = {
        {"hsv, no pictures", item({}), true, HairMetalMethod::hsv, 0.5f},
        {"ombre", item({{"method", "ombre"}, {"colorUp", "3B2A22"}}), true, HairMetalMethod::ombre, 0.7f},
        {"gradient, the up colour from the down", item({{"method", "gradient"}}), true, HairMetalMethod::gradient, 0.2f},
        {"lut with one picture", item({{"method", "lut"}, {"imagecount", 1}}), true, HairMetalMethod::lut, 0.5f,
         hair + "/fashion/4/image_1.png"},
        {"lutup with two pictures", item({{"method", "lutup"}, {"imagecount", 2}, {"parent_path", "natural"}}), true,
         HairMetalMethod::lutup, 0.5f, hair + "/natural/4/image_1.png", hair + "/natural/4/image_2.png"},
        {"Lut in capitals is no method", item({{"method", "Lut"}}), true, HairMetalMethod::none, 0.5f},
        {"lip key for the count", Json{{"id", 4}, {"method", "hsv"}, {"imageCount", 0}, {"parent_path", "f"}, {"color", "7A3FA0"}}, false},
        {"no parent path", Json{{"id", 4}, {"method", "hsv"}, {"imagecount", 0}, {"color", "7A3FA0"}}, false},
        {"method of another type", item({{"method", 3}}), false},
        {"hsv without a colour", Json{{"id", 4}, {"method", "hsv"}, {"imagecount", 0}, {"parent_path", "f"}}, false},
        {"ombre with a malformed up colour", item({{"method", "ombre"}, {"colorUp", "#12"}}), false},
        {"lut without pictures", item({{"method", "lut"}}), false},
        {"four pictures", item({{"method", "lut"}, {"imagecount", 4}}), false},
        {"parent path with a blank", item({{"method", "lut"}, {"imagecount", 1}, {"parent_path", "my hair"}}), false},
        {"parent path that climbs out", item({{"method", "lut"}, {"imagecount", 1}, {"parent_path", "../../x"}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = console.lines().size();
        const auto model = HairRecolorModel::create(c.item, "Fashion", 2, 1, locations);
        ASSERT_EQ(model != nullptr, c.accepted);
        if (!c.accepted) {
            ASSERT_EQ(console.lines().size(), before + 1);
            EXPECT_TRUE(console.lines().back().starts_with("HairRecolorModel:: refused an item of ")) << console.lines().back();
            continue;
        }
        EXPECT_EQ(model->method, c.method);
        // The starting intensity depends on the method, 0.7 for ombre, 0.2 for gradient and 0.5
        // for the others in the table; the opacity starts at 0.7 for all of them.
        EXPECT_FLOAT_EQ(model->intensityTune->convertValue(), c.intensity);
        EXPECT_FLOAT_EQ(model->opacityTune->convertValue(), 0.7f);
        EXPECT_EQ(model->image_path_white, c.white);
        EXPECT_EQ(model->image_path_dark, c.dark);
        EXPECT_EQ(model->style, "Fashion");
    }
    // The item has no "colorUp", so a gradient takes its only colour for both ends.
    const auto gradient = HairRecolorModel::create(item({{"method", "gradient"}}), "Ombre", 2, 4, locations);
    EXPECT_EQ(gradient->colorCodeUp, gradient->colorCodeDown);
}

TEST_F(MakeupRecordsTest, HairMethodsAndFavouritesFollowTheCategoryName) {
    // The numbers are pinned as well as the names: an unknown or empty text gives none, which is
    // -1.
    EXPECT_EQ(static_cast<int>(hairMetalMethod("ombre")), 1);
    EXPECT_EQ(static_cast<int>(hairMetalMethod("hsvupdown")), 6);
    EXPECT_EQ(static_cast<int>(hairMetalMethod("")), -1);
    // -1 is a value of its own, so the optional holds none; 7 and -2 lie just outside the range
    // and give an empty optional.
    EXPECT_EQ(hairMetalMethodFromRawValue(-1), HairMetalMethod::none);
    EXPECT_EQ(hairMetalMethodFromRawValue(6), HairMetalMethod::hsvupdown);
    EXPECT_FALSE(hairMetalMethodFromRawValue(7));
    EXPECT_FALSE(hairMetalMethodFromRawValue(-2));

    const Json item{{"id", 4}, {"method", "hsv"}, {"imagecount", 0}, {"parent_path", "x"}, {"color", "7A3FA0"}};
    const auto model = HairRecolorModel::create(item, "Fashion", 2, 0, locations);
    EXPECT_EQ(model->favoriteKey(), "Makeup+Hair+Fashion+4");
    // Stored under the category's name and the id, here Fashion and 4. The records made below get
    // different category numbers to show that the number plays no part.
    model->setIsFavorite(true);
    EXPECT_TRUE(HairRecolorModel::create(item, "Fashion", 3, 0, locations)->isFavorite())
        << "the category moved to another place in the catalogue";
    EXPECT_FALSE(HairRecolorModel::create(item, "Ombre", 2, 0, locations)->isFavorite())
        << "another category now at the old place";

    const auto lut = HairRecolorModel::create(
        Json{{"id", 5}, {"method", "lut"}, {"imagecount", 1}, {"parent_path", "x"}}, "Natural", 1, 0, locations);
    // 512 x 512 is the size a downloaded lookup must have.
    const auto picture = img::Image::make(img::Bitmap(512, 512));
    lut->setWhiteImage(picture);
    // With an imagecount of 1 the white picture also serves as the dark one, and it alone
    // completes the record.
    EXPECT_EQ(lut->getDarkImage(), picture);
    EXPECT_TRUE(lut->isDownloaded());
}

TEST_F(MakeupRecordsTest, EyelashItemsAreReadOrRefusedWithALine) {
    struct Case {
        const char* name;
        Json item;
        std::string category;
        bool accepted;
    };
    // The id must be a whole number and the measures numbers, not text; a width of 0 and a height
    // of -1 are refused. Unlike a lip category, an eyelash category with a blank is refused and
    // not encoded.
    const std::vector<Case> cases = {
        {"numbers", Json{{"id", 3}, {"apexHeight", 12}, {"baseWidth", 40.5}}, "Natural", true},
        {"measures as text", Json{{"id", 3}, {"apexHeight", "12"}, {"baseWidth", "40.5"}}, "Natural", false},
        {"id as a fraction", Json{{"id", 3.5}, {"apexHeight", 12}, {"baseWidth", 40}}, "Natural", false},
        {"zero width", Json{{"id", 3}, {"apexHeight", 12}, {"baseWidth", 0}}, "Natural", false},
        {"negative height", Json{{"id", 3}, {"apexHeight", -1}, {"baseWidth", 40}}, "Natural", false},
        {"blank in the category", Json{{"id", 3}, {"apexHeight", 12}, {"baseWidth", 40}}, "Long Lash", false},
        {"category with a backslash", Json{{"id", 3}, {"apexHeight", 12}, {"baseWidth", 40}}, "a\\b", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = console.lines().size();
        const auto model = EyelashModel::create(c.item, c.category, 1, 0, locations);
        ASSERT_EQ(model != nullptr, c.accepted);
        if (!c.accepted) {
            ASSERT_EQ(console.lines().size(), before + 1);
            EXPECT_TRUE(console.lines().back().starts_with("EyelashModel:: refused an item of "));
        }
    }
    // Made again from the first row, the one accepted, since the records of the loop are gone.
    const auto model = EyelashModel::create(cases[0].item, "Natural", 1, 0, locations);
    // The id is part of the file's name here, image_3.png in the category's folder; lip and hair
    // pictures lie in a folder named by the id.
    EXPECT_EQ(model->eyeLashURL, makeupFolder("eye") + "/Natural/image_3.png");
    EXPECT_EQ(model->favoriteKey(), "Makeup+Eye+Natural+3");
    EXPECT_DOUBLE_EQ(model->apexHeight, 12);
    EXPECT_DOUBLE_EQ(model->baseWidth, 40.5);
    // Twelve floats that read as six pairs: (0, 0), (0, 1), (0.5, 0), (0.5, 1), (1, 0), (1, 1), so
    // three columns with two points each. The order matters to the comparison.
    EXPECT_EQ(model->eyeTextureData, (std::vector<float>{0, 0, 0, 1, 0.5f, 0, 0.5f, 1, 1, 0, 1, 1}));
    EXPECT_FLOAT_EQ(model->tune->convertValue(), 0.5f);
    model->tune->sliderValue = 90;
    // As with the lip tunes, making the tune again drops the slider's 90 and returns to 0.5.
    model->createTune();
    EXPECT_FLOAT_EQ(model->tune->convertValue(), 0.5f);
    EXPECT_FALSE(model->isDownloaded());
}

}  // namespace
}  // namespace pellix
