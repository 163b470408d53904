// The saved-photos write: its answer on the main queue, a refused permission apart from a failed
// write, and the review request's count.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Paths.hpp"
#include "platform/media/Authorization.hpp"
#include "platform/media/SavedPhotosAlbum.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::media {
namespace {

namespace fs = std::filesystem;

// Holds copies of what the callback's two pointers refer to, so a test can read them after the
// callback has returned.
struct Answer {
    std::optional<fs::path> written;
    std::optional<SavedPhotoError> error;
    bool onMain = false;
};

// Turns the callback into a return value by running the loop until the callback has stored its
// answer, or the limit of 30 is reached.
Answer write(img::ImagePtr image) {
    std::optional<Answer> answer;
    SavedPhotosAlbum::writeImage(std::move(image), [&](const fs::path* written, const SavedPhotoError* error) {
        Answer a;
        if (written) a.written = *written;
        if (error) a.error = *error;
        a.onMain = core::DispatchQueue::main().isCurrent();
        answer = a;
    });
    EXPECT_TRUE(core::RunLoop::runUntil([&] { return answer.has_value(); }, 30));
    // Without an answer both optionals come back empty, so the caller's ASSERT_TRUE ends the test
    // before it dereferences one.
    return answer.value_or(Answer{});
}

img::ImagePtr picture() {
    img::Bitmap pixels(6, 4);
    pixels.mat().setTo(cv::Scalar(10, 200, 90, 255));
    return img::Image::make(std::move(pixels));
}

TEST(SavedPhotosAlbum, WritesIntoTheSavedAlbumOrSaysWhyNotOnTheMainQueue) {
    test::TempRoot root;
    const Answer saved = write(picture());
    ASSERT_TRUE(saved.written);
    EXPECT_TRUE(saved.onMain);
    EXPECT_EQ(saved.written->parent_path(), core::Paths::pictures() / SavedPhotosAlbum::albumName);

    MediaAuthorization::setStatus(MediaService::photoLibrary, AuthorizationStatus::denied);
    const Answer refused = write(picture());
    // Put back before the assertion: a failing ASSERT_TRUE leaves the test at once, and the writes
    // below need the permission.
    MediaAuthorization::setStatus(MediaService::photoLibrary, AuthorizationStatus::authorized);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->kind, SavedPhotoFailure::permissionDenied);

    // With permission granted again, a null image must count as a failed write, not as a refusal.
    const Answer nothing = write(nullptr);
    ASSERT_TRUE(nothing.error);
    EXPECT_EQ(nothing.error->kind, SavedPhotoFailure::writeFailed);

    // The folder made by the first write has to go first, as a plain file cannot be created under
    // a name that a folder holds.
    fs::remove_all(core::Paths::pictures() / SavedPhotosAlbum::albumName);
    std::ofstream(core::Paths::pictures() / SavedPhotosAlbum::albumName) << "a file in the album's place";
    const Answer failed = write(picture());
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->kind, SavedPhotoFailure::writeFailed);
    EXPECT_TRUE(failed.onMain);
}

TEST(SavedPhotosAlbum, ReviewRequestsAreCounted) {
    // Compared as a difference, since requests made earlier in the same process count too.
    const int before = ReviewRequest::requestsMade();
    ReviewRequest::requestReview();
    EXPECT_EQ(ReviewRequest::requestsMade(), before + 1);
}

}  // namespace
}  // namespace pellix::media
