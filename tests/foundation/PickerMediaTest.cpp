// Picked movies are copied out of the picker's hands; each record owns its copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/PickerMedia.hpp"
#include "platform/core/Bundle.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {
namespace fs = std::filesystem;

TEST(PickedMovies, TwoMoviesOfOneNameKeepTheirOwnCopiesAndEachGoesWithItsRecord) {
    test::TempRoot root;
    const auto clip = core::Bundle::path("splash_video_loop.mp4");
    ASSERT_TRUE(clip);
    // Two different folders offer a movie of the same name.
    for (const char* folder : {"one", "two"}) {
        fs::create_directories(root.path() / folder);
        fs::copy_file(*clip, root.path() / folder / "clip.mp4");
    }
    auto first = PickerMedia::initWithVideoUrl(root.path() / "one" / "clip.mp4", "one");
    auto second = PickerMedia::initWithVideoUrl(root.path() / "two" / "clip.mp4", "two");
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->temporaryFile() && second->temporaryFile());
    const fs::path firstCopy = *first->temporaryFile(), secondCopy = *second->temporaryFile();
    EXPECT_NE(firstCopy, secondCopy);
    EXPECT_EQ(firstCopy.parent_path(), PickerMedia::getPickedVideoDirectory());
    EXPECT_EQ(secondCopy.parent_path(), PickerMedia::getPickedVideoDirectory());

    first.reset();
    EXPECT_FALSE(fs::exists(firstCopy)) << "a record's copy goes with it";
    EXPECT_TRUE(fs::exists(secondCopy)) << "the other record's copy stays";
    EXPECT_GT(second->video()->duration(), 0);
    second.reset();
    EXPECT_FALSE(fs::exists(secondCopy));
    // The originals are the user's and stay.
    EXPECT_TRUE(fs::exists(root.path() / "one" / "clip.mp4"));
}

TEST(PickedMovies, APhotoRecordHasNoCopyAndItsReleaseDeletesNothing) {
    test::TempRoot root;
    const fs::path keep = PickerMedia::getPickedVideoDirectory() / "keep.mp4";
    std::ofstream(keep) << "x";
    auto photo = PickerMedia::initWithImage(nullptr, std::nullopt);
    EXPECT_FALSE(photo->temporaryFile());
    photo.reset();
    EXPECT_TRUE(fs::exists(keep));
}

}  // namespace
}  // namespace pellix
