#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "projects/ThumbnailMaker.hpp"
#include "tests/projects/ProjectTestSupport.hpp"
#include "tests/support/Processes.hpp"
#include "tests/support/ScopedScreenScale.hpp"

namespace pellix {
namespace {

namespace fs = std::filesystem;

void waitForTheMaker() { core::DispatchQueue::named(ThumbnailMaker::queueLabel).sync([] {}); }

// What a folder holds, by name.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each missing thumbnail is made from the project's picture when it reads, else from its original,
// a quarter of its size at the screen's scale. A thumbnail that is there stays, one forgotten is
// not written, and a project without its original (it cannot be opened) gets none.
TEST(ThumbnailMaker, MakesWhatIsMissingFromTheEditElseTheOriginal) {
    test::TempRoot root;
    test::ScopedScreenScale scale(2);
    const fs::path folder = root.path();
    const auto picture = [&](const std::string& name, cv::Scalar colour) {
        EXPECT_TRUE(test::solidPicture(80, 60, colour)->writePNG(folder / name));
        return folder / name;
    };
    const cv::Scalar red{0, 0, 200}, green{0, 200, 0}, blue{200, 0, 0}, grey{90, 90, 90};
    std::ofstream(folder / "junk_edited.png") << "not a picture";
    const struct {
        const char* name;
        ThumbnailMaker::Wanted wanted;
        std::optional<cv::Scalar> made;  // the thumbnail's colour; none: no file
    } cases[] = {
        {"edited and original", {folder / "a_thumb.png", picture("a_edited.png", red), picture("a_original.png", blue)}, red},
        {"only an original", {folder / "b_thumb.png", folder / "b_edited.png", picture("b_original.png", green)}, green},
        {"an edit that does not read", {folder / "c_thumb.png", folder / "junk_edited.png", picture("c_original.png", blue)}, blue},
        {"a thumbnail there", {picture("d_thumb.png", grey), folder / "d_edited.png", picture("d_original.png", red)}, grey},
        {"forgotten", {folder / "e_thumb.png", folder / "e_edited.png", picture("e_original.png", red)}, std::nullopt},
        {"an edit without its original", {folder / "f_thumb.png", picture("f_edited.png", red), folder / "f_original.png"},
         std::nullopt},
        {"no picture at all", {folder / "g_thumb.png", folder / "g_edited.png", folder / "g_original.png"}, std::nullopt},
    };
    ThumbnailMaker maker;
    maker.forget(folder / "e_thumb.png");
    std::vector<ThumbnailMaker::Wanted> wanted;
    for (const auto& c : cases) wanted.push_back(c.wanted);
    maker.make(wanted);
    waitForTheMaker();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.made) {
            EXPECT_FALSE(fs::exists(c.wanted.thumbnail));
            continue;
        }
        ASSERT_TRUE(fs::exists(c.wanted.thumbnail));
        const auto middle = test::middlePixel(c.wanted.thumbnail);
        for (int channel = 0; channel < 3; ++channel) EXPECT_EQ(middle[channel], (*c.made)[channel]);
        const bool madeHere = std::string(c.name) != "a thumbnail there";
        EXPECT_EQ(test::pixelSize(c.wanted.thumbnail), madeHere ? cv::Size(40, 30) : cv::Size(80, 60));
    }
    for (const auto& name : namesIn(folder)) EXPECT_FALSE(name.ends_with(".partial")) << name;
}

// A thumbnail is a quarter of its picture at the screen's scale, but never larger than the one an
// edit's save gives the largest picture a project keeps (a picked photo's 2048 points a side): a
// picture from elsewhere, however large, gets no larger one.
TEST(ThumbnailMaker, NoThumbnailIsLargerThanTheLargestAnEditsSaveMakes) {
    test::TempRoot root;
    const struct {
        double scale;
        cv::Size picture, thumbnail;
    } cases[] = {
        {2, {80, 60}, {40, 30}},
        {2, {2048, 64}, {1024, 32}},
        {2, {4096, 64}, {1024, 16}},
        {3, {64, 6000}, {16, 1536}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.picture.width) + " x " + std::to_string(c.picture.height) + " at scale " +
                     std::to_string(c.scale));
        test::ScopedScreenScale scale(c.scale);
        const std::string project = std::to_string(++n);
        const ThumbnailMaker::Wanted wanted{root.path() / (project + "_thumb.png"), root.path() / (project + "_edited.png"),
                                            root.path() / (project + "_original.png")};
        ASSERT_TRUE(test::solidPicture(c.picture.width, c.picture.height, {30, 60, 90})->writePNG(wanted.original));
        ThumbnailMaker maker;
        maker.make({wanted});
        waitForTheMaker();
        EXPECT_EQ(test::pixelSize(wanted.thumbnail), c.thumbnail);
    }
}

// From a progressive JPEG too a thumbnail is read in memory that follows its size, though the
// decoder keeps every coefficient of the whole picture: one whose coefficients would take more than
// the reading of the largest thumbnail may (64 bytes for each of its pixels; 16 MB at scale 1) gets
// none, and that is said.
TEST(ThumbnailMaker, AProgressiveJpegTooLargeToReadInThatMemoryGetsNone) {
    test::TempRoot root;
    test::ScopedScreenScale scale(1);
    const struct {
        int side;  // grey: two bytes of coefficients a pixel
        std::optional<cv::Size> thumbnail;
    } cases[] = {{2000, cv::Size(500, 500)}, {3000, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        const std::string project = std::to_string(c.side);
        const ThumbnailMaker::Wanted wanted{root.path() / (project + "_thumb.png"), root.path() / (project + "_edited.png"),
                                            root.path() / (project + "_original.png")};
        std::vector<std::uint8_t> jpeg;
        ASSERT_TRUE(cv::imencode(".jpg", cv::Mat(c.side, c.side, CV_8UC1, cv::Scalar(120)), jpeg,
                                 {cv::IMWRITE_JPEG_PROGRESSIVE, 1}));
        test::writeBytes(wanted.original, jpeg);
        core::ConsoleCapture console;
        ThumbnailMaker maker;
        maker.make({wanted});
        waitForTheMaker();
        EXPECT_EQ(test::pixelSize(wanted.thumbnail), c.thumbnail);
        EXPECT_EQ(console.contains("needs more memory to decode than it may take"), !c.thumbnail);
    }
}

// Memory refused while a thumbnail is made (a tight `ulimit -v`) leaves it unmade and is said on
// the console; the app goes on. The picture's header states 3071 x 3071 pixels: read for a
// thumbnail of 1536, its sums take 150 MB, far more than the limit leaves.
TEST(ThumbnailMaker, MemoryRefusedLeavesTheThumbnailUnmadeAndTheAppGoingOn) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers map their own memory, which a limit on the address space breaks";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::TempRoot root;
    test::ScopedScreenScale scale(3);
    const ThumbnailMaker::Wanted wanted{root.path() / "a_thumb.png", root.path() / "a_edited.png",
                                        root.path() / "a_original.png"};
    test::writeBytes(wanted.original, test::pngClaiming(3071, 3071));
    EXPECT_EXIT(
        {
            core::ConsoleCapture console;
            ThumbnailMaker maker;
            waitForTheMaker();  // its thread is there before the limit
            if (!test::limitAddressSpaceTo(32 << 20)) std::_Exit(2);
            maker.make({wanted});
            waitForTheMaker();
            const bool said = console.contains(wanted.thumbnail.string() + " is not made: out of memory");
            std::fprintf(stderr, "%s\n", said ? "said" : "not said");
            std::_Exit(said && !fs::exists(wanted.thumbnail) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "said");
}

// A maker stopped (the app ends) while thumbnails wait their turn makes none of them and leaves
// nothing half written; a later start makes what is still missing, and what a killed maker left
// half written goes then.
TEST(ThumbnailMaker, AfterStoppingNothingMoreIsMadeAndALaterStartMakesTheRest) {
    test::TempRoot root;
    const fs::path folder = root.path();
    std::vector<ThumbnailMaker::Wanted> wanted;
    for (const char* project : {"a", "b", "c"}) {
        const auto original = folder / (std::string(project) + "_original.png");
        ASSERT_TRUE(test::solidPicture(40, 40, {10, 20, 30})->writePNG(original));
        wanted.push_back({folder / (std::string(project) + "_thumb.png"), folder / "none_edited.png", original});
    }
    {
        ThumbnailMaker ending;
        // The stop comes on the maker's queue while the thumbnails wait behind it.
        std::promise<void> appEnds;
        core::DispatchQueue::named(ThumbnailMaker::queueLabel).async([&ending, ends = appEnds.get_future().share()] {
            ends.wait();
            ending.stop();
        });
        ending.make(wanted);
        appEnds.set_value();
        waitForTheMaker();
        for (const auto& one : wanted) EXPECT_FALSE(fs::exists(one.thumbnail)) << one.thumbnail;
    }
    const std::string killedWriter = "a_thumb.png." + std::to_string(test::endedProcess()) + "-1.partial";
    std::ofstream(folder / killedWriter) << "half a thumbnail";
    ThumbnailMaker::removeStalePartials(folder);
    ThumbnailMaker later;
    later.make(wanted);
    waitForTheMaker();
    for (const auto& one : wanted) EXPECT_TRUE(test::pixelSize(one.thumbnail)) << one.thumbnail;
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"a_original.png", "a_thumb.png", "b_original.png", "b_thumb.png",
                                                          "c_original.png", "c_thumb.png"}));
}

}  // namespace
}  // namespace pellix
