/*
 * Drives the picture loader through its sources: a local file, a download from a test server, the
 * disk cache, a picture put in by hand and the bundled pictures. Answers arrive through callbacks,
 * so a test starts a fetch, turns the run loop until its counter or variable changes, and then
 * looks at the picture. Request counts on the server show whether a picture was downloaded or
 * reused, and equal pointers show that the same picture object was handed out again. The remaining
 * tests check scaling with cropping and the naming of cache files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/image/ImageCodec.hpp"
#include "projects/AsynchImage.hpp"
#include "tests/platform/net/PictureServer.hpp"
#include "tests/projects/ProjectTestSupport.hpp"
#include "tests/support/Processes.hpp"

namespace pellix {
namespace {

namespace fs = std::filesystem;

// Colour stripes of equal width across the picture, so a crop shows which part was kept.
img::ImagePtr stripes(int width, int height, const std::vector<cv::Scalar>& colours, bool vertical = true) {
    img::Bitmap pixels(width, height);
    const int count = static_cast<int>(colours.size());
    // Band sizes are rounded down, so the side being divided should be a multiple of the number of
    // colours. With four colours on 400 pixels, band 2 starts at 2 * 400 / 4 = 200 and is 100
    // wide.
    for (int i = 0; i < count; ++i) {
        const cv::Rect band = vertical ? cv::Rect(i * width / count, 0, width / count, height)
                                       : cv::Rect(0, i * height / count, width, height / count);
        // Callers give three channels, which leaves the fourth at 0; adding 255 there makes the
        // stripe opaque.
        pixels.mat()(band).setTo(colours[static_cast<std::size_t>(i)] + cv::Scalar(0, 0, 0, 255));
    }
    return img::Image::make(std::move(pixels));
}

std::string pngBytes(const img::Image& picture) {
    const auto bytes = picture.encodePNG();
    return {bytes.value().begin(), bytes.value().end()};
}

// Takes x before y, while OpenCV's at() takes the row first.
cv::Vec4b pixelAt(const img::Image& picture, int x, int y) { return picture.pixels()->mat().at<cv::Vec4b>(y, x); }

// Counts the answers one fetch gets and keeps the last picture.
struct Answers {
    int count = 0;
    img::ImagePtr picture;
    // The callback holds a pointer to this object, so the object must stay in place and outlive
    // the fetch. The tests therefore wait for the count before they leave the scope.
    AsynchImage::Completion record() {
        return [this](img::ImagePtr answered) {
            ++count;
            picture = std::move(answered);
        };
    }
};

class AsynchImageTest : public ::testing::Test {
protected:
    test::TempRoot root_;
};

TEST_F(AsynchImageTest, ALocalFileIsLoadedOffTheMainThreadAndThenAnsweredAtOnce) {
    const fs::path file = root_.path() / "local.png";
    ASSERT_TRUE(test::solidPicture(40, 30, {10, 200, 30})->writePNG(file));
    auto loader = AsynchImage::initWithLink(file.string());
    Answers first;
    loader->asynchFetchOnQueue(nullptr, false, first.record());
    // The answer comes while the run loop turns; the wait ends on the count, so an answer without
    // a picture ends it too and is caught by the next line.
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return first.count > 0; }));
    ASSERT_TRUE(first.picture);
    EXPECT_EQ(first.picture->pixelWidth(), 40);
    EXPECT_EQ(loader->contentImage(), first.picture);
    EXPECT_FALSE(loader->isDownloading()) << "a file never starts a download";

    Answers kept;
    // The run loop is not turned between this call and the check, so the count can reach 1 only if
    // the callback runs inside fetch.
    loader->fetch(kept.record());
    EXPECT_EQ(kept.count, 1) << "answered before fetch returns";
    EXPECT_EQ(kept.picture, first.picture);
}

// Memory refused while a local file is read (a tight `ulimit -v`) is said, and the fetch is
// answered with nothing; the app goes on. The file's header states 6000 x 6000 pixels: 144 MB of
// them, far more than the limit leaves.
TEST_F(AsynchImageTest, MemoryRefusedWhileAFileIsReadAnswersNothing) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers map their own memory, which a limit on the address space breaks";
#endif
    // In this style the child process starts the binary anew and runs this test from its beginning
    // up to EXPECT_EXIT, instead of going on from a fork of a process that may already have other
    // threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path file = root_.path() / "large.png";
    test::writeBytes(file, test::pngClaiming(6000, 6000));
    // The child ends with 2 if the limit cannot be set, 1 if the message, the single answer or the
    // missing picture is not as expected, and 0 otherwise. The value 32 << 20 is 33,554,432 bytes,
    // against 6000 * 6000 * 4 = 144,000,000 for the pixels. Leaving through _Exit skips
    // destructors and exit handlers while memory is short.
    EXPECT_EXIT(
        {
            core::ConsoleCapture console;
            core::DispatchQueue::global().sync([] {});  // the reading queue's thread is there before the limit
            if (!test::limitAddressSpaceTo(32 << 20)) std::_Exit(2);
            Answers answers;
            AsynchImage::initWithLink(file.string())->fetch(answers.record());
            core::RunLoop::runUntil([&] { return answers.count > 0; });
            const bool said = console.contains("AsynchImage: ");
            std::fprintf(stderr, "%s\n", said ? "said" : "not said");
            std::_Exit(said && answers.count == 1 && !answers.picture ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "said");
}

TEST_F(AsynchImageTest, ASecondFetchDuringADownloadIsAnsweredOnceWithTheFirst) {
    test::PictureServer server;
    server.setBody("remote.png", pngBytes(*test::solidPicture(24, 16, {200, 10, 10})));
    // The server holds its reply back until releaseStalled(), which keeps the download open long
    // enough for the second fetch to join it.
    server.setFault("remote.png", test::PictureServer::Fault::stall);
    auto loader = AsynchImage::initWithLink(server.baseURL() + "remote.png");

    Answers first, second;
    loader->asynchFetchOnQueue(nullptr, false, first.record());
    // Waits until the request has reached the server, so the second fetch is certain to fall
    // within the download.
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return server.requests("remote.png") == 1; }));
    loader->asynchFetchOnQueue(nullptr, false, second.record());
    EXPECT_TRUE(loader->isDownloading());
    server.releaseStalled();
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return first.count > 0 && second.count > 0; }));
    // Lets anything still queued run, so that a surplus answer would be counted before the counts
    // are compared with 1.
    core::RunLoop::runUntilIdle();

    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 1);
    ASSERT_TRUE(first.picture);
    EXPECT_EQ(first.picture, second.picture);
    EXPECT_EQ(first.picture->pixelWidth(), 24);
    EXPECT_EQ(server.requests("remote.png"), 1) << "one download serves both";

    Answers later;
    loader->asynchFetchOnQueue(nullptr, false, later.record());
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return later.count > 0; }));
    EXPECT_EQ(later.picture, first.picture) << "a finished download answers later fetches";
    EXPECT_EQ(server.requests("remote.png"), 1);
}

TEST_F(AsynchImageTest, AFailedDownloadAnswersNothingAndALaterFetchTriesAgain) {
    test::PictureServer server;
    server.setFault("late.png", test::PictureServer::Fault::notFound);
    auto loader = AsynchImage::initWithLink(server.baseURL() + "late.png");
    Answers failed;
    loader->asynchFetchOnQueue(nullptr, false, failed.record());
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return failed.count > 0; }));
    // The picture is null from the start, so it is the count waited for above that shows an answer
    // was given.
    EXPECT_EQ(failed.picture, nullptr);
    EXPECT_FALSE(loader->isDownloading());

    // The same loader is used again, so this also shows that a failure is not remembered; the two
    // requests counted below are the failed one and the retry.
    server.setFault("late.png", test::PictureServer::Fault::none);
    server.setBody("late.png", pngBytes(*test::solidPicture(8, 8, {1, 2, 3})));
    Answers retried;
    loader->asynchFetchOnQueue(nullptr, false, retried.record());
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return retried.count > 0; }));
    EXPECT_TRUE(retried.picture);
    EXPECT_EQ(server.requests("late.png"), 2);
}

TEST_F(AsynchImageTest, LinksReachTheServerEncodedOnce) {
    struct Case {
        std::string link;  // after the server's address
        std::string served;
    };
    // Bodies are stored under the decoded name. If the percent sign of the first link were encoded
    // again, the request would be for two%2520words.png, which decodes to two%20words.png and does
    // not match. The second link has a bare space, which must be encoded on the way.
    const std::vector<Case> cases = {
        {"two%20words.png", "two words.png"},
        {"with space.png", "with space.png"},
    };
    test::PictureServer server;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        server.setBody(c.served, pngBytes(*test::solidPicture(6, 6, {9, 9, 9})));
        auto loader = AsynchImage::initWithLink(server.baseURL() + c.link);
        Answers answers;
        loader->asynchFetchOnQueue(nullptr, false, answers.record());
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return answers.count > 0; }));
        EXPECT_TRUE(answers.picture);
    }
}

TEST_F(AsynchImageTest, TheDiskCacheKeepsTheFormatOfTheExtensionAndServesTheNextLoader) {
    struct Case {
        std::string file;
        img::ImageFormat stored;
    };
    // The server sends PNG bytes for both names, so JPEG data in the second cache file shows that
    // the picture was encoded anew to suit the extension. The capitals show that the case of the
    // extension does not matter.
    const std::vector<Case> cases = {{"cached.png", img::ImageFormat::png}, {"cached.JPG", img::ImageFormat::jpeg}};
    test::PictureServer server;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        server.setBody(c.file, pngBytes(*test::solidPicture(20, 10, {40, 80, 120})));
        const std::string link = server.baseURL() + c.file;
        Answers downloaded;
        // The test keeps no pointer to this loader after the statement, so the pending fetch has
        // to keep alive whatever it still needs. The argument true turns on the disk cache.
        AsynchImage::initWithLink(link)->asynchFetchOnQueue(nullptr, true, downloaded.record());
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return downloaded.count > 0; }));
        ASSERT_TRUE(downloaded.picture);

        // The cache path is derived from the link alone, which is how a second loader with the
        // same link finds the file.
        const fs::path cacheFile = AsynchImage::getImagePath(AsynchImage::getUniqueName(link));
        const auto bytes = img::readPictureFile(cacheFile);
        ASSERT_TRUE(bytes) << bytes.error();
        EXPECT_EQ(img::sniffFormat(bytes.value()), c.stored);

        Answers fromCache;
        // A new loader has no picture of its own yet, so with the request count still at 1 the
        // picture must have come from the disk.
        AsynchImage::initWithLink(link)->asynchFetchOnQueue(nullptr, true, fromCache.record());
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return fromCache.count > 0; }));
        ASSERT_TRUE(fromCache.picture);
        EXPECT_EQ(fromCache.picture->pixelWidth(), 20);
        EXPECT_EQ(server.requests(c.file), 1) << "the second loader read the cache file";
    }
}

TEST_F(AsynchImageTest, TheImageDownloaderAnswersWithThePictureAndItsAddressAndKeepsNothing) {
    test::PictureServer server;
    server.setBody("card.png", pngBytes(*test::solidPicture(12, 12, {5, 5, 5})));
    const std::string link = server.baseURL() + "card.png";
    auto loader = AsynchImage::initWithLink(link);
    img::ImagePtr answered;
    std::optional<std::string> address;
    // The address is stored after the picture, so once it has a value both are in place.
    loader->fetchInQueue([&](img::ImagePtr picture, std::optional<std::string> url) {
        answered = std::move(picture);
        address = std::move(url);
    });
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return address.has_value(); }));
    ASSERT_TRUE(answered);
    EXPECT_EQ(*address, link);
    // Unlike the other fetches, this one hands the picture over without storing it in the loader.
    EXPECT_EQ(loader->contentImage(), nullptr);
}

TEST_F(AsynchImageTest, ALinkThatIsNeitherAFileNorAnAddressAnswersNothing) {
    // Nothing is written under this name, so the path points to no file, and it has no scheme that
    // would make it a web address.
    auto loader = AsynchImage::initWithLink((root_.path() / "missing.png").string());
    Answers answers;
    loader->asynchFetchOnQueue(nullptr, false, answers.record());
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return answers.count > 0; }));
    EXPECT_EQ(answers.picture, nullptr);
    EXPECT_FALSE(loader->isDownloading());
}

TEST_F(AsynchImageTest, ScalingAndCroppingFillsTheSizeAndKeepsTheMiddle) {
    // Channels are in OpenCV's blue, green, red order, so these are blue, green, red and cyan.
    const cv::Scalar a(255, 0, 0), b(0, 255, 0), c(0, 0, 255), d(255, 255, 0);
    struct Case {
        const char* name;
        img::ImagePtr picture;
        core::Size2D target;
        core::Point2D nearStart, nearEnd;  // sample points in the result
        cv::Scalar start, end;
    };
    // In the wide case, the sample at x = 10 comes from (10 + 50) * 2 = 120 in the source, inside
    // stripe b (100 to 200), and the one at 90 from 280, inside c (200 to 300). The tall case does
    // the same along y. The last case needs neither scaling nor cropping, so both its stripes
    // stay.
    const std::vector<Case> cases = {
        // 400 × 200 into 100 × 100: drawn at 200 × 100 from x −50, so the middle two stripes show.
        {"wide", stripes(400, 200, {a, b, c, d}), {100, 100}, {10, 50}, {90, 50}, b, c},
        {"tall", stripes(200, 400, {a, b, c, d}, false), {100, 100}, {50, 10}, {50, 90}, b, c},
        {"same size", stripes(100, 100, {a, d}), {100, 100}, {10, 50}, {90, 50}, a, d},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto result = AsynchImage::imageByScalingAndCropping(*test.picture, test.target);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->pixelWidth(), 100);
        EXPECT_EQ(result->pixelHeight(), 100);
        const auto first = pixelAt(*result, int(test.nearStart.x), int(test.nearStart.y));
        const auto last = pixelAt(*result, int(test.nearEnd.x), int(test.nearEnd.y));
        // Compares the three colour channels and leaves out alpha; the tolerance of 2 leaves room
        // for rounding when the picture is drawn at another size.
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(first[channel], test.start[channel], 2);
            EXPECT_NEAR(last[channel], test.end[channel], 2);
        }
    }
}

TEST_F(AsynchImageTest, ASizedFetchAnswersOnTheMainQueueWithThatSize) {
    auto loader = AsynchImage::initWithLink("unused");
    // Puts the picture into the loader by hand, so the link is not needed to get one.
    loader->updateContent(stripes(400, 200, {{255, 0, 0}, {0, 0, 255}}));
    img::ImagePtr answered;
    bool onMain = false;
    // Both variables are set in one callback, so the thread is known by the time the wait on the
    // picture ends.
    loader->fetchWithSize({50, 50}, [&](img::ImagePtr picture) {
        answered = std::move(picture);
        onMain = core::isMainThread();
    });
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return answered != nullptr; }));
    EXPECT_TRUE(onMain);
    // The source is twice as wide as high, so an exact 50 by 50 answer means it was cropped and
    // not merely shrunk.
    EXPECT_EQ(answered->size(), (core::Size2D{50, 50}));
}

TEST_F(AsynchImageTest, CacheNamesAreAStableHashAndThePathsExtension) {
    struct Case {
        std::string link;
        std::string extension;
    };
    // The extension is taken from the path, without the query and the fragment, and keeps its
    // capitals. A path without one still gives a name that ends in a dot.
    const std::vector<Case> cases = {
        {"http://example.test/pictures/card.jpg", ".jpg"},
        {"http://example.test/pictures/card.PNG?size=2#top", ".PNG"},
        {"http://example.test/pictures/noextension", "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const std::string name = AsynchImage::getUniqueName(c.link);
        EXPECT_EQ(name, AsynchImage::getUniqueName(c.link));
        // Ensures that there is something before the extension, and that the unsigned subtractions
        // below cannot wrap around.
        ASSERT_GT(name.size(), c.extension.size());
        EXPECT_EQ(name.substr(name.size() - c.extension.size()), c.extension);
        // The first character that is not a lower-case hex digit must be the dot, so everything
        // before it is the hash. For .jpg that is four places before the end.
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), name.size() - c.extension.size());
    }
    // The two links differ only in the host, so the hash must cover more than the path; otherwise
    // pictures from different servers would share one cache file.
    EXPECT_NE(AsynchImage::getUniqueName("http://a/x.jpg"), AsynchImage::getUniqueName("http://b/x.jpg"));
}

TEST_F(AsynchImageTest, BundlePicturesAreKeptByNameAndMissingOnesAreNot) {
    auto& loader = LocalImageLoader::shared();
    const auto tile = loader.getThumimageFromLocalPath("face_makeup");
    ASSERT_TRUE(tile) << "the home pictures are generated with the build";
    // Compares pointers and not pixels: the second call has to return the object kept from the
    // first.
    EXPECT_EQ(loader.getThumimageFromLocalPath("face_makeup"), tile);
    EXPECT_EQ(loader.getThumimageFromLocalPath("no_such_picture"), nullptr);
}

}  // namespace
}  // namespace pellix
