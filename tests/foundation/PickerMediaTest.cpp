// Picked movies are copied out of the picker's hands; each record owns its copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <opencv2/core.hpp>

#include "foundation/PickerMedia.hpp"
#include "platform/core/Bundle.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {
namespace fs = std::filesystem;

// Copies land in one common folder, so two movies called clip.mp4 would collide unless each copy
// gets a path of its own. The test then releases the records one by one to see that each takes
// away its own copy and nothing else.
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
    // The paths are copied out while the records live, because they are needed to look at the disk
    // after the records are gone.
    const fs::path firstCopy = *first->temporaryFile(), secondCopy = *second->temporaryFile();
    EXPECT_NE(firstCopy, secondCopy);
    EXPECT_EQ(firstCopy.parent_path(), PickerMedia::getPickedVideoDirectory());
    EXPECT_EQ(secondCopy.parent_path(), PickerMedia::getPickedVideoDirectory());

    // This is the last reference, so the record is destroyed here and its copy must vanish at
    // once.
    first.reset();
    EXPECT_FALSE(fs::exists(firstCopy)) << "a record's copy goes with it";
    EXPECT_TRUE(fs::exists(secondCopy)) << "the other record's copy stays";
    // The remaining movie must still be readable, not merely present on disk.
    EXPECT_GT(second->video()->duration(), 0);
    second.reset();
    EXPECT_FALSE(fs::exists(secondCopy));
    // The originals are the user's and stay.
    EXPECT_TRUE(fs::exists(root.path() / "one" / "clip.mp4"));
}

// The file is put where the movie copies live, so a photo record that cleaned up the folder
// instead of its own file would be caught. The record has no image at all, which must be accepted
// too.
TEST(PickedMovies, APhotoRecordHasNoCopyAndItsReleaseDeletesNothing) {
    test::TempRoot root;
    const fs::path keep = PickerMedia::getPickedVideoDirectory() / "keep.mp4";
    std::ofstream(keep) << "x";
    auto photo = PickerMedia::initWithImage(nullptr, std::nullopt);
    EXPECT_FALSE(photo->temporaryFile());
    photo.reset();
    EXPECT_TRUE(fs::exists(keep));
}

// Raw numbers just outside the range, -1 and 3, must give no kind instead of being cast to one.
// The kind for both has no filter, since it restricts nothing, yet it still names two types,
// picture before movie.
TEST(PickerMediaKinds, EachKindHasItsFilterAndTypesAndOnlyZeroToTwoAreKinds) {
    struct Case {
        int raw;
        std::optional<PickerMediaType> kind;
        std::optional<media::MediaFilter> filter;
        std::vector<std::string> types;
    } cases[] = {
        {0, PickerMediaType::image, media::MediaFilter::images, {media::typeImage}},
        {1, PickerMediaType::video, media::MediaFilter::videos, {media::typeMovie}},
        {2, PickerMediaType::both, std::nullopt, {media::typeImage, media::typeMovie}},
        {-1, std::nullopt, std::nullopt, {}},
        {3, std::nullopt, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(pickerMediaType(c.raw), c.kind);
        // Rows without a kind stop here, as there is nothing to dereference; their filter and
        // types are fillers that are not compared.
        if (!c.kind) continue;
        EXPECT_EQ(pickerFilter(*c.kind), c.filter);
        EXPECT_EQ(typeIdentifiers(*c.kind), c.types);
    }
}

// The size text: whole megabytes (a million bytes each), the fraction dropped, as "%f MB".
TEST(PickerMediaKinds, ARecordTellsItsKindAndItsSizeInWholeMegabytes) {
    test::TempRoot root;
    // Noise, so that its JPEG takes a few megabytes.
    img::Bitmap noise(1200, 1200);
    // Random values fill all four channels, alpha included, so the next step makes every pixel
    // opaque again.
    cv::randu(noise.mat(), cv::Scalar::all(0), cv::Scalar::all(255));
    noise.mat().forEach<cv::Vec4b>([](cv::Vec4b& pixel, const int*) { pixel[3] = 255; });
    const auto picture = img::Image::make(std::move(noise));
    const auto photo = PickerMedia::initWithImage(picture, std::nullopt);
    EXPECT_EQ(photo->getMediaType(), PickerMediaType::image);
    // The expected size is that of a JPEG at full quality, not of the raw pixels, so the test
    // encodes the same picture itself.
    const std::size_t jpegBytes = picture->encodeJPEG(1.0).value().size();
    // Makes sure the figure is not a trivial zero. A JPEG of 2,345,678 bytes, for example, gives 2
    // by integer division and so "2.000000 MB".
    ASSERT_GT(jpegBytes, 2000000u);
    EXPECT_EQ(photo->getMediaMemory(), std::to_string(jpegBytes / 1000000) + ".000000 MB");

    const auto clip = core::Bundle::path("splash_video_loop.mp4");
    ASSERT_TRUE(clip);
    const auto movie = PickerMedia::initWithVideoUrl(*clip, std::nullopt);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->getMediaType(), PickerMediaType::video);
    EXPECT_EQ(movie->getMediaMemory(), std::to_string(fs::file_size(*clip) / 1000000) + ".000000 MB");
    // Deletes the copy behind the record's back. The size is asked for again afterwards and must
    // come out as empty text, so it has to be taken from the file at the time of the call and not
    // remembered.
    fs::remove(*movie->temporaryFile());
    EXPECT_EQ(movie->getMediaMemory(), "") << "a copy gone: no size to tell";
    EXPECT_EQ(PickerMedia::initWithImage(nullptr, std::nullopt)->getMediaMemory(), "");
}

}  // namespace
}  // namespace pellix
