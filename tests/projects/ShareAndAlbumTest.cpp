/*
 * Checks what a share sheet is offered for a finished picture, and that pictures handed to the
 * photo library manager end up as files in the app's album. The first test is synchronous and
 * compares the item source's answers with its constructor arguments. The second depends on
 * callbacks: each save answers later, so the run loop has to turn until three answers are in
 * before the files under the temporary root are counted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/DispatchQueue.hpp"
#include "platform/media/PhotoLibrary.hpp"
#include "projects/ActivityItemSource.hpp"
#include "projects/PhotoLibraryManager.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;

namespace {

TEST(ActivityItemSource, OffersItsTextEverywhereWithTheTitleAsSubjectAndTheFileAsPreview) {
    auto thumb = img::Image::make(img::Bitmap(4, 4), 1);
    const ActivityItemSource source("My look", "/home/me/Pictures/look 1#.png", thumb);
    EXPECT_EQ(source.activityViewControllerPlaceholderItem(), "/home/me/Pictures/look 1#.png");
    for (const char* activity : {"mail", "message", "copy"}) {
        SCOPED_TRACE(activity);
        EXPECT_EQ(source.itemForActivityType(activity), source.activityViewControllerPlaceholderItem());
        EXPECT_EQ(source.subjectForActivityType(activity), "My look");
    }
    const LinkMetadata preview = source.activityViewControllerLinkMetadata();
    EXPECT_EQ(preview.title, "My look");
    EXPECT_EQ(preview.icon, thumb);
    // A space becomes %20 and # becomes %23. Left as it is, the # would start a URL fragment and
    // the path would end at "look 1".
    EXPECT_EQ(preview.originalURL, "file:///home/me/Pictures/look%201%23.png");
}

TEST(PhotoLibraryManager, SavesIntoTheAppsAlbumThroughOneSaver) {
    test::TempRoot root;
    PhotoLibraryManager manager;
    media::PHAssetLibrarySave* first = &manager.albumSaver();
    std::vector<std::optional<std::string>> answers;
    img::Bitmap pixels(8, 8);
    pixels.mat().setTo(cv::Scalar(40, 80, 120, 255));
    for (int i = 0; i < 2; ++i)
        manager.saveContentToPhotoLibrary(img::Image::make(img::Bitmap(pixels.mat().clone()), 1),
                                          [&](const std::optional<std::string>& error) { answers.push_back(error); });
    manager.saveContentToPhotoLibrary(nullptr, [&](const std::optional<std::string>& error) { answers.push_back(error); });
    // Answers are read by position below, so the saves must also answer in the order they were
    // asked: two pictures, then the null image.
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(&manager.albumSaver(), first);
    EXPECT_EQ(answers[0], std::nullopt);
    EXPECT_EQ(answers[1], std::nullopt);
    EXPECT_TRUE(answers[2].has_value()) << "a failed save says so";

    int saved = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path()))
        saved += entry.is_regular_file() && entry.path().string().find("Sorvane") != std::string::npos;
    // Both saves hold equal pixels and still give two files, so the second must not replace the
    // first. The null image adds none.
    EXPECT_EQ(saved, 2);
}

}  // namespace
