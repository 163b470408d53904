// The content that the build generates: the database document and the content server's tree.
#include <array>
#include <cstdio>
#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "content/ContentServer.hpp"
#include "platform/cloud/LocationAllowList.hpp"
#include "platform/cloud/RealtimeDatabaseSnapshot.hpp"
#include "platform/core/Bundle.hpp"

namespace pellix {
namespace {

namespace fs = std::filesystem;
using cloud::DatabaseValue;

// The document is parsed on the first call and then kept, so references into it stay valid for the
// whole run. A missing file gives a default value that is not an object, which SetUp reports.
const DatabaseValue& document() {
    static const DatabaseValue value = [] {
        const auto file = core::Bundle::path("content/database.json");
        if (!file) return DatabaseValue();
        std::ifstream in(*file);
        return DatabaseValue::parse(in);
    }();
    return value;
}

// The path has to parse, since its value is taken without a check. The callers here pass fixed
// paths written in this code.
const DatabaseValue& at(const std::string& path) {
    return cloud::valueAt(document(), cloud::DatabasePath::parse(path).value().keys());
}

// A record's field, null when the record lacks it.
const DatabaseValue& field(const DatabaseValue& record, const char* key) { return cloud::valueAt(record, {key}); }

// A URL that does not parse gives an empty path, so the caller's check for a file or directory
// fails and the test goes on to its other records.
fs::path fileAt(const std::string& url) {
    const auto parts = cloud::parseLocation(url);
    return parts ? fs::path(parts->path) : fs::path();
}

fs::path folderOf(const std::string& path) { return fileAt(at(path).get<std::string>()); }

// Width and height from a PNG's header.
std::array<int, 2> pngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The zeros matter: if the file cannot be opened, read leaves the array as it is and the size
    // comes out as 0 by 0, which fails the comparisons with 512 by 512.
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    // PNG stores numbers with the highest byte first. Width starts at byte 16 and height at byte
    // 20, after the 8-byte signature and the length and type of the first chunk. The bytes 0, 0,
    // 2, 0 give 2 << 8 = 512.
    const auto word = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
    return {word(16), word(20)};
}

class GeneratedContentTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests may look into the
    // document without asking whether it was loaded.
    void SetUp() override { ASSERT_TRUE(document().is_object()) << "the generated database document is missing"; }
};

TEST_F(GeneratedContentTest, TheDatabaseHoldsEveryPathThatIsRead) {
    for (const char* catalogue : {"Makeup/lip", "Makeup/hair", "Makeup/eye", "Tutorial"})
        EXPECT_TRUE(at(catalogue).is_object() && !at(catalogue).empty()) << catalogue;
    for (const char* list : {"Accessories", "Promotion/Promotions"})
        EXPECT_TRUE(at(list).is_array() && !at(list).empty()) << list;
    for (const char* location : {"filterDirURL", "lightFXDirURL", "accessoriesDirURL", "makeupDirURL/lip",
                                 "makeupDirURL/hair", "makeupDirURL/eye"}) {
        SCOPED_TRACE(location);
        ASSERT_TRUE(at(location).is_string());
        const auto url = at(location).get<std::string>();
        // These locations are stored without a closing slash, while contentServerBaseURL ends in
        // one. Code that joins paths to either has to keep the two apart.
        EXPECT_FALSE(url.ends_with("/"));
        EXPECT_TRUE(fs::is_directory(fileAt(url)));
    }
    EXPECT_TRUE(at("Tutorial/tutorial00").contains("videoUrl"));
}

TEST_F(GeneratedContentTest, TheMakeupCataloguesCoverWhatTheirReadersDistinguish) {
    EXPECT_TRUE(at("Makeup/lip").contains("Matte"));
    bool blankInALipCategory = false;
    // Lip category names are also folder names, so a name with a blank makes the paths to its
    // pictures contain one too.
    for (const auto& [name, items] : at("Makeup/lip").items()) blankInALipCategory |= name.find(' ') != std::string::npos;
    EXPECT_TRUE(blankInALipCategory);

    std::set<std::string> methods;
    bool withColourUp = false, withoutColourUp = false;
    for (const auto& [name, items] : at("Makeup/hair").items())
        for (const auto& item : items) {
            if (!item.contains("imagecount")) continue;  // a stale record
            methods.insert(item.at("method").get<std::string>());
            (item.contains("colorUp") ? withColourUp : withoutColourUp) = true;
        }
    // Comparing whole sets works both ways: a method that disappears from the catalogue fails, and
    // so does a new one that is not listed here.
    EXPECT_EQ(methods, (std::set<std::string>{"lut", "ombre", "gradient", "hsv", "lutup", "hsvup", "hsvupdown"}));
    EXPECT_TRUE(withColourUp && withoutColourUp);
}

TEST_F(GeneratedContentTest, EveryMakeupRecordPointsAtItsPictures) {
    int pictures = 0;
    for (const auto& [category, items] : at("Makeup/lip").items())
        for (const auto& item : items) {
            // field gives null for a missing key, and null is not an integer, so incomplete
            // records are passed over here. Calling at() on the record for a missing key would
            // throw.
            if (!field(item, "id").is_number_integer() || !field(item, "imageCount").is_number_integer()) continue;
            const auto folder = folderOf("makeupDirURL/lip") / category / std::to_string(item.at("id").get<int>());
            const int count = item.at("imageCount");
            for (const char* name : {"lip_up.png", "lip_down.png"}) {
                // The fifth character tells the names apart: u in lip_up.png, d in lip_down.png.
                // An imageCount of 1 therefore asks for the upper picture only, 2 for both and 0
                // for none.
                if (count < (name[4] == 'u' ? 1 : 2)) continue;
                EXPECT_TRUE(fs::exists(folder / name)) << folder / name;
                ++pictures;
            }
        }
    for (const auto& [category, items] : at("Makeup/hair").items())
        for (const auto& item : items) {
            if (!field(item, "imagecount").is_number_integer()) continue;
            // Hair folders come from the record's own parent_path and not from the category it is
            // listed under, as they do for lips. The pictures inside are numbered from 1.
            const auto folder = folderOf("makeupDirURL/hair") / item.at("parent_path").get<std::string>() /
                                std::to_string(item.at("id").get<int>());
            const int count = item.at("imagecount");
            for (int n = 1; n <= count; ++n) {
                const auto file = folder / ("image_" + std::to_string(n) + ".png");
                EXPECT_EQ(pngSize(file), (std::array{512, 512})) << file;
                ++pictures;
            }
        }
    for (const auto& [category, items] : at("Makeup/eye").items())
        for (const auto& item : items) {
            if (!field(item, "apexHeight").is_number() || !field(item, "baseWidth").is_number()) continue;
            // Eye pictures have no folder of their own: the id is part of the file name, directly
            // under the category.
            const auto file = folderOf("makeupDirURL/eye") / category / ("image_" + std::to_string(item.at("id").get<int>()) + ".png");
            const auto [width, height] = pngSize(file);
            // The base may be as wide as the picture, but the apex must lie strictly below the
            // full height. A missing file has size 0 by 0 and fails for any apex height from 0 up.
            EXPECT_LE(item.at("baseWidth").get<double>(), width) << file;
            EXPECT_LT(item.at("apexHeight").get<double>(), height) << file;
            ++pictures;
        }
    // The loops above skip records that lack their numbers, so without this floor a catalogue of
    // nothing but such records would pass.
    EXPECT_GT(pictures, 60);
}

TEST_F(GeneratedContentTest, PacksCardsAndTutorialsPointAtTheirPictures) {
    for (const auto& pack : at("Accessories"))
        for (int n = 0; n < pack.at("items").get<int>(); ++n) {
            // Accessory pictures are numbered from 0, so a pack of 3 items has 0.png, 1.png and
            // 2.png.
            const auto file = folderOf("accessoriesDirURL") / pack.at("folder").get<std::string>() / (std::to_string(n) + ".png");
            EXPECT_EQ(pngSize(file), (std::array{512, 512})) << file;
        }
    // A card stores a complete location for its picture, so no folder from the database is put in
    // front of it.
    for (const auto& card : at("Promotion/Promotions")) EXPECT_TRUE(fs::exists(fileAt(card.at("bgContentLink"))));
    for (const auto& [key, tutorial] : at("Tutorial").items()) {
        EXPECT_TRUE(fs::exists(fileAt(tutorial.at("thumbnailUrl"))));
        EXPECT_TRUE(fs::exists(fileAt(tutorial.at("videoUrl")))) << tutorial.at("videoUrl");
    }
}

// The built-in tutorials' archives lie where their downloads look: under the base location the
// content server is known by, which is also where the database's locations point.
TEST_F(GeneratedContentTest, TutorialArchivesLieUnderTheContentServersBase) {
    const auto base = cloud::parseLocation(contentServerBaseURL());
    ASSERT_TRUE(base);
    for (int n = 1; n <= 11; ++n) {
        char name[48];
        std::snprintf(name, sizeof name, "TutorialVideos/TutorialVideo%02d.zip", n);
        const fs::path archive = fs::path(base->path) / name;
        // The size limit catches an archive that exists but is empty or nearly so.
        EXPECT_TRUE(fs::is_regular_file(archive) && fs::file_size(archive) > 1000) << archive;
    }
    EXPECT_TRUE(at("filterDirURL").get<std::string>().starts_with(contentServerBaseURL()));
}

TEST_F(GeneratedContentTest, FilterLookupsFollowTheCatalogueAndTheFirstChangesNothing) {
    // The folders and counts repeat those of the filter catalogue, whose lookup names are built
    // from the same numbers. A change to one has to be made in the other.
    const std::pair<const char*, int> categories[] = {{"01.Basic", 15}, {"02.DuoTone", 22}, {"03.B&W", 15},
                                                      {"04.Vintage", 11}, {"05.Western", 9}, {"06.Summer", 12}};
    // The loop goes one past the count: lookup16.png must be missing from 01.Basic, so surplus
    // files fail as well as missing ones.
    for (const auto& [folder, count] : categories)
        for (int n = 1; n <= count + 1; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "lookup%02d.png", n);
            const auto file = folderOf("filterDirURL") / folder / name;
            EXPECT_EQ(fs::exists(file), n <= count) << file;
        }
    const cv::Mat none = cv::imread((folderOf("filterDirURL") / "03.B&W" / "lookup01.png").string(), cv::IMREAD_COLOR);
    ASSERT_EQ(none.size(), cv::Size(512, 512));
    // Wrong pixels are counted and reported once, since a check on each of the 262144 pixels could
    // flood the output.
    int wrong = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            // The lookup is 8 by 8 tiles of 64 by 64 pixels: red runs across a tile, green down
            // it, and blue is the tile's number. At x = 130, y = 70 red is 2, green 6 and blue 8 +
            // 2 = 10. Scaled from 0..63 to 0..255 these give 8, 24 and 40, compared in OpenCV's
            // order of blue, green, red.
            const int red = x % 64, green = y % 64, blue = (y / 64) * 8 + x / 64;
            const auto level = [](int v) { return static_cast<int>(v * 255 / 63.0 + 0.5); };
            wrong += none.at<cv::Vec3b>(y, x) != cv::Vec3b(level(blue), level(green), level(red));
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(GeneratedContentTest, EveryLightEffectHasAnOverlayWithAlphaAndAThumbnail) {
    for (int n = 1; n <= 44; ++n) {
        char folder[32];
        std::snprintf(folder, sizeof folder, "All/overlay%02d", n);
        EXPECT_TRUE(fs::exists(folderOf("lightFXDirURL") / folder / "content.png")) << folder;
        EXPECT_TRUE(fs::exists(folderOf("lightFXDirURL") / folder / "thumb.png")) << folder;
    }
    // IMREAD_UNCHANGED keeps the alpha channel, which IMREAD_COLOR would drop.
    const cv::Mat overlay = cv::imread((folderOf("lightFXDirURL") / "All/overlay01/content.png").string(), cv::IMREAD_UNCHANGED);
    ASSERT_EQ(overlay.channels(), 4);
    double low, high;
    cv::Mat alpha;
    cv::extractChannel(overlay, alpha, 3);
    cv::minMaxLoc(alpha, &low, &high);
    // Alpha has to reach both ends, below 40 and above 200, so an overlay of one even opacity
    // fails.
    EXPECT_LT(low, 40);
    EXPECT_GT(high, 200);
}

}  // namespace
}  // namespace pellix
