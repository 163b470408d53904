/*
 * Checks saving pictures into album folders, first directly through PhotoLibrary and then through
 * PHAssetLibrarySave, which answers by callback. Each test makes a TempRoot before it saves or
 * asks for a folder. The callback test must turn the run loop, because the answers arrive on the
 * main queue.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Paths.hpp"
#include "platform/media/PHAssetLibrarySave.hpp"
#include "platform/media/PhotoLibrary.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::media {
namespace {

namespace fs = std::filesystem;

// A picture of one flat, opaque colour; the pixels are moved into the image, not copied.
img::ImagePtr picture(int width, int height) {
    img::Bitmap pixels(width, height);
    pixels.mat().setTo(cv::Scalar(40, 120, 200, 255));
    return img::Image::make(std::move(pixels));
}

TEST(PhotoLibraryTest, SavesNumberedPicturesIntoTheAlbumFolder) {
    test::TempRoot root;
    const auto first = PhotoLibrary::save(*picture(8, 6), "Sorvane");
    const auto second = PhotoLibrary::save(*picture(8, 6), "Sorvane");
    ASSERT_TRUE(first.ok() && second.ok()) << first.error() << second.error();
    EXPECT_EQ(first.value(), core::Paths::pictures() / "Sorvane" / "IMG_0001.png");
    EXPECT_EQ(second.value(), core::Paths::pictures() / "Sorvane" / "IMG_0002.png");
    const auto reread = img::Image::load(second.value());
    ASSERT_TRUE(reread.ok());
    EXPECT_EQ(reread.value()->size(), (core::Size2D{8, 6}));
    // Counting the entries shows that saving leaves nothing beside the two pictures.
    EXPECT_EQ(std::distance(fs::directory_iterator(core::Paths::pictures() / "Sorvane"), {}), 2);
}

TEST(PhotoLibraryTest, AlbumNamesCannotLeaveTheLibrary) {
    test::TempRoot root;
    // The names try climbing, both kinds of slash, a leading dot and a control character.
    for (const char* name : {"", "..", "../Escaped", "a/b", "a\\b", ".hidden", "tab\there"})
        EXPECT_FALSE(PhotoLibrary::albumFolder(name).ok()) << name;
    EXPECT_FALSE(fs::exists(root.path() / "Escaped"));
    EXPECT_TRUE(PhotoLibrary::albumFolder("Holiday 2024").ok());
}

TEST(PHAssetLibrarySaveTest, AnswersOnTheMainQueue) {
    test::TempRoot root;
    PHAssetLibrarySave saver;
    // Empty means not answered yet, which a plain bool could not tell from a failure.
    std::optional<std::pair<bool, std::optional<std::string>>> saved, failed;
    saver.saveToAlbum("Sorvane", picture(4, 4), [&](bool ok, const std::optional<std::string>& error) {
        EXPECT_TRUE(core::isMainThread());
        saved.emplace(ok, error);
    });
    // A null picture is reported through the callback with an error text.
    saver.saveToAlbum("Sorvane", nullptr,
                      [&](bool ok, const std::optional<std::string>& error) { failed.emplace(ok, error); });
    // Waits for both answers, in whichever order they come.
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return saved && failed; }, 20));
    EXPECT_TRUE(saved->first);
    EXPECT_FALSE(saved->second.has_value());
    EXPECT_FALSE(failed->first);
    EXPECT_TRUE(failed->second.has_value());
    EXPECT_TRUE(fs::exists(core::Paths::pictures() / "Sorvane" / "IMG_0001.png"));
}

}  // namespace
}  // namespace pellix::media
