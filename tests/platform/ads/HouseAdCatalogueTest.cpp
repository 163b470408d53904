/*
 * Checks how a JSON description of house ads becomes a catalogue of units and ads, or a refusal
 * that names the fault. Each test starts from a temporary folder with pictures and a description
 * that parses, then reads it as it is, spoils one part of it, or replaces the text altogether. The
 * pictures matter as much as the text, because parsing compares them with what the description
 * declares.
 */
#include "platform/ads/HouseAdCatalogue.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/platform/ads/HouseAdTestSupport.hpp"

namespace pellix::ads {
namespace {

using Json = nlohmann::json;

class Catalogue : public ::testing::Test {
protected:
    // Goes through text because the parser takes text; the folder is where the description's
    // picture names are looked up.
    core::Result<HouseAdCatalogue> parse(const Json& description) const {
        return HouseAdCatalogue::parse(description.dump(), folder.root.path());
    }
    test::HouseAdFolder folder;
};

TEST_F(Catalogue, ReadsUnitsAdsAndTheirTimings) {
    const auto catalogue = parse(test::HouseAdFolder::description(0.25, 0.5));
    ASSERT_TRUE(catalogue) << catalogue.error();
    EXPECT_DOUBLE_EQ(catalogue->loadDelay, 0.25);
    EXPECT_DOUBLE_EQ(catalogue->failureRate, 0.5);
    EXPECT_EQ(catalogue->units.at("o"), AdKind::appOpen);
    ASSERT_EQ(catalogue->ads.size(), 5u);
    const auto& native = catalogue->ads[3];
    EXPECT_EQ(native.kind, AdKind::native);
    EXPECT_EQ(native.starRating, 4.5);
    ASSERT_TRUE(native.icon);
    EXPECT_EQ(native.icon->file, folder.root.path() / "icon.png");
    EXPECT_EQ(native.advertiser, "Maker");
    // An asset the description leaves out stays empty and gets no default.
    EXPECT_FALSE(native.price);
}

// Every fault of the description refuses the whole catalogue, saying what is wrong.
TEST_F(Catalogue, BadDescriptionsAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
        const char* reason;
    };
    // Each reason is only a fragment of the message. Ads are counted from zero, so the fault put
    // into ads[1] is reported as "ad 1".
    const Case cases[] = {
        {"a picture that is missing", [](Json& d) { d["ads"][0]["picture"]["file"] = "gone.png"; }, "gone.png"},
        {"a picture declared 30 000 × 30 000",
         [](Json& d) { d["ads"][0]["picture"] = test::HouseAdFolder::pictureRef("full.png", 30000, 30000); },
         "30000 pixels"},
        {"a picture whose file is another size",
         [](Json& d) { d["ads"][0]["picture"] = test::HouseAdFolder::pictureRef("full.png", 10, 16); },
         "not the size declared"},
        {"a picture outside the folder",
         [](Json& d) { d["ads"][0]["picture"]["file"] = "../full.png"; }, "not a plain file name"},
        {"an unknown unit kind", [](Json& d) { d["units"][0]["kind"] = "video"; }, "unknown kind"},
        {"an ad without a kind", [](Json& d) { d["ads"][1].erase("kind"); }, "ad 1"},
        {"a rating above five", [](Json& d) { d["ads"][3]["starRating"] = 6; }, "starRating"},
        {"a failure rate above one", [](Json& d) { d["failureRate"] = 1.5; }, "failureRate"},
        {"a delay that is text", [](Json& d) { d["loadDelay"] = "soon"; }, "loadDelay"},
        {"a price that is a number", [](Json& d) { d["ads"][3]["price"] = 2; }, "price"},
        {"a link that is a list", [](Json& d) { d["ads"][3]["link"] = Json::array({"pellix://rate"}); }, "link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh valid description for each case keeps the faults from adding up, so the reason
        // found belongs to this case's change.
        Json description = test::HouseAdFolder::description();
        c.spoil(description);
        const auto catalogue = parse(description);
        ASSERT_FALSE(catalogue);
        EXPECT_NE(catalogue.error().find(c.reason), std::string::npos) << catalogue.error();
    }
}

TEST_F(Catalogue, TextThatIsNotADescriptionIsRefused) {
    struct Case {
        std::string text;
        const char* reason;
    };
    // The cases fail at successive stages: syntax, depth, the type of the outermost value, a
    // required member. The 5000 brackets are balanced, so that text is refused for its depth and
    // not for its syntax.
    const Case cases[] = {
        {"{\"units\": [", "not valid JSON"},
        {std::string(5000, '[') + std::string(5000, ']'), "nests more than"},
        {"[]", "not an object"},
        {"{\"ads\": []}", "units"},
    };
    for (const auto& c : cases) {
        // The nested case is 10 000 characters long; 20 are enough to recognise it in a failure
        // message.
        SCOPED_TRACE(c.text.substr(0, 20));
        const auto catalogue = HouseAdCatalogue::parse(c.text, folder.root.path());
        ASSERT_FALSE(catalogue);
        EXPECT_NE(catalogue.error().find(c.reason), std::string::npos) << catalogue.error();
    }
}

TEST_F(Catalogue, AFileIsReadWithItsPicturesBesideIt) {
    const auto file = folder.root.path() / "house-ads.json";
    // The stream is a temporary that closes at the end of the statement, so the whole text is on
    // disk before it is read.
    std::ofstream(file) << test::HouseAdFolder::description().dump();
    const auto catalogue = HouseAdCatalogue::read(file);
    ASSERT_TRUE(catalogue) << catalogue.error();
    EXPECT_EQ(catalogue->ads.front().picture.file, folder.root.path() / "full.png");
    const auto missing = HouseAdCatalogue::read(folder.root.path() / "none.json");
    EXPECT_FALSE(missing);
}

}  // namespace
}  // namespace pellix::ads
