// The picker's folder typed as a user would, through the headless host and in a desktop window:
// a tap on the path, the old path taken off with Backspace, a new one typed, Enter or "Open".
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Paths.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/host/HostWindow.hpp"
#include "platform/host/SdlHost.hpp"
#include "platform/media/PickerScreens.hpp"
#include "platform/ui/ImageView.hpp"
#include "tests/platform/host/SdlInput.hpp"
#include "tests/platform/host/VirtualDisplay.hpp"
#include "tests/platform/media/ReadRefused.hpp"
#include "tests/support/TestSupport.hpp"

// The X and SDL libraries keep some allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its exact C name and reads one pattern per line;
    // leaks whose stack passes through a matching library are not reported.
    return "leak:libX11\nleak:libxcb\nleak:libdbus\nleak:libSDL2\n";
}

namespace pellix::media {
namespace {

namespace fs = std::filesystem;

// Channels are in BGRA order, so the pixel checks below read red at index 2 and green at index 1.
const cv::Scalar red{0, 0, 255, 255}, green{0, 200, 0, 255};

// Returns void because ASSERT_TRUE leaves a function with a bare return.
void writePicture(const fs::path& path, const cv::Scalar& colour) {
    fs::create_directories(path.parent_path());
    img::Bitmap pixels(64, 64);
    pixels.mat().setTo(colour);
    ASSERT_TRUE(img::Image::make(std::move(pixels))->writePNG(path));
}

std::set<std::string> identifiersListed(const PickerScreen& picker) {
    std::set<std::string> identifiers;
    for (const auto& asset : picker.assets()) identifiers.insert(asset.localIdentifier);
    return identifiers;
}

// Converted to a null target, the point serves as the window position that taps and clicks are
// sent to.
core::Point2D centreOf(const ui::View& view) {
    return view.convertPointTo({view.bounds().midX(), view.bounds().midY()}, nullptr);
}

// Gives each test its own HOME, a library and a second folder inside a temporary root, and a
// headless host to show the picker in. Tests call show() first, then typeFolder(), and read the
// result from the picker and from PhotoLibrary::browsedFolder().
class PickerFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // Stays empty when HOME was not set, and TearDown then unsets it instead of restoring a
        // value.
        if (const char* home = std::getenv("HOME")) savedHome = home;
        home = root.path() / "home";
        ::setenv("HOME", home.c_str(), 1);
        // Asked for only after HOME has been changed, so a path derived from it falls inside the
        // temporary root.
        library = core::Paths::pictures();
        other = root.path() / "Other";
        // Both folders hold an a.png with the same identifier but another colour, so a thumbnail
        // carried over from the old folder can be told by its pixels.
        writePicture(library / "a.png", red);
        writePicture(other / "a.png", green);
        writePicture(other / "b.png", green);
        writePicture(home / "Photos" / "c.png", green);
        // The browsed folder is static state that outlasts a test, so it is cleared both before
        // and after.
        PhotoLibrary::setBrowsedFolder(std::nullopt);
    }
    void TearDown() override {
        // The editing field is reached through a static too, so editing ends here, while the
        // picker and host members still exist.
        if (auto* field = ui::TextField::editingField()) field->endEditing();
        PhotoLibrary::setBrowsedFolder(std::nullopt);
        if (savedHome) ::setenv("HOME", savedHome->c_str(), 1);
        else ::unsetenv("HOME");
    }
    void show(std::shared_ptr<PickerScreen> shown) {
        picker = std::move(shown);
        host.window().setRootViewController(picker);
        // The frame is rendered before the folder row is looked for, so the picker's view has been
        // shown by then.
        host.renderFrame();
        ASSERT_TRUE(picker->folderRow());
    }
    // As a user edits the path: tap it, take the old path off, type the new one, then Enter (or "Open").
    void typeFolder(const std::string& typed, bool withOpenButton = false) {
        FolderRow& row = *picker->folderRow();
        host.tap(centreOf(row.field()));
        ASSERT_TRUE(row.field().isEditing());
        // The length is read once, before the first press, as the field shrinks with each one.
        for (std::size_t i = row.field().text().size(); i > 0; --i) host.press(ui::EditingKey::backspace);
        host.type(typed);
        if (withOpenButton) host.tap(centreOf(row.openButton()));
        else host.press(ui::EditingKey::enter);
        // Draws the outcome, so the caller sees the screen as it stands after the folder was
        // opened or refused.
        host.renderFrame();
    }
    std::set<std::string> listed() const { return identifiersListed(*picker); }
    // The first cell's thumbnail once it has been read.
    img::ImagePtr firstThumbnail() {
        img::ImagePtr shown;
        // Each turn renders again, because the cell may not exist until the grid is laid out and
        // its image arrives later still.
        core::RunLoop::runUntil([&] {
            host.renderFrame();
            auto cell = picker->grid()->cellForItem({0, 0});
            if (!cell || cell->contentView().subviews().empty()) return false;
            auto* thumbnail = dynamic_cast<ui::ImageView*>(cell->contentView().subviews().front().get());
            shown = thumbnail ? thumbnail->image() : nullptr;
            return shown != nullptr;
        });
        // Null when the wait ran out, which callers assert on.
        return shown;
    }

    // Members are destroyed in reverse order: the picker goes first, then the host, then the
    // clock, and the folders on disk last.
    test::TempRoot root;
    core::ScopedManualClock clock;
    host::HeadlessHost host{ui::DeviceProfile::phone()};
    std::optional<std::string> savedHome;
    fs::path home, library, other;
    std::shared_ptr<PickerScreen> picker;
};

TEST_F(PickerFolder, ATypedFolderIsListedInsteadAndBecomesTheBrowsedOne) {
    show(std::make_shared<ImagePickerController>());
    EXPECT_EQ(picker->folderRow()->field().text(), library.string());
    EXPECT_EQ(listed(), std::set<std::string>{"a.png"});
    // Each case types on from the folder the one before opened.
    struct Case {
        std::string typed;
        fs::path folder;
        // Identifiers are relative to the folder listed, so the same c.png is "c.png" from Photos
        // and "Photos/c.png" from home.
        std::set<std::string> identifiers;
    } cases[] = {
        {other.string(), other, {"a.png", "b.png"}},
        {library.string() + "/", library, {"a.png"}},
        {"~/Photos", home / "Photos", {"c.png"}},
        {"~", home, {"Photos/c.png"}},
        {"Photos", home / "Photos", {"c.png"}},  // from the folder listed
        {"../../Other/.", other, {"a.png", "b.png"}},
    };
    // The order of the cases matters. "Photos" works because "~" has just opened home, and
    // "../../Other/." then climbs from home/Photos past home to the root and down into Other. The
    // field shows the resolved path, without the trailing slash or dot.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        typeFolder(c.typed);
        EXPECT_EQ(picker->folderRow()->problem(), "");
        EXPECT_EQ(listed(), c.identifiers);
        EXPECT_EQ(picker->folderRow()->field().text(), c.folder.string());
        EXPECT_EQ(PhotoLibrary::browsedFolder(), c.folder);
        EXPECT_EQ(picker->message(), "");
    }
}

TEST_F(PickerFolder, APathThatIsNoReadableFolderSaysWhyAndKeepsTheListing) {
    writePicture(root.path() / "file.png", red);
    // Each link points at the other, so following either never arrives at a folder. A link may be
    // made before its target exists.
    fs::create_directory_symlink(root.path() / "loop-b", root.path() / "loop-a");
    fs::create_directory_symlink(root.path() / "loop-a", root.path() / "loop-b");
    show(std::make_shared<ImagePickerController>());
    // Moves away from the library first, so that keeping the listing can be told from falling back
    // to the library.
    typeFolder(other.string());
    ASSERT_EQ(listed(), (std::set<std::string>{"a.png", "b.png"}));
    struct Case {
        std::string typed;
        std::string problem;
    } cases[] = {
        {"", "Type the path of a folder."},
        {(root.path() / "missing").string(), "There is no folder at " + (root.path() / "missing").string()},
        {"~/missing", "There is no folder at " + (home / "missing").string()},
        {(root.path() / "file.png").string(), (root.path() / "file.png").string() + " is not a folder"},
        {(root.path() / "file.png" / "inside").string(), "There is no folder at " + (root.path() / "file.png" / "inside").string()},
        {(root.path() / "loop-a").string(), (root.path() / "loop-a").string() + " cannot be read: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        typeFolder(c.typed);
        // Only the beginning is compared, because the message for the link loop goes on with a
        // reason after the colon.
        EXPECT_EQ(picker->folderRow()->problem().substr(0, c.problem.size()), c.problem);
        EXPECT_EQ(listed(), (std::set<std::string>{"a.png", "b.png"})) << "the listing changed";
        EXPECT_EQ(PhotoLibrary::browsedFolder(), other);
        // The next case starts by deleting this leftover text, as typeFolder goes by the field's
        // current length.
        EXPECT_EQ(picker->folderRow()->field().text(), c.typed) << "the typed path is left to correct";
    }
    ASSERT_TRUE(host.writePNG(test::outputPath("picker-folder-problem.png")));
    // A good path clears the problem.
    typeFolder(library.string());
    EXPECT_EQ(picker->folderRow()->problem(), "");
    EXPECT_EQ(listed(), std::set<std::string>{"a.png"});
}

TEST_F(PickerFolder, AFolderThatRefusesReadingSaysSoAndKeepsTheListing) {
    const fs::path locked = root.path() / "Locked";
    writePicture(locked / "d.png", green);
    show(std::make_shared<ImagePickerController>());
    fs::permissions(locked, fs::perms::none);
    // The lambda returns true only to give the helper a result, since typeFolder has none.
    test::withoutPowerToReadAnyFolder([&] {
        typeFolder(locked.string());
        return true;
    });
    // Permissions come back before anything is checked, so the root can be removed whatever the
    // outcome.
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(picker->folderRow()->problem(), locked.string() + " cannot be read");
    EXPECT_EQ(listed(), std::set<std::string>{"a.png"});
    // The browsed folder was cleared in SetUp, and with nothing else opened it reads as the
    // library.
    EXPECT_EQ(PhotoLibrary::browsedFolder(), library);
}

TEST_F(PickerFolder, OpenShowsTheNewFoldersOwnThumbnails) {
    show(std::make_shared<ImagePickerController>());
    auto before = firstThumbnail();
    ASSERT_TRUE(before) << "the library's thumbnail never came";
    // Green has 0 in this channel, so a value above 200 can only be the red picture.
    EXPECT_GT(before->pixels()->mat().at<cv::Vec4b>(8, 8)[2], 200) << "the library's a.png is red";

    typeFolder(other.string(), true);
    EXPECT_FALSE(picker->folderRow()->field().isEditing());
    ASSERT_EQ(listed(), (std::set<std::string>{"a.png", "b.png"}));
    // The first cell again holds an asset called a.png, so only the colour shows whether its
    // thumbnail was read anew.
    auto after = firstThumbnail();
    ASSERT_TRUE(after);
    const cv::Vec4b pixel = after->pixels()->mat().at<cv::Vec4b>(8, 8);
    EXPECT_GT(pixel[1], 150) << "the other folder's a.png is green, not the library's red one";
    EXPECT_LT(pixel[2], 50);
    ASSERT_TRUE(host.writePNG(test::outputPath("picker-folder-opened.png")));
}

// Five photos in four columns: the fifth, alone on its row, is drawn in the first column, as
// rows fill from the left.
TEST_F(PickerFolder, ALonePhotoOnTheLastRowStandsInTheFirstColumn) {
    const fs::path five = root.path() / "Five";
    for (const char* name : {"1.png", "2.png", "3.png", "4.png", "5.png"}) writePicture(five / name, green);
    show(std::make_shared<ImagePickerController>());
    typeFolder(five.string());
    ASSERT_EQ(picker->assets().size(), 5u);
    const auto thumbnailShown = [&](int item) {
        auto cell = picker->grid()->cellForItem({0, item});
        if (!cell || cell->contentView().subviews().empty()) return false;
        auto* thumbnail = dynamic_cast<ui::ImageView*>(cell->contentView().subviews().front().get());
        return thumbnail && thumbnail->image() != nullptr;
    };
    // Waits just for items 0 and 4, the two that are measured below.
    ASSERT_TRUE(core::RunLoop::runUntil([&] {
        host.renderFrame();
        return thumbnailShown(0) && thumbnailShown(4);
    }));
    // At scale 1 a point is a pixel, so window coordinates can index the frame directly.
    const img::Bitmap frame = host.renderFrame(1);
    ASSERT_TRUE(img::Image::make(img::Bitmap(frame))->writePNG(test::outputPath("picker-five-photos.png")));
    const auto inWindow = [&](int item) {
        const auto cell = picker->grid()->cellForItem({0, item});
        return cell->convertRectTo(cell->bounds(), nullptr);
    };
    const core::Rect2D first = inWindow(0), fifth = inWindow(4);
    EXPECT_NEAR(fifth.minX(), first.minX(), 0.5) << "the fifth photo is not in the first column";
    EXPECT_GT(fifth.minY(), first.maxY());
    const auto isGreen = [&](double x, double y) {
        // OpenCV takes the row first, hence y before x.
        const cv::Vec4b p = frame.mat().at<cv::Vec4b>(static_cast<int>(y), static_cast<int>(x));
        return p[1] > 150 && p[2] < 50;
    };
    // Looks at the drawn pixels as well as the layout, at the first column's middle and the last
    // row's height.
    EXPECT_TRUE(isGreen(first.midX(), fifth.midY())) << "nothing drawn in the first column of the last row";
    EXPECT_FALSE(isGreen(picker->view().bounds().midX(), fifth.midY())) << "the fifth photo is drawn in the middle";
}

TEST_F(PickerFolder, ChoicesOfTheMultiplePickerDoNotCarryOverToAnotherFolder) {
    auto multiple = std::make_shared<PhotoPickerViewController>(PhotoPickerConfiguration{MediaFilter::images, 0});
    show(multiple);
    // The selection holds positions in the listing, and position 0 would mean a different photo
    // once another folder is listed.
    multiple->toggleAsset(0);
    ASSERT_EQ(multiple->selection().size(), 1u);
    typeFolder(other.string());
    ASSERT_EQ(listed(), (std::set<std::string>{"a.png", "b.png"}));
    EXPECT_TRUE(multiple->selection().empty());
    // A folder that does not open keeps the choices with the listing.
    multiple->toggleAsset(1);
    // The refused folder leaves the listing as it was, so position 1 still means b.png.
    typeFolder((root.path() / "missing").string());
    EXPECT_EQ(multiple->selection(), std::vector<std::size_t>{1});
}

// The same in a desktop window (under Xvfb when there is no display), with the keys as the desktop
// sends them; each screen is written as a PNG.
TEST(PickerFolderWindow, AFolderTypedInTheWindowIsListedAndABadOneSaysWhy) {
    // Comes before any SDL call, since the window needs a display to open on; without one the test
    // is skipped, not failed.
    host::test::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    test::TempRoot root;
    core::ScopedManualClock clock;
    const fs::path other = root.path() / "Other";
    writePicture(core::Paths::pictures() / "a.png", red);
    writePicture(other / "a.png", green);
    writePicture(other / "b.png", green);
    PhotoLibrary::setBrowsedFolder(std::nullopt);
    // Hints have to be set before the window and its renderer are created, and software drawing
    // needs no graphics hardware.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    auto sdl = std::make_unique<host::SdlHost>(ui::DeviceProfile::phone());
    auto opened = sdl->open("Pellix picker test");
    if (!opened) GTEST_SKIP() << "skipped: " << opened.error();
    // Turned on before the first turn of the loop, as typeFolder reads the captured frame.
    sdl->setCapturesFrames(true);
    auto picker = std::make_shared<ImagePickerController>();
    sdl->window().setRootViewController(picker);
    // Runs the window until it needs no further frame, at most 600 turns or ten seconds of clock
    // time. The check waits for the second turn, so pushed input has had a chance to ask for a
    // frame.
    const auto settle = [&] {
        for (int i = 0; i < 600; ++i) {
            clock.clock().advance(1.0 / 60);
            sdl->runOnce(0);
            if (i > 0 && !host::frameNeeded()) return;
        }
    };
    const auto typeFolder = [&](const std::string& typed, const std::string& shot) {
        ui::TextField& field = picker->folderRow()->field();
        host::test::pushClick(*sdl, centreOf(field));
        // Counts down from the length the field had before the first key was pushed.
        for (std::size_t i = field.text().size(); i > 0; --i) host::test::pushKey(*sdl, SDLK_BACKSPACE, i > 1);
        host::test::pushText(*sdl, typed);
        host::test::pushKey(*sdl, SDLK_RETURN);
        settle();
        // The clone gives the image pixels of its own, apart from the host's captured frame.
        ASSERT_TRUE(img::Image::make(img::Bitmap(sdl->capturedFrame().mat().clone()))->writePNG(test::outputPath(shot)));
    };
    settle();
    ASSERT_TRUE(picker->folderRow());

    typeFolder(other.string(), "picker-window-1-opened.png");
    EXPECT_EQ(picker->folderRow()->problem(), "");
    EXPECT_EQ(identifiersListed(*picker), (std::set<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(picker->folderRow()->field().text(), other.string());

    // b.png exists, so the message must say it is not a folder, and the listing of the folder
    // around it stays.
    typeFolder(other.string() + "/b.png", "picker-window-2-not-a-folder.png");
    EXPECT_EQ(picker->folderRow()->problem(), other.string() + "/b.png is not a folder");
    EXPECT_EQ(identifiersListed(*picker), (std::set<std::string>{"a.png", "b.png"}));

    // Closes the window while the picker, clock and display are still there. This test has no
    // fixture, so it clears the browsed folder itself.
    sdl.reset();
    PhotoLibrary::setBrowsedFolder(std::nullopt);
}

}  // namespace
}  // namespace pellix::media
