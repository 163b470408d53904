/*
 * Drives the media picker presenter from presentation to delivery and checks what its delegate
 * receives. The fixture presents a picker on a test screen, the test picks, adds or cancels, and
 * the run loop is then pumped until a list arrives at the recorder. Pictures and movies are
 * written into the library folder before the picker is presented, because items are looked up in
 * the list the picker offers. Between picks the recorder's lists have to be cleared, since a list
 * left over from an earlier pick would end the next wait at once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/MediaPickerPresenter.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/Console.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/ImageView.hpp"
#include "tests/foundation/MediaTestSupport.hpp"
#include "tests/support/Portrait.hpp"

using namespace pellix;
namespace fs = std::filesystem;

namespace {

// Records what the presenter hands over, and whether the screen took touches at that moment.
struct Recorder : MediaPickerDelegate {
    explicit Recorder(ui::View& screen) : screen(screen) {}
    void startProcessingMedia() override { events.push_back("processing"); }
    void didFinishPickingWithMedia(std::vector<std::shared_ptr<PickerMedia>> media) override {
        events.push_back("finished");
        lists.push_back(std::move(media));
        // Read inside the callback, because the state at the moment of delivery is what counts; a
        // check made after the run loop has moved on could pass for the wrong reason.
        touchesWhenDelivered = screen.isUserInteractionEnabled();
    }
    // A plain reference, so the screen's view must outlive the recorder; the fixture ensures this
    // by declaring the scene first.
    ui::View& screen;
    std::vector<std::string> events;
    // One entry per delivery. An empty outer vector means the pick has not ended, while an empty
    // inner one means it ended with nothing picked.
    std::vector<std::vector<std::shared_ptr<PickerMedia>>> lists;
    bool touchesWhenDelivered = false;
};

// An item provider that answers only when the test says, so finishing order is the test's.
class GatedProvider : public media::ItemProvider {
public:
    // The base is initialised before the member, so it still sees the asset whole; the move into
    // asset_ comes after it.
    explicit GatedProvider(media::MediaAsset asset) : media::ItemProvider(asset), asset_(std::move(asset)) {}
    // Stores the request instead of loading, which leaves the pick hanging until answer() is
    // called. The overridden method is const, hence the mutable queue.
    void loadFileRepresentationForTypeIdentifier(const std::string& type, FileHandler handler) const override {
        pending.push_back({type, std::move(handler)});
    }
    // Replies to the stored requests in the order they came. A photo asked for both as a picture
    // and as a movie thus gives its file to the first request and an error to the second, as an
    // item with one representation would.
    void answer() const {
        for (auto& [type, handler] : pending) {
            if (type == media::typeIdentifier(asset_.mediaType)) handler(asset_.file);
            else handler(core::Error{"no such representation"});
        }
        // Emptied so that a second call does not run the same handlers again.
        pending.clear();
    }
    mutable std::vector<std::pair<std::string, FileHandler>> pending;

private:
    media::MediaAsset asset_;
};

// Shared setting for the picker tests: a fresh presenter, a screen to present on and a recorder as
// the delegate. The helpers find the current picker through the presenter, so they are of use only
// after something has been presented.
class MediaPicker : public ::testing::Test {
protected:
    void SetUp() override {
        presenter = MediaPickerPresenter::create();
        recorder = std::make_shared<Recorder>(scene.screen->view());
        presenter->delegate = recorder;
    }
    // Waits (on the clock and for the background decoders) until the pick has ended.
    void waitForList() {
        // Each round lets half a second pass on the run loop and then looks for a delivery. A
        // failed assertion returns from this helper but not from the test that called it, so tests
        // check the number of lists, or read with at(0), before relying on an entry.
        ASSERT_TRUE(core::RunLoop::runUntil([&] {
            core::RunLoop::runFor(0.5);
            return !recorder->lists.empty();
        }));
        scene.settle();
    }
    // Null when the presenter holds the other kind of picker or none, so the cast also serves as
    // the check of which kind was chosen.
    std::shared_ptr<media::ImagePickerController> classic() {
        return std::dynamic_pointer_cast<media::ImagePickerController>(presenter->picker());
    }
    std::shared_ptr<media::PhotoPickerViewController> multiple() {
        return std::dynamic_pointer_cast<media::PhotoPickerViewController>(presenter->picker());
    }
    // One pick of the named library item, waited for to its end.
    void pickWithTheClassicPicker(const std::string& name) {
        // Without this the list of the previous pick would satisfy waitForList() immediately, and
        // the caller would examine the wrong picture.
        recorder->lists.clear();
        presenter->presentPickerOn(scene.screen);
        scene.settle();
        ASSERT_TRUE(classic());
        classic()->pickAsset(indexOf(name));
        waitForList();
    }
    // Gives the position of an item in the list of the picker now on screen, which is what
    // pickAsset() and toggleAsset() take. A missing name marks the test as failed and yields 0, so
    // the test runs on with the first item; a fatal assertion cannot be used in a function that
    // returns a value.
    std::size_t indexOf(const std::string& identifier) {
        const auto& assets = presenter->picker()->assets();
        for (std::size_t i = 0; i < assets.size(); ++i)
            if (assets[i].localIdentifier == identifier) return i;
        ADD_FAILURE() << identifier << " is not listed";
        return 0;
    }

    // The order of these members matters. They are destroyed from last to first, and the scene's
    // destructor still runs the run loop for a second, so the temporary root and the clock have to
    // be declared before it.
    test::TempRoot root;
    core::ScopedManualClock clock;
    test::Scene scene;
    std::shared_ptr<MediaPickerPresenter> presenter;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(MediaPicker, ASelectionLimitOfOneUsesTheClassicPickerWhateverTheFilter) {
    struct Case {
        int limit;
        PickerMediaType filter;
        bool classicPicker;
    } cases[] = {{1, PickerMediaType::image, true}, {1, PickerMediaType::both, true}, {1, PickerMediaType::video, true},
                 {0, PickerMediaType::image, false}, {3, PickerMediaType::both, false}};
    // One presenter serves all the cases, so this also shows that the kind of picker is decided
    // anew at each presentation and not kept from the one before.
    for (const auto& c : cases) {
        presenter->selectionLimit = c.limit;
        presenter->mediaFilter = c.filter;
        presenter->presentPickerOn(scene.screen);
        scene.settle();
        ASSERT_TRUE(presenter->picker()) << c.limit;
        EXPECT_EQ(classic() != nullptr, c.classicPicker) << c.limit;
        // A limit of 0 must reach the picker's configuration unchanged, just as 3 does.
        if (auto photo = multiple()) { EXPECT_EQ(photo->configuration().selectionLimit, c.limit); }
        EXPECT_EQ(presenter->presentingViewCtrl.lock(), scene.screen);
        // Takes the picker off again so that the next case starts from a bare screen.
        presenter->picker()->dismiss(false);
        scene.settle();
    }
}

// A picture whose longest side exceeds 2048 is scaled until that side is 2048, and the fraction of
// the other side is dropped: 100 × 5000 gives 100 · 2048 / 5000 = 40.96, so 40. Smaller pictures
// are not enlarged. Width and height here are those of the upright picture; with orientation 6 the
// file stores them swapped, so 300 × 200 lies on disk as 200 × 300.
TEST_F(MediaPicker, PickedPhotosAreFittedUprightByTheLongestSideRule) {
    struct Case {
        int width, height, exif;
        double fittedWidth, fittedHeight;
    } cases[] = {
        {4032, 3024, 1, 2048, 1536}, {3024, 4032, 1, 1536, 2048}, {3000, 3000, 1, 2048, 2048},
        {100, 5000, 1, 40, 2048},    {2048, 1000, 1, 2048, 1000}, {300, 200, 6, 300, 200},  // small, stored turned
        {4032, 3024, 6, 2048, 1536},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " exif " + std::to_string(c.exif));
        // The orientation is part of the name because two cases share 4032 × 3024. Files of
        // earlier cases stay in the library, so each pick has to find its own by name.
        const std::string name = "photo-" + std::to_string(c.width) + "x" + std::to_string(c.height) + "-" +
                                 std::to_string(c.exif) + ".jpg";
        test::writeLibraryPhoto(name, c.width, c.height, c.exif);
        pickWithTheClassicPicker(name);
        ASSERT_EQ(recorder->lists.size(), 1u);
        ASSERT_EQ(recorder->lists[0].size(), 1u);
        const auto& picture = recorder->lists[0][0]->image();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->size(), (core::Size2D{c.fittedWidth, c.fittedHeight}));
        EXPECT_EQ(picture->orientation(), img::Orientation::up) << "the pixels themselves are upright";
        EXPECT_FALSE(recorder->lists[0][0]->photoLibraryAssetIdentifier()) << "the classic picker gives none";
        // The marker sits in the top-left corner of the upright picture.
        const auto& px = picture->pixels()->mat();
        // The marker covers a quarter of each side, so a point a tenth of the way in lies well
        // inside it, even at a width of 40. The marker's first three channels are 0, 0, 255 and
        // the background's 60, 120, 200; the two limits tell them apart and leave room for JPEG
        // losses.
        const auto corner = px.at<cv::Vec4b>(px.rows / 10, px.cols / 10);
        EXPECT_GT(corner[2], 200);
        EXPECT_LT(corner[0], 60);
    }
    // The events are not cleared between the cases, so this looks at the very first pick.
    EXPECT_EQ(recorder->events.front(), "processing");
}

// A picture that cannot be read is said over the picker, which stays open for another pick; the
// pick ends only when the picker does.
TEST_F(MediaPicker, ADamagedOrUnknownPictureIsSaidOverThePickerWhichStaysOpen) {
    test::writeFile(core::Paths::pictures() / "broken.jpg", "not a picture at all");
    const auto whole = test::writeLibraryPhoto("cut.jpg", 640, 480);
    // Half the file keeps the start of the JPEG but loses the rest of its picture data, unlike the
    // first file, which is no picture from its first byte.
    fs::resize_file(whole, fs::file_size(whole) / 2);
    test::writeFile(core::Paths::pictures() / "empty.png", "");
    // A header that claims 60000 × 60000 pixels, beyond what the decoder opens.
    const auto huge = test::writeLibraryPhoto("huge.jpg", 64, 48);
    {
        std::fstream file(huge, std::ios::in | std::ios::out | std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
        // Looks for the baseline frame header, FF C0. After the marker come two bytes of length
        // and one of precision, then height and width with the high byte first, at offsets 5 to 8.
        // Writing EA 60 into both gives 60000 each. The loop bound keeps offset 8 inside the
        // buffer.
        for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
            if (static_cast<unsigned char>(bytes[i]) == 0xFF && static_cast<unsigned char>(bytes[i + 1]) == 0xC0) {
                bytes[i + 5] = bytes[i + 7] = static_cast<char>(0xEA);
                bytes[i + 6] = bytes[i + 8] = 0x60;
                break;
            }
        }
        // Reading left the file position at the end, and reading and writing share it. Without
        // going back, the changed bytes would be appended and the old header would still come
        // first.
        file.seekp(0);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    fs::create_directories(core::Paths::pictures() / "folder.jpg");  // a folder where a file is expected
    for (const char* name : {"broken.jpg", "cut.jpg", "empty.png", "huge.jpg"}) {
        SCOPED_TRACE(name);
        recorder->lists.clear();
        presenter->presentPickerOn(scene.screen);
        scene.settle();
        const auto picker = classic();
        ASSERT_TRUE(picker);
        picker->pickAsset(indexOf(name));
        std::shared_ptr<ui::AlertController> alert;
        // The alert appears some time after the pick, so it is polled for. The pointer is set anew
        // each round and stays null until the picker presents an alert.
        ASSERT_TRUE(core::RunLoop::runUntil([&] {
            core::RunLoop::runFor(0.5);
            alert = std::dynamic_pointer_cast<ui::AlertController>(picker->presentedViewController());
            return alert != nullptr;
        }));
        EXPECT_EQ(scene.screen->presentedViewController(), picker) << "the picker stays under the alert";
        EXPECT_TRUE(recorder->lists.empty()) << "the pick goes on";
        EXPECT_EQ(alert->alertTitle(), "The selected image could not be opened.");
        EXPECT_EQ(alert->message(), "It may be damaged or use a file format that Pellix doesn\u2019t recognise.");
        EXPECT_EQ(alert->overrideUserInterfaceStyle, ui::UserInterfaceStyle::dark);
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions()[0].title, "Ok");
        EXPECT_EQ(alert->actions()[0].style, ui::AlertActionStyle::defaultStyle);
        if (std::string(name) == "broken.jpg") scene.writePNG("picker_unreadable_alert.png");
        // Closing the alert must take away the alert alone: the picker is still presented
        // afterwards, and no list has been delivered for the failed picture.
        alert->tapAction(0);
        scene.settle();
        EXPECT_FALSE(picker->presentedViewController());
        EXPECT_EQ(scene.screen->presentedViewController(), picker);
        // Cancelling is what ends this pick, and it delivers one empty list.
        picker->cancel();
        waitForList();
        ASSERT_EQ(recorder->lists.size(), 1u);
        EXPECT_TRUE(recorder->lists[0].empty());
        EXPECT_TRUE(recorder->touchesWhenDelivered);
        EXPECT_FALSE(scene.screen->presentedViewController());
    }
}

TEST_F(MediaPicker, CancellingOrSwipingAwayDeliversOneEmptyListWithoutANotice) {
    test::writeLibraryPhoto("a.jpg", 64, 48);
    presenter->presentPickerOn(scene.screen);
    scene.settle();
    classic()->cancel();
    scene.settle();
    // Comparing the whole sequence shows both that no processing notice came and that the end was
    // told just once.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"finished"}));
    EXPECT_TRUE(recorder->lists.at(0).empty());
    EXPECT_FALSE(scene.screen->presentedViewController());

    // Only the events are cleared here; the swipe is judged by them alone, so the list of the
    // first pick may stay.
    recorder->events.clear();
    // Any limit other than 1 would bring up the multiple picker; 0 is used here to reach its
    // swipe.
    presenter->selectionLimit = 0;
    presenter->presentPickerOn(scene.screen);
    scene.settle();
    ASSERT_TRUE(multiple());
    multiple()->dismissBySwipe();
    scene.settle();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"finished"}));
    EXPECT_TRUE(recorder->touchesWhenDelivered);
}

// Adding with an empty selection is not a cancellation: the processing notice comes first and the
// empty list follows, whereas cancelling gives the list alone.
TEST_F(MediaPicker, AMultiplePickWithNothingChosenStillNoticesAndEnds) {
    presenter->selectionLimit = 0;
    presenter->presentPickerOn(scene.screen);
    scene.settle();
    multiple()->add();
    waitForList();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"processing", "finished"}));
    EXPECT_TRUE(recorder->lists.at(0).empty());
}

TEST_F(MediaPicker, SeveralItemsArriveAsOneListInTheOrderTheyFinished) {
    test::writeLibraryPhoto("first.jpg", 320, 240);
    test::writeLibraryPhoto("second.jpg", 3000, 1000);
    presenter->selectionLimit = 0;
    presenter->presentPickerOn(scene.screen);
    scene.settle();
    auto picker = multiple();
    ASSERT_TRUE(picker);
    std::vector<media::PickerResult> results;
    std::vector<std::shared_ptr<GatedProvider>> providers;
    for (const char* name : {"first.jpg", "second.jpg"}) {
        auto asset = media::PhotoLibrary::fetchAsset(name);
        ASSERT_TRUE(asset);
        providers.push_back(std::make_shared<GatedProvider>(*asset));
        results.push_back({providers.back(), asset->localIdentifier});
    }
    // Hands the results to the presenter directly, as if the picker had reported them. This is how
    // the gated providers get in; a pick through the grid would bring its own.
    presenter->didFinishPicking(*picker, results);
    scene.settle();
    EXPECT_FALSE(scene.screen->view().isUserInteractionEnabled()) << "no touches while the pick is processed";
    ASSERT_EQ(providers[0]->pending.size(), 2u) << "a picture and a movie representation are asked for";
    // The second item answers first while the first is held back, so the order of arrival differs
    // from the order of picking.
    providers[1]->answer();
    scene.settle();
    EXPECT_TRUE(recorder->lists.empty()) << "the list waits for every item";
    providers[0]->answer();
    waitForList();
    ASSERT_EQ(recorder->lists.size(), 1u);
    const auto& list = recorder->lists[0];
    // Each item had two requests and one of them failed. The failure must count towards the end of
    // the pick without adding a record, or the list would never come or would be too long.
    ASSERT_EQ(list.size(), 2u) << "each picture once, although a movie was asked for too";
    EXPECT_EQ(list[0]->photoLibraryAssetIdentifier(), "second.jpg");
    // 3000 × 1000 is fitted to 2048 wide, and 1000 · 2048 / 3000 = 682.67 loses its fraction.
    EXPECT_EQ(list[0]->image()->size(), (core::Size2D{2048, 682}));
    EXPECT_EQ(list[1]->photoLibraryAssetIdentifier(), "first.jpg");
    EXPECT_TRUE(recorder->touchesWhenDelivered);
}

TEST_F(MediaPicker, ItemsThatYieldNothingAreLeftOutAndThePickStillEnds) {
    test::writeLibraryPhoto("good.jpg", 320, 240);
    // Starts like a PNG file but holds no picture, so the failure comes from decoding and not from
    // the name.
    test::writeFile(core::Paths::pictures() / "bad.png", "\x89PNG but not really");
    const auto clip = core::Bundle::path("splash_video_loop.mp4");
    ASSERT_TRUE(clip);
    fs::copy_file(*clip, core::Paths::pictures() / "clip.mp4");
    // The same three files are picked twice, once for each way the presenter can obtain them; both
    // must leave out the bad picture and keep the other two.
    for (bool fetchAssets : {false, true}) {
        SCOPED_TRACE(fetchAssets ? "library assets" : "files");
        recorder->lists.clear();
        presenter->selectionLimit = 3;
        presenter->shouldFetchPhotoLibraryAsset = fetchAssets;
        presenter->presentPickerOn(scene.screen);
        scene.settle();
        auto picker = multiple();
        ASSERT_TRUE(picker);
        for (const char* name : {"good.jpg", "bad.png", "clip.mp4"}) picker->toggleAsset(indexOf(name));
        EXPECT_EQ(picker->selection().size(), 3u);
        picker->add();
        waitForList();
        ASSERT_EQ(recorder->lists.size(), 1u);
        // A set, because the list follows the order of finishing, which is not fixed here. A
        // record without an identifier turns into "?" and fails the comparison.
        std::set<std::string> identifiers;
        for (const auto& item : recorder->lists[0]) identifiers.insert(item->photoLibraryAssetIdentifier().value_or("?"));
        EXPECT_EQ(identifiers, (std::set<std::string>{"good.jpg", "clip.mp4"}));
        for (const auto& item : recorder->lists[0]) {
            if (!item->isVideo()) continue;
            EXPECT_GT(item->video()->duration(), 2.9);
            // A temporary copy in the picked-video folder is expected when files are loaded; for
            // library assets nothing is claimed about one.
            if (!fetchAssets) {
                ASSERT_TRUE(item->temporaryFile());
                EXPECT_EQ(item->temporaryFile()->parent_path(), PickerMedia::getPickedVideoDirectory());
            }
        }
    }
}

TEST_F(MediaPicker, TheSelectionStopsAtItsLimit) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) test::writeLibraryPhoto(name, 64, 48);
    presenter->selectionLimit = 2;
    presenter->presentPickerOn(scene.screen);
    scene.settle();
    auto picker = multiple();
    picker->toggleAsset(0);
    picker->toggleAsset(1);
    // With 0 and 1 chosen the limit of 2 is reached, so this third choice is ignored and does not
    // push out an earlier one.
    picker->toggleAsset(2);
    EXPECT_EQ(picker->selection(), (std::vector<std::size_t>{0, 1}));
    // Toggling a chosen item removes it, which frees the place that item 2 then takes.
    picker->toggleAsset(0);
    picker->toggleAsset(2);
    EXPECT_EQ(picker->selection(), (std::vector<std::size_t>{1, 2}));
}

TEST_F(MediaPicker, AClassicMoviePickGivesAMovieAsset) {
    const auto clip = core::Bundle::path("splash_video_main.mp4");
    ASSERT_TRUE(clip);
    fs::copy_file(*clip, core::Paths::pictures() / "movie.mp4");
    // The filter narrows the list to movies, so the copied clip is the single entry and index 0 is
    // sure to be it.
    presenter->mediaFilter = PickerMediaType::video;
    presenter->presentPickerOn(scene.screen);
    scene.settle();
    ASSERT_EQ(classic()->assets().size(), 1u);
    classic()->pickAsset(0);
    waitForList();
    ASSERT_EQ(recorder->lists.at(0).size(), 1u);
    ASSERT_TRUE(recorder->lists[0][0]->isVideo());
    EXPECT_NEAR(recorder->lists[0][0]->video()->duration(), 2.0, 0.1);
}

TEST_F(MediaPicker, TheCameraScreenSaysWhenThereIsNoCamera) {
    // The message can be checked only on a machine without a camera, so elsewhere the test is
    // skipped and not failed.
    if (media::ImagePickerController::isSourceTypeAvailable(media::SourceType::camera)) GTEST_SKIP() << "a camera is attached";
    presenter->presentCameraOn(scene.screen, media::CameraCaptureMode::photo);
    scene.settle();
    ASSERT_TRUE(classic());
    EXPECT_EQ(classic()->message(), "No camera is available.");
    scene.writePNG("picker_camera_unavailable.png");
    // The screen without a camera still has to be left by cancelling, and that ends the pick with
    // a delivery like any other.
    classic()->cancel();
    scene.settle();
    EXPECT_EQ(recorder->lists.size(), 1u);
}

TEST_F(MediaPicker, TheGridShowsTheLibrary) {
    const auto& portrait = test::portraitBitmap();
    // Sizes run from 300 × 400 to 620 × 240, so the grid gets tall and wide pictures. They lie in
    // a subfolder, and the count of 10 below, nine photos and the movie, shows that subfolders are
    // listed too.
    for (int i = 0; i < 9; ++i)
        test::writeLibraryPhoto("Album/photo" + std::to_string(i) + ".jpg", 300 + 40 * i, 400 - 20 * i, 1, &portrait);
    const auto clip = core::Bundle::path("landingLoopVideo.mp4");
    fs::copy_file(*clip, core::Paths::pictures() / "landing.mp4");
    presenter->selectionLimit = 0;
    presenter->presentPickerOn(scene.screen);
    scene.settle();
    auto picker = multiple();
    ASSERT_EQ(picker->assets().size(), 10u);
    picker->toggleAsset(2);
    picker->toggleAsset(0);
    // Thumbnails come from the background.
    ASSERT_TRUE(core::RunLoop::runUntil([&] {
        scene.settle(0.1);
        int shown = 0;
        for (const auto& cell : picker->grid()->visibleCells())
            for (const auto& sub : cell->contentView().subviews())
                if (auto* image = dynamic_cast<ui::ImageView*>(sub.get()); image && image->image()) ++shown;
        return shown == 10;  // the movie shows its first frame
    }));
    scene.writePNG("picker_multiple.png");
}

}  // namespace
