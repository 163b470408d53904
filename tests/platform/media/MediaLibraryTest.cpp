/*
 * Exercises the media layer against real files and a hand-driven clock. Tests that build their own
 * files construct a TempRoot first and only then ask core::Paths for the pictures folder. The
 * playback test chains asset, item, player and layer, and time passes there only when the manual
 * clock is advanced. The URL test registers its handler on the shared opener and takes it out
 * again at the end, because the handler refers to the test's own locals.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/core/Bundle.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Paths.hpp"
#include "platform/media/ImageManager.hpp"
#include "platform/media/Player.hpp"
#include "platform/media/PlayerLayer.hpp"
#include "platform/media/URLOpener.hpp"
#include "tests/platform/media/ReadRefused.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::media {
namespace {
namespace fs = std::filesystem;

// Parent folders are made first because an ofstream does not create them.
void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(PhotoLibraryAssets, ListsPicturesAndMoviesWithIdentifiersThatStayInside) {
    test::TempRoot root;
    const fs::path library = core::Paths::pictures();
    write(library / "a.jpg", "x");
    write(library / "Album" / "b.PNG", "x");
    write(library / "clip.mp4", "x");
    // From here on nothing may be listed: a text file, a dot file and a picture inside a dot
    // folder.
    write(library / "notes.txt", "x");
    write(library / ".hidden.jpg", "x");
    write(library / ".trash" / "c.jpg", "x");
    // A directory with a picture's extension, so the extension alone must not make something an
    // asset.
    fs::create_directories(library / "folder.jpg");
    struct Case {
        MediaFilter filter;
        std::set<std::string> identifiers;
    } cases[] = {{MediaFilter::any, {"a.jpg", "Album/b.PNG", "clip.mp4"}},
                 {MediaFilter::images, {"a.jpg", "Album/b.PNG"}},
                 {MediaFilter::videos, {"clip.mp4"}}};
    for (const auto& c : cases) {
        auto assets = PhotoLibrary::fetchAssets(c.filter);
        ASSERT_TRUE(assets) << assets.error();
        // Collected into a set, so the order of the listing is left open.
        std::set<std::string> found;
        for (const auto& a : assets.value()) found.insert(a.localIdentifier);
        EXPECT_EQ(found, c.identifiers);
    }
    ASSERT_TRUE(PhotoLibrary::fetchAsset("Album/b.PNG"));
    EXPECT_EQ(PhotoLibrary::fetchAsset("Album/b.PNG")->mediaType, MediaType::image);
    // "Album/../../x.jpg" enters Album, steps back to the library and then climbs one above it.
    // The last four stay inside but are hidden, not media, absent or a directory.
    for (const char* outside : {"", "../a.jpg", "/etc/passwd", "Album/../../x.jpg", ".hidden.jpg", "notes.txt", "missing.jpg", "folder.jpg"})
        EXPECT_FALSE(PhotoLibrary::fetchAsset(outside)) << outside;
}

TEST(PhotoLibraryAssets, AMissingLibraryIsEmptyAndAnUnreadableOneSaysSo) {
    test::TempRoot root;
    fs::remove_all(core::Paths::pictures());
    auto none = PhotoLibrary::fetchAssets(MediaFilter::any);
    ASSERT_TRUE(none) << none.error();
    EXPECT_TRUE(none->empty());

    const fs::path library = core::Paths::pictures();
    write(library / "a.jpg", "x");
    // The folder exists but cannot be opened, which has to be an error and not the empty list a
    // missing folder gives.
    fs::permissions(library, fs::perms::none);
    auto refused = test::withoutPowerToReadAnyFolder([] { return PhotoLibrary::fetchAssets(MediaFilter::any); });
    // Restored before the assertions, since a failing ASSERT returns at once and would leave the
    // folder locked.
    fs::permissions(library, fs::perms::owner_all);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("cannot read the photo library"), std::string::npos);
}

TEST(VideoFiles, BadFilesAreRefusedWithAReason) {
    test::TempRoot root;
    const auto clip = core::Bundle::path("splash_video_loop.mp4");
    ASSERT_TRUE(clip);
    const fs::path cut = root.path() / "cut.mp4";
    fs::copy_file(*clip, cut);
    // Only the first 1500 bytes stay, so the copy begins like a movie and then breaks off.
    fs::resize_file(cut, 1500);
    write(root.path() / "empty.mp4", "");
    write(root.path() / "text.mp4", "just words");
    struct Case {
        fs::path file;
        const char* says;
    } cases[] = {{root.path() / "missing.mp4", ""}, {root.path(), ""}, {root.path() / "empty.mp4", "empty"},
                 {cut, ""}, {root.path() / "text.mp4", ""}, {"/dev/zero", ""}};
    // /dev/zero never reaches an end of file, so open has to refuse it without reading it through.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        auto opened = VideoAsset::open(c.file);
        ASSERT_FALSE(opened);
        EXPECT_NE(opened.error().find(c.says), std::string::npos) << opened.error();
    }
    // The untouched clip opens, so the cut copy failed because it was cut.
    auto whole = VideoAsset::open(*clip);
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_NEAR(whole.value()->duration(), 3.0, 0.05);
    EXPECT_EQ(whole.value()->naturalSize(), (core::Size2D{360, 780}));
}

TEST(VideoFiles, FramesFollowThePlayerClockAndLoopInTheirRange) {
    // Declared first, so it is destroyed after the item, player and layer.
    core::ScopedManualClock clock;
    auto asset = VideoAsset::open(*core::Bundle::path("splash_video_loop.mp4"));
    ASSERT_TRUE(asset);
    auto item = std::make_shared<PlayerItem>(asset.value());
    auto player = std::make_shared<Player>(item);
    auto layer = std::make_shared<PlayerLayer>();
    layer->setPlayer(player);
    EXPECT_EQ(player->rate(), 0);
    player->play();
    clock.clock().advance(2.0);
    EXPECT_NEAR(item->currentTime(), 2.0, 1e-9);
    // Four seconds have now passed on a clip of about three, so time is held at the end and the
    // rate falls to 0.
    clock.clock().advance(2.0);
    EXPECT_NEAR(player->currentTime(), 3.0, 1e-9) << "without a loop the item stops at its end";
    EXPECT_EQ(player->rate(), 0);

    PlayerLooper looper(player, item, {0, 2.5});
    player->seekToTime(0);
    player->play();
    // The loop range is 2.5 long, so 3.0 seconds of play wrap to 3.0 - 2.5 = 0.5, and 0.5 × 24
    // gives frame 12.
    clock.clock().advance(3.0);
    EXPECT_NEAR(player->currentTime(), 0.5, 1e-9);
    EXPECT_EQ(item->frames().indexAt(0.5), 12);  // 24 frames a second
    const auto frame = item->frames().frameAt(0.5);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width(), 360);
    EXPECT_EQ(frame->mat().at<cv::Vec4b>(10, 10)[3], 255) << "opaque BGRA";
    // A clone owns its pixels, so fetching other frames cannot affect the comparison.
    const cv::Mat twelve = frame->mat().clone();
    EXPECT_NE(cv::norm(twelve, item->frames().frameAt(0.0)->mat(), cv::NORM_L1), 0) << "frames differ";
    EXPECT_EQ(cv::norm(twelve, item->frames().frameAt(0.5)->mat(), cv::NORM_L1), 0) << "and come back the same";
    looper.disableLooping();
    EXPECT_FALSE(player->loopRange());
}

TEST(PlacedRects, GravitiesPlaceThePicture) {
    const core::Rect2D bounds{{0, 0}, {100, 100}};
    // Fitting takes the smaller ratio, 100/200 = 0.5, giving 100 × 50 with (100 - 50) / 2 = 25
    // above. Filling takes the larger, 1, giving 200 × 100 starting at (100 - 200) / 2 = -50.
    EXPECT_EQ(placedRect({200, 100}, bounds, ui::ContentsGravity::resizeAspect), (core::Rect2D{{0, 25}, {100, 50}}));
    EXPECT_EQ(placedRect({200, 100}, bounds, ui::ContentsGravity::resizeAspectFill), (core::Rect2D{{-50, 0}, {200, 100}}));
    EXPECT_EQ(placedRect({200, 100}, bounds, ui::ContentsGravity::resize), bounds);
}

TEST(URLOpening, SchemesGoToTheirHandlersOnTheMainQueue) {
    std::vector<std::string> opened;
    URLOpener::shared().setHandler("app-settings", [&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(URLOpener::shared().canOpenURL(openSettingsURLString));
    EXPECT_FALSE(URLOpener::shared().canOpenURL("nothing-here:x"));
    EXPECT_FALSE(URLOpener::shared().canOpenURL("no scheme"));
    bool taken = false;
    URLOpener::shared().open(openSettingsURLString, [&](bool t) { taken = t; });
    // open() only queues the work; the handler runs once the run loop turns.
    EXPECT_TRUE(opened.empty()) << "from a main-queue turn";
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(opened, (std::vector<std::string>{"app-settings:"}));
    EXPECT_TRUE(taken);
    // taken is still true from the first URL, so the false below proves that this callback ran
    // too.
    URLOpener::shared().open("nothing-here:x", [&](bool t) { taken = t; });
    core::RunLoop::runUntilIdle();
    EXPECT_FALSE(taken);
    URLOpener::shared().setHandler("app-settings", nullptr);
}

}  // namespace
}  // namespace pellix::media
