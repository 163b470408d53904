/*
 * Loads pictures by URL from a local test server, from a file and from the memory and disk caches,
 * and checks what the caller is told about sources, failures, priorities, cancelling and
 * time-outs. Each fixture test has its own folder, server and downloader; start() begins a load
 * and gathers its callbacks in an Outcome, and load() also runs the main loop until the result is
 * there. Callbacks come through that loop, so a test that does not run it sees nothing. Where
 * order matters, a test stalls the server, queues its loads and then releases it. The last tests
 * use the two caches directly.
 */
#include "platform/net/ImageDownloader.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/DispatchQueue.hpp"
#include "platform/net/ImageDiskCache.hpp"
#include "platform/net/ImageMemoryCache.hpp"
#include "platform/net/PercentEncoding.hpp"
#include "tests/platform/net/PictureServer.hpp"
#include "tests/support/JpegClaiming.hpp"
#include "tests/support/OneColourPng.hpp"
#include "tests/support/PeakMemory.hpp"
#include "tests/support/PngChunk.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::net {
namespace {

namespace fs = std::filesystem;
using test::PictureServer;

// The colour is in blue, green, red, alpha order. The encoded bytes come back as a string, the
// form in which the server takes its bodies.
std::string pngBytes(int width, int height, cv::Scalar colour = {40, 90, 200, 255}) {
    const auto image = img::Image::make(img::Bitmap(cv::Mat(height, width, CV_8UC4, colour)));
    const auto bytes = image->encodePNG().value();
    return std::string(bytes.begin(), bytes.end());
}

// Built from the whole range, so zero bytes inside the picture are kept.
std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Longer than any picture the tests serve but the huge one: the others are read whole.
constexpr double wholeSide = 4096;

// Everything one load reported, gathered on the main queue.
struct Outcome {
    // Empty until the load completes: the waits look for a value here, and the cancel tests check
    // that none ever came.
    std::optional<ImageDownloadResult> result;
    // Bytes received and bytes expected, one pair for each report, in the order they came.
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    // Turns false at the first callback off the main thread and stays false.
    bool onMain = true;
};

// The order of the members matters. The downloader's initial value calls settings(), which reads
// `root`, so `root` has to be made first; and members go in reverse order, so the downloader ends
// while its server and folder still exist.
class ImageDownloaderTest : public ::testing::Test {
protected:
    test::TempRoot root;
    PictureServer server;
    ImageDownloaderSettings settings() const {
        ImageDownloaderSettings s;
        // The lambda keeps its own copy of the path, so it does not depend on the settings object
        // it was made for.
        s.diskFolder = [folder = root.path() / "images"] { return folder; };
        return s;
    }
    std::unique_ptr<ImageDownloader> downloader = std::make_unique<ImageDownloader>(settings());

    // Returns at once with an Outcome still to be filled. The callbacks share its ownership, so
    // one that comes after the test has let go of it still writes to a live object. `operation` is
    // for tests that cancel.
    std::shared_ptr<Outcome> start(const std::optional<std::string>& url, bool retryFailed = false,
                                   std::shared_ptr<ImageDownloadOperation>* operation = nullptr) {
        auto outcome = std::make_shared<Outcome>();
        auto op = downloader->loadImage(
            url, wholeSide, {retryFailed, false},
            [outcome](std::int64_t received, std::int64_t expected) {
                outcome->onMain = outcome->onMain && core::isMainThread();
                outcome->progress.emplace_back(received, expected);
            },
            [outcome](const ImageDownloadResult& result) {
                outcome->onMain = outcome->onMain && core::isMainThread();
                outcome->result = result;
            });
        if (operation) *operation = op;
        return outcome;
    }
    // Must run on the main thread, since the callbacks are delivered while the loop runs here. If
    // nothing comes within the wait, the check fails and an empty result goes back, so the caller
    // can carry on without reading a missing value.
    ImageDownloadResult load(const std::optional<std::string>& url, bool retryFailed = false) {
        auto outcome = start(url, retryFailed);
        EXPECT_TRUE(core::RunLoop::runUntil([&] { return outcome->result.has_value(); }, 30));
        EXPECT_TRUE(outcome->onMain);
        return outcome->result.value_or(ImageDownloadResult{});
    }
};

TEST_F(ImageDownloaderTest, LoadsAPictureThenAnswersFromMemoryThenFromDisk) {
    server.setBody("a.png", pngBytes(300, 200));
    const std::string url = server.baseURL() + "a.png";

    auto outcome = start(url);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return outcome->result.has_value(); }));
    const auto& first = *outcome->result;
    ASSERT_TRUE(first.image) << first.error.value_or("");
    EXPECT_EQ(first.image->size(), (core::Size2D{300, 200}));
    EXPECT_EQ(first.cacheType, ImageCacheType::none);
    ASSERT_TRUE(first.data);
    EXPECT_EQ(first.url, url);
    ASSERT_FALSE(outcome->progress.empty());
    // The last report must count every byte of the encoded picture, not of its decoded pixels.
    EXPECT_EQ(outcome->progress.back().first, static_cast<std::int64_t>(first.data->size()));
    EXPECT_TRUE(outcome->onMain);

    EXPECT_EQ(load(url).cacheType, ImageCacheType::memory);
    // With the picture gone from memory, only the copy on disk can answer without a new request.
    downloader->clearMemory();
    EXPECT_EQ(load(url).cacheType, ImageCacheType::disk);
    // Another downloader over the same folder (a later run) finds the bytes too.
    downloader = std::make_unique<ImageDownloader>(settings());
    const auto later = load(url);
    EXPECT_EQ(later.cacheType, ImageCacheType::disk);
    EXPECT_EQ(later.image->size(), (core::Size2D{300, 200}));
    // Four loads by two downloaders, yet the server was asked once.
    EXPECT_EQ(server.requests("a.png"), 1);
}

TEST_F(ImageDownloaderTest, BadAnswersAreFailuresWithAReason) {
    const std::string png = pngBytes(64, 64);
    server.setBody("truncated.png", png);
    // Here the transfer itself breaks off, which is reported as cut off. "cut.png" below arrives
    // complete over HTTP but holds half a picture, which is reported as damaged.
    server.setFault("truncated.png", PictureServer::Fault::truncated);
    server.setBody("cut.png", png.substr(0, png.size() / 2));
    server.setBody("text.png", "<html>not found</html>");
    server.setBody("empty.png", "");
    // Whole, to its end marker, but its compressed pixels garbled.
    std::string garbled = png;
    // find() gives the start of the chunk's 4-letter type, so 16 further on is 12 bytes into its
    // compressed data.
    const auto pixels = garbled.find("IDAT") + 16;
    // Inverting all the bits surely changes each of the 8 bytes, while the file keeps its length
    // and its later chunks.
    for (std::size_t at = pixels; at < pixels + 8; ++at) garbled[at] = static_cast<char>(~garbled[at]);
    server.setBody("garbled.png", garbled);
    // 900 million pixels, 3.6 GB at four bytes each: it has to be refused for its size rather than
    // decoded.
    server.setBody("claims.png", text(test::pngClaiming(30000, 30000)));
    // Its decoder would keep the coefficients of all 400 million pixels, whatever size it is read at.
    server.setBody("progressive.jpg", text(test::jpegClaiming(20000, 20000, true)));
    // `reason` is a part of the expected message, and `kind` the category that callers can act on.
    // The URL is optional so that a load without a location can be a case too.
    struct Case {
        std::optional<std::string> url;
        const char* reason;
        DownloadFailureKind kind;
    };
    using Kind = DownloadFailureKind;
    const std::string base = server.baseURL();
    // The last four cases never reach the test server: no location, an unsupported scheme, a blank
    // in the address, and a well-formed address whose port is expected to be closed. Only the last
    // counts as a missing connection.
    const std::vector<Case> cases = {
        {base + "missing.png", "HTTP 404", Kind::notOnServer},
        {base + "truncated.png", "failed", Kind::cutOff},
        {base + "cut.png", "not a picture", Kind::damaged},
        {base + "text.png", "not a picture", Kind::damaged},
        {base + "empty.png", "not a picture", Kind::damaged},
        {base + "garbled.png", "not a picture", Kind::damaged},
        {base + "claims.png", "too large", Kind::tooLarge},
        {base + "progressive.jpg", "too large", Kind::tooLarge},
        {std::nullopt, "no picture location", Kind::notOnServer},
        {"ftp://127.0.0.1/a.png", "not a picture location", Kind::notOnServer},
        {base + "with blank.png", "not a picture location", Kind::notOnServer},
        {"http://127.0.0.1:1/closed.png", "failed", Kind::noConnection},
    };
    // One downloader takes all the cases, so each needs a location of its own: a failed one is
    // remembered and would be answered without a new attempt.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.value_or("(none)"));
        const auto result = load(c.url);
        EXPECT_FALSE(result.image);
        ASSERT_TRUE(result.error);
        EXPECT_NE(result.error->find(c.reason), std::string::npos) << *result.error;
        EXPECT_EQ(result.failure, c.kind) << *result.error;
        // Bytes that gave no picture must not stay on disk, where a later load would find them.
        if (c.url) {
            EXPECT_FALSE(downloader->isInDiskCache(*c.url));
        }
    }
}

// A whole picture far larger than any use of it: 20000 x 20000 pixels, 1.6 MB of PNG that decoded
// whole would take 1.6 GB (a desktop's `ulimit -v` refuses it, and the app ended). Each load reads
// it at the side it asks for (a cell's, a sticker's largest use), reduced as it is decoded, in
// memory that follows that side, from the network and then from the disk. Read in a process of its
// own, so that nothing before moved its peak.
TEST_F(ImageDownloaderTest, AHugePictureIsReadAtTheSideItsLoadAsksForInTheMemoryOfThatSide) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators mark the memory they hand out";
#endif
    // In this style the child process starts the test program anew and runs this test from its
    // beginning, instead of forking a process that already has threads. It therefore has its own
    // server and downloader.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto huge = test::oneColourPng(20000, 20000);
    // One flat colour packs 1.6 GB of pixels into less than 2 MB.
    ASSERT_LT(huge.size(), 2'000'000u);
    server.setBody("huge.png", text(huge));
    const std::string url = server.baseURL() + "huge.png";
    // The order matters: the first load fills the disk cache for the second. The second must not
    // be answered from memory, where only the picture read at 360 can be. The results alone take
    // 360 x 360 x 4 bytes, about 0.5 MB, and 2048 x 2048 x 4, about 17 MB.
    const struct {
        double side;
        ImageCacheType from;
        double memoryMb;  // what reading it at that side may take, with room to spare
    } loads[] = {{360, ImageCacheType::none, 32}, {2048, ImageCacheType::disk, 192}};
    // In the child: every load read as it should be, said on standard error.
    const auto readsEach = [&] {
        // Gathered over both loads, so the second is still run and reported when the first goes
        // wrong.
        bool fine = true;
        for (const auto& l : loads) {
            std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
            // The wait belongs inside the measured part: loadImage only starts the work, and the
            // reading happens while the loop runs.
            const double rise = test::peakMemoryRiseMb([&] {
                downloader->loadImage(url, l.side, {}, nullptr,
                                      [outcome](const ImageDownloadResult& result) { outcome->result = result; });
                core::RunLoop::runUntil([&] { return outcome->result.has_value(); }, 120);
            });
            const auto& result = outcome->result;
            // The picture is square, so both sides must equal the side asked for. The pixel's
            // colour rules out a blank picture of the right size.
            const bool read = result && result->image && result->image->size() == core::Size2D{l.side, l.side} &&
                              result->cacheType == l.from &&
                              result->image->pixels()->mat().at<cv::Vec4b>(7, 7) == cv::Vec4b(40, 90, 200, 255);
            // Goes to standard error because that is the child's output which the death test
            // collects and shows on failure.
            std::fprintf(stderr, "at %g: %s, peak memory %.0f MB higher\n", l.side,
                         read ? "read" : result && result->error ? result->error->c_str() : "NOT read", rise);
            fine = fine && read && rise < l.memoryMb;
        }
        // Printed whatever the outcome: it shows that the child got to the end, while the exit
        // code says whether the loads were right.
        std::fprintf(stderr, "both read\n");
        return fine;
    };
    EXPECT_EXIT(std::exit(readsEach() ? 0 : 1), ::testing::ExitedWithCode(0), "both read");
}

TEST_F(ImageDownloaderTest, AFailedLocationIsRetriedOnlyWhenAsked) {
    // Nothing is served under this name yet, so the first load gets a 404.
    const std::string url = server.baseURL() + "late.png";
    EXPECT_FALSE(load(url).image);
    EXPECT_EQ(server.requests("late.png"), 1);

    server.setBody("late.png", pngBytes(8, 8));
    // The server has the picture by now, but the remembered failure answers and the request count
    // stays at 1.
    const auto remembered = load(url);
    EXPECT_FALSE(remembered.image);
    EXPECT_NE(remembered.error->find("failed before"), std::string::npos);
    EXPECT_EQ(remembered.failure, DownloadFailureKind::notOnServer) << "as it failed then";
    EXPECT_EQ(server.requests("late.png"), 1);

    EXPECT_TRUE(load(url, true).image);
    EXPECT_EQ(server.requests("late.png"), 2);
}

// The address is used again after the restart, so the server has to come back on the same port.
// The second load asks for a retry, so the test holds whether or not a lost connection is
// remembered.
TEST_F(ImageDownloaderTest, AServerThatWasDownIsAskedAgainOnceItIsBack) {
    server.setBody("b.png", pngBytes(16, 16));
    const std::string url = server.baseURL() + "b.png";
    server.stop();
    const auto down = load(url, true);
    EXPECT_FALSE(down.image);
    EXPECT_NE(down.error->find("failed"), std::string::npos);
    server.start();
    EXPECT_TRUE(load(url, true).image);
}

TEST_F(ImageDownloaderTest, RequestsForOneLocationShareOneTransfer) {
    server.setBody("shared.png", pngBytes(32, 32));
    // Keeps the first transfer open while the second load is asked for. Otherwise the first could
    // be finished by then and the second answered from a cache, and one request would prove no
    // sharing.
    server.setFault("shared.png", PictureServer::Fault::stall);
    const std::string url = server.baseURL() + "shared.png";
    auto first = start(url);
    auto second = start(url);
    server.releaseStalled();
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return first->result && second->result; }));
    EXPECT_TRUE(first->result->image);
    // The very same picture object, not two equal ones: it was decoded once for both callers.
    EXPECT_EQ(first->result->image, second->result->image);
    EXPECT_EQ(server.requests("shared.png"), 1);
}

// A prefetch waits behind whatever is asked for after it, unless someone comes to wait for it; a
// high-priority load goes ahead of both.
TEST_F(ImageDownloaderTest, LowPriorityLoadsWaitBehindTheOthersAndHighPriorityOnesGoFirst) {
    ImageDownloaderSettings one = settings();
    // With a single worker, the order of completion is the order in which the queue was served.
    one.workers = 1;
    downloader = std::make_unique<ImageDownloader>(one);
    for (const char* name : {"busy.png", "prefetched.png", "promoted.png", "wanted.png", "urgent.png", "hurried.png"})
        server.setBody(name, pngBytes(8, 8));
    server.setFault("busy.png", PictureServer::Fault::stall);
    std::vector<std::string> finished;
    enum Priority { low, normal, high };
    const auto load = [&](const std::string& name, Priority priority) {
        // `name` is copied because the callback runs long after this call has returned; `normal`
        // sets neither flag.
        downloader->loadImage(server.baseURL() + name, wholeSide,
                              {.lowPriority = priority == low, .highPriority = priority == high}, nullptr,
                              [&finished, name](const ImageDownloadResult&) { finished.push_back(name); });
    };
    load("busy.png", normal);  // holds the only worker
    // The worker must be held by busy.png before the rest is queued, or a later high-priority load
    // could overtake it and change the order.
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return server.requests("busy.png") == 1; }));
    load("prefetched.png", low);
    load("promoted.png", low);
    load("wanted.png", normal);
    load("hurried.png", normal);
    load("urgent.png", high);
    // Both this location and the next are already waiting: asking again raises the waiting
    // transfer instead of adding one.
    load("promoted.png", normal);
    load("hurried.png", high);
    server.releaseStalled();
    // Eight completions for six locations, since promoted.png and hurried.png each have two
    // callers.
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return finished.size() == 8; }));
    // After busy.png come the high ones, urgent.png before hurried.png, which was raised later;
    // then the normal ones, wanted.png before promoted.png for the same reason; the prefetch comes
    // last. The two callers of one location complete together.
    EXPECT_EQ(finished, (std::vector<std::string>{"busy.png", "urgent.png", "hurried.png", "hurried.png", "wanted.png",
                                                  "promoted.png", "promoted.png", "prefetched.png"}));
}

TEST_F(ImageDownloaderTest, ACancelledLoadNeverCompletesAndStopsItsTransferWhenAlone) {
    server.setBody("slow.png", pngBytes(32, 32));
    server.setFault("slow.png", PictureServer::Fault::stall);
    const std::string url = server.baseURL() + "slow.png";
    std::shared_ptr<ImageDownloadOperation> kept, dropped;
    auto stays = start(url, false, &kept);
    auto goes = start(url, false, &dropped);
    dropped->cancel();
    EXPECT_TRUE(dropped->isCancelled());
    EXPECT_EQ(downloader->runningTransfers(), 1);  // one caller still waits
    server.releaseStalled();
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return stays->result.has_value(); }));
    // Gives a callback that was wrongly queued the chance to run; without this, the missing result
    // would prove little.
    core::RunLoop::runUntilIdle();
    EXPECT_FALSE(goes->result);

    downloader->clearMemory();
    downloader->clearDisk();
    server.setBody("slow2.png", pngBytes(32, 32));
    server.setFault("slow2.png", PictureServer::Fault::stall);
    auto alone = start(server.baseURL() + "slow2.png", false, &dropped);
    dropped->cancel();
    // The count falls as soon as the only caller cancels, while the server is still stalling.
    EXPECT_EQ(downloader->runningTransfers(), 0);
    // Released before the downloader is destroyed, because its destructor waits for the workers
    // and one may still be in the stalled request.
    server.releaseStalled();
    downloader.reset();  // waits for its workers
    core::RunLoop::runUntilIdle();
    EXPECT_FALSE(alone->result);
}

TEST_F(ImageDownloaderTest, AServerThatStallsPastTheTimeOutIsAFailure) {
    server.setBody("stall.png", pngBytes(8, 8));
    server.setFault("stall.png", PictureServer::Fault::stall);
    // The server holds its answer until the release after the load, so only the time-out can end
    // this load.
    downloader->setDownloadTimeout(0.3);
    const auto result = load(server.baseURL() + "stall.png");
    // Comes before the ASSERT, which may leave the test early with the request still held.
    server.releaseStalled();
    EXPECT_FALSE(result.image);
    ASSERT_TRUE(result.error);
    EXPECT_NE(result.error->find("Timeout"), std::string::npos) << *result.error;
    EXPECT_EQ(result.failure, DownloadFailureKind::noConnection) << "nothing came before the time-out";
}

TEST_F(ImageDownloaderTest, FileLocationsLoadWithoutACopyOnDisk) {
    const fs::path file = root.path() / "local.png";
    const std::string png = pngBytes(20, 10);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the load opens it.
    std::ofstream(file, std::ios::binary).write(png.data(), static_cast<std::streamsize>(png.size()));
    // Encoded because a blank in the path would make it no valid location.
    const std::string url = "file://" + percentEncoded(file.generic_string(), "/");
    const auto result = load(url);
    ASSERT_TRUE(result.image) << result.error.value_or("");
    EXPECT_EQ(result.image->size(), (core::Size2D{20, 10}));
    EXPECT_FALSE(downloader->isInDiskCache(url));
}

TEST_F(ImageDownloaderTest, ADamagedDiskCopyIsFetchedAgain) {
    server.setBody("c.png", pngBytes(12, 12));
    const std::string url = server.baseURL() + "c.png";
    ASSERT_TRUE(load(url).image);
    // A second cache object over the downloader's folder, used to replace the stored copy behind
    // its back.
    const ImageDiskCache disk([folder = root.path() / "images"] { return folder; }, 1 << 20);
    // Written as a proper entry for this URL, so the damage shows only when the bytes are decoded.
    ASSERT_TRUE(disk.write(url, {1, 2, 3}));
    // Otherwise the picture would come from memory and the damaged copy would never be read.
    downloader->clearMemory();
    const auto again = load(url);
    EXPECT_TRUE(again.image);
    EXPECT_EQ(again.cacheType, ImageCacheType::none);
    EXPECT_EQ(server.requests("c.png"), 2);
}

TEST_F(ImageDownloaderTest, ATargetShowsTheLastLoadItWasGiven) {
    server.setBody("first.png", pngBytes(10, 10));
    server.setFault("first.png", PictureServer::Fault::stall);
    server.setBody("second.png", pngBytes(30, 30));
    // Its 2 x 2 size differs from the served pictures, so no check can take one for the other.
    const auto placeholder = img::Image::make(img::Bitmap(2, 2));
    ImageDownloadTarget target(*downloader);
    bool firstDone = false, secondDone = false;
    // The stall keeps this load unfinished until the second has replaced it.
    target.setImage(server.baseURL() + "first.png", wholeSide, placeholder, {}, nullptr, [&](auto&) { firstDone = true; });
    target.setImage(server.baseURL() + "second.png", wholeSide, placeholder, {}, nullptr, [&](auto&) { secondDone = true; });
    EXPECT_EQ(target.image(), placeholder);
    server.releaseStalled();
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return secondDone; }));
    // Lets a late completion of the first load run before it is checked that there was none.
    core::RunLoop::runUntilIdle();
    EXPECT_FALSE(firstDone);
    EXPECT_EQ(target.image()->size(), (core::Size2D{30, 30}));
    EXPECT_EQ(target.url(), server.baseURL() + "second.png");

    bool failed = false;
    target.setImage(server.baseURL() + "nothing.png", wholeSide, placeholder, {}, nullptr, [&](auto& r) { failed = !r.image; });
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return failed; }));
    // A failed load leaves the placeholder, not the 30 x 30 picture shown before.
    EXPECT_EQ(target.image(), placeholder);
}

TEST(ImageDiskCacheTest, KeysAreStableAndFilesBelongToTheirURL) {
    // The keys are fixed values because they name files that outlive a run: with another key
    // function, earlier files would no longer be found.
    EXPECT_EQ(ImageDiskCache::key(""), "cbf29ce484222325");
    EXPECT_EQ(ImageDiskCache::key("a"), "af63dc4c8601ec8c");
    EXPECT_NE(ImageDiskCache::key("http://x/1.png"), ImageDiskCache::key("http://x/2.png"));

    test::TempRoot root;
    const ImageDiskCache disk([folder = root.path() / "d"] { return folder; }, 1 << 20);
    ASSERT_TRUE(disk.write("http://x/1.png", {7, 8, 9}));
    EXPECT_EQ(disk.read("http://x/1.png"), (std::vector<std::uint8_t>{7, 8, 9}));
    EXPECT_FALSE(disk.read("http://x/2.png"));
    // A file under the key of one URL never answers for another URL.
    fs::copy_file(disk.fileFor("http://x/1.png"), disk.fileFor("http://x/2.png"));
    // The copy stands in for two URLs that share a key, so the file name alone cannot decide whose
    // picture it is.
    EXPECT_FALSE(disk.read("http://x/2.png"));
}

// A stored file that is not a regular one is refused at once, and one holding a larger picture
// than the cache takes is not read.
TEST(ImageDiskCacheTest, OnlyRegularFilesWithinTheLargestPictureAreRead) {
    test::TempRoot root;
    // The largest picture is 4 bytes here. Exactly 4 are read back; 5 are still written, as the
    // limit is applied on reading.
    const ImageDiskCache disk([folder = root.path() / "d"] { return folder; }, 4);
    ASSERT_TRUE(disk.write("http://x/4.png", {1, 2, 3, 4}));
    EXPECT_EQ(disk.read("http://x/4.png"), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    ASSERT_TRUE(disk.write("http://x/5.png", {1, 2, 3, 4, 5}));
    EXPECT_FALSE(disk.read("http://x/5.png"));
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
    // plain open would hang the test.
    ASSERT_EQ(::mkfifo(disk.fileFor("http://x/fifo.png").c_str(), 0600), 0);
    EXPECT_FALSE(disk.read("http://x/fifo.png"));
    // An endless source behind a link: what counts is the kind of file the link leads to.
    fs::create_symlink("/dev/zero", disk.fileFor("http://x/zeros.png"));
    EXPECT_FALSE(disk.read("http://x/zeros.png"));
}

TEST(ImageMemoryCacheTest, DropsTheLeastRecentlyUsedPictureFirst) {
    const auto picture = [] { return img::Image::make(img::Bitmap(16, 16)); };  // 1024 bytes
    // Room for two pictures (2048 bytes) but not three (3072), so the third store must drop one.
    ImageMemoryCache cache(3000);
    cache.store("a", picture());
    cache.store("b", picture());
    // Looking a picture up counts as a use and changes which one goes next.
    EXPECT_TRUE(cache.find("a"));  // "b" is now the least recently used
    cache.store("c", picture());
    EXPECT_TRUE(cache.find("a"));
    EXPECT_FALSE(cache.find("b"));
    EXPECT_TRUE(cache.find("c"));
    EXPECT_EQ(cache.totalBytes(), 2048u);
    // 64 x 64 x 4 = 16384 bytes exceed the whole cache, so the picture is not kept, and the two
    // already there are not pushed out for it.
    cache.store("huge", img::Image::make(img::Bitmap(64, 64)));
    EXPECT_FALSE(cache.find("huge"));
    EXPECT_EQ(cache.totalBytes(), 2048u);
}

}  // namespace
}  // namespace pellix::net
