/*
 * Runs the whole mask editing screen through its buttons, sliders and touches, and checks what it
 * shows and hands back. The fixture presents the screen from a plain controller in a phone-sized
 * window, with a delegate that records the masks Done delivers; strokes are given in picture
 * points and turned into finger positions. One test feeds the handed-back mask into the lip colour
 * pass to see the edit take effect. The last two open the screen on real photos, with masks built
 * by the face analysis, and write pictures of it to disk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <opencv2/imgproc.hpp>

#include "effects/LipRecolorBlend_Metal.hpp"
#include "face/FaceData.hpp"
#include "face/MaskEditingVC.hpp"
#include "face/MaskManager.hpp"
#include "foundation/ImageHelpers.hpp"
#include "platform/core/ApplicationNotifications.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/Compositor.hpp"
#include "tests/face/MaskEditingTestSupport.hpp"
#include "tests/support/Portrait.hpp"

using namespace pellix;
using core::Point2D;
using test::Finger;

namespace {

// At this size the middle band covers y = 202 to 247 and the lower one 315 to 360, so strokes at y
// = 100 run over black in both masks.
constexpr int kEditorWidth = 600, kEditorHeight = 450;

// The first mask white over a band across the middle, the second over a band below it.
img::ImagePtr middleBand() { return test::maskWithWhite(kEditorWidth, kEditorHeight, {{0.2, 0.45}, {0.6, 0.1}}); }
img::ImagePtr lowerBand() { return test::maskWithWhite(kEditorWidth, kEditorHeight, {{0.2, 0.7}, {0.6, 0.1}}); }

// Keeps the masks for checking and counts the calls, so that a missing, repeated or unwanted
// hand-back shows.
struct HandedBack : MaskEditingVCDelegate {
    int calls = 0;
    img::ImagePtr first, second;
    void maskEditingDidFinish(img::ImagePtr mask1, img::ImagePtr mask2) override {
        ++calls;
        first = std::move(mask1);
        second = std::move(mask2);
    }
};

bool samePicture(const img::ImagePtr& a, const img::ImagePtr& b) {
    // A missing picture never counts as the same, not even as another missing one. Two present
    // pictures must have equal sizes, as OpenCV's absdiff requires.
    return a && b && test::differingPixels(*a->pixels(), *b->pixels(), 0) == 0;
}

class EditingScreen : public ::testing::Test {
protected:
    // Declared first, so the manual clock is in place before the window and screens are made and
    // goes away after them.
    core::ScopedManualClock clock;
    std::shared_ptr<ui::Window> window = ui::test::makeWindow(390, 844);
    std::shared_ptr<ui::ViewController> editor = std::make_shared<ui::ViewController>();
    std::shared_ptr<MaskEditingVC> screen = MaskEditingVC::instantiate();
    std::shared_ptr<HandedBack> receiver = std::make_shared<HandedBack>();
    img::ImagePtr picture = test::positionPicture(kEditorWidth, kEditorHeight);

    // The picture, masks and delegate are set before the screen is presented, and the layout pass
    // then runs so that tests can touch the screen at once. A test may call this again after
    // replacing the screen.
    void open(img::ImagePtr first, img::ImagePtr second, img::ImagePtr shown) {
        window->setRootViewController(editor);
        window->makeKeyAndVisible();
        screen->image = shown;
        screen->previewImage = shown;
        screen->mask1 = std::move(first);
        screen->mask2 = std::move(second);
        screen->delegate = receiver;
        editor->present(screen, false);
        window->layoutIfNeeded();
    }
    void open(img::ImagePtr first, img::ImagePtr second) { open(std::move(first), std::move(second), picture); }

    // Valid only when the screen was opened with a picture; without one there is no drawing view
    // to refer to.
    MaskEditingMetalView& surface() { return *screen->containerView->drawingView; }
    // Where a finger goes for the brush to work on a point of the picture.
    Point2D fingerFor(Point2D onPicture) {
        // The brush works above the finger by the offset, so the finger goes that much lower: for
        // a brush at y = 100 and an offset of 30 it touches y = 130, in the surface's own
        // coordinates, then converted to the window's.
        return surface().convertPointTo({onPicture.x, onPicture.y + *surface().offsetDistanceInPixel}, nullptr);
    }
    void stroke(Point2D from, Point2D to) { Finger(*window).drag(fingerFor(from), fingerFor(to), 8); }
    void tap(const ui::View& view) {
        const core::Rect2D b = view.bounds();
        Finger(*window).tap(view.convertPointTo({b.midX(), b.midY()}, nullptr));
    }
    bool dismissed() {
        // The dismissal gets half a second of run loop time to finish before the presented
        // controller is looked at.
        core::RunLoop::runFor(0.5);
        return editor->presentedViewController() == nullptr;
    }
};

}  // namespace

TEST_F(EditingScreen, TheHairToolEditsItsOneMaskAndDoneHandsBackTwo) {
    open(middleBand(), nullptr);
    EXPECT_TRUE(screen->lowerLipButton->isHidden());
    EXPECT_TRUE(screen->upperLipButton->isHidden());
    stroke({100, 100}, {500, 100});
    tap(*screen->doneButton);
    // Asserted rather than expected, since the recorded masks are null if the call never came and
    // the lines below read through them.
    ASSERT_EQ(receiver->calls, 1);
    EXPECT_EQ(test::greyAt(*receiver->first, 0.5, 100.0 / kEditorHeight), 255);
    EXPECT_EQ(test::greyAt(*receiver->first, 0.5, 0.5), 255) << "the hair mask keeps what it had";
    EXPECT_EQ(receiver->second->size(), (core::Size2D{1024, 1024}));
    // One set byte per pixel: a mask never given comes back as a full-size black one, not as null.
    EXPECT_EQ(cv::countNonZero(receiver->second->pixels()->mat().reshape(1)), 1024 * 1024) << "opaque black";
    EXPECT_TRUE(dismissed());
}

TEST_F(EditingScreen, TheLipToolStartsOnTheLowerLipAndSwitchesToTheUpper) {
    open(middleBand(), lowerBand());
    // A button counts as styled only if background, title colour and corner radius all fit, so a
    // half-updated button fails both ways.
    const auto styled = [](const ui::Button& button, bool selected) {
        const ui::Color purple{0x68 / 255.0, 0x3F / 255.0, 0xBB / 255.0, 1}, grey = ui::Color::gray(0xDA / 255.0);
        return button.backgroundColor() == (selected ? purple : grey) &&
               button.titleColor(ui::controlStateNormal) == (selected ? ui::Color::white() : ui::Color::black()) &&
               button.layer().cornerRadius() == 5;
    };
    EXPECT_TRUE(styled(*screen->lowerLipButton, true));
    EXPECT_TRUE(styled(*screen->upperLipButton, false));
    EXPECT_TRUE(surface().isActivatedMask1);

    tap(*screen->upperLipButton);
    EXPECT_TRUE(styled(*screen->upperLipButton, true));
    EXPECT_TRUE(styled(*screen->lowerLipButton, false));
    EXPECT_FALSE(surface().isActivatedMask1);
    stroke({100, 100}, {500, 100});
    // Back to the lower lip before Done, so the stroke on the upper lip has to survive the switch
    // and Done must deliver the mask that is not active.
    tap(*screen->lowerLipButton);
    EXPECT_TRUE(surface().isActivatedMask1);
    EXPECT_TRUE(styled(*screen->lowerLipButton, true));

    tap(*screen->doneButton);
    ASSERT_EQ(receiver->calls, 1);
    // The lower lip was active at the start and the end but never touched, so it must equal its
    // opening mask exactly.
    EXPECT_EQ(test::differingPixels(*receiver->first->pixels(), test::asEdited(middleBand()), 0), 0);
    EXPECT_EQ(test::greyAt(*receiver->second, 0.5, 100.0 / kEditorHeight), 255);
}

TEST_F(EditingScreen, DrawAndEraseButtonsSwitchTheirPicturesAndTheBrush) {
    open(middleBand(), nullptr);
    const auto shows = [](const ui::Button& button, const char* name) {
        return samePicture(button.image(ui::controlStateNormal), zvr_imageWithName(name));
    };
    // Stops here if the pictures are missing; otherwise each comparison below would fail without
    // saying why.
    ASSERT_TRUE(zvr_imageWithName("draw_select")) << "the pictures are drawn at build time";
    EXPECT_TRUE(shows(*screen->restoreBtnOutlet, "draw_select"));
    EXPECT_TRUE(shows(*screen->eraserBtnOutlet, "erase_deselect"));

    tap(*screen->eraserBtnOutlet);
    EXPECT_TRUE(shows(*screen->restoreBtnOutlet, "draw_deselect"));
    EXPECT_TRUE(shows(*screen->eraserBtnOutlet, "erase_select"));
    // y = 225 is half of 450, the middle of the white band, so erasing turns the probed 255 to 0
    // and the later stroke turns it back.
    stroke({50, 225}, {550, 225});
    EXPECT_EQ(test::greyAt(*surface().editedMasks().first, 0.5, 0.5), 0) << "erased";

    tap(*screen->restoreBtnOutlet);
    EXPECT_TRUE(shows(*screen->restoreBtnOutlet, "draw_select"));
    EXPECT_TRUE(shows(*screen->eraserBtnOutlet, "erase_deselect"));
    stroke({50, 225}, {550, 225});
    EXPECT_EQ(test::greyAt(*surface().editedMasks().first, 0.5, 0.5), 255) << "painted back";
}

TEST_F(EditingScreen, TheSlidersShowTheirPercentTruncatedAndSizeTheBrush) {
    open(middleBand(), nullptr);
    EXPECT_EQ(screen->sizePercent->text(), "50");
    EXPECT_EQ(screen->offsetPercent->text(), "50");
    // 0.999 must give 99 and not round up to 100. 0.29 is the delicate one: in double arithmetic
    // 0.29 × 100 comes out just under 29 and would truncate to 28, yet the label has to read 29.
    const struct {
        double value;
        const char* shown;
    } cases[] = {{0.33, "33"}, {0.29, "29"}, {0.999, "99"}, {1, "100"}, {0, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        screen->sizeSlider->setValue(c.value);
        // The test sends the change event itself after setting the value, so that the screen's
        // handler runs.
        screen->sizeSlider->sendActions(ui::controlValueChanged);
        screen->offsetSlider->setValue(c.value);
        screen->offsetSlider->sendActions(ui::controlValueChanged);
        EXPECT_EQ(screen->sizePercent->text(), c.shown);
        EXPECT_EQ(screen->offsetPercent->text(), c.shown);
        EXPECT_FLOAT_EQ(screen->containerView->normalizedBrushSize, static_cast<float>(c.value));
        EXPECT_FLOAT_EQ(screen->containerView->normalizedOffsetDistance, static_cast<float>(c.value));
    }
    // The last case left the slider at 0, so this is the brush at the low end.
    const float small = *surface().brushSizeInPixel;
    screen->sizeSlider->setValue(1);
    screen->sizeSlider->sendActions(ui::controlValueChanged);
    // The brush runs from 0.07 to 0.6 of a common length, so the ratio is about 8.57. Comparing
    // the ratio keeps the test independent of that length.
    EXPECT_NEAR(*surface().brushSizeInPixel / small, 0.6 / 0.07, 1e-3);
}

TEST_F(EditingScreen, CompareShowsThePlainPictureWhileHeld) {
    open(middleBand(), nullptr);
    const auto& preview = *screen->containerView->previewView;
    const core::Rect2D b = screen->compareButton->bounds();
    const Point2D on = screen->compareButton->convertPointTo({b.midX(), b.midY()}, nullptr);
    EXPECT_TRUE(preview.isHidden());

    Finger finger(*window);
    finger.down(on);
    EXPECT_FALSE(preview.isHidden());
    finger.up(on);
    EXPECT_TRUE(preview.isHidden());

    finger.down(on);
    finger.move({on.x, on.y - 150});  // dragged out of the button
    // Checked while the finger is still down: leaving the button ends the comparison, not the lift
    // that follows.
    EXPECT_TRUE(preview.isHidden());
    finger.up({on.x, on.y - 150});

    finger.down(on);
    // Posted with the finger still on the button, because no lift may arrive once the app is in
    // the background.
    core::NotificationCenter::defaultCenter().post(core::applicationDidEnterBackgroundNotification);
    EXPECT_TRUE(preview.isHidden()) << "going to the background ends the comparison";
    finger.up(on);
}

TEST_F(EditingScreen, CancelHandsNothingBackAndResetReturnsToTheOpeningMasks) {
    open(middleBand(), lowerBand());
    stroke({100, 100}, {500, 100});
    tap(*screen->crossButton);
    EXPECT_EQ(receiver->calls, 0);
    EXPECT_TRUE(dismissed());

    // The dismissed screen is replaced by a new one, while the receiver stays; its count is still
    // 0, so the single call below belongs to the second screen.
    screen = MaskEditingVC::instantiate();
    open(middleBand(), lowerBand());
    stroke({100, 100}, {500, 100});
    tap(*screen->upperLipButton);
    stroke({100, 100}, {500, 100});
    // Pressed with the upper lip active and strokes in both masks, so it has to restore the
    // inactive one too.
    tap(*screen->resetButton);
    tap(*screen->doneButton);
    ASSERT_EQ(receiver->calls, 1);
    EXPECT_EQ(test::differingPixels(*receiver->first->pixels(), test::asEdited(middleBand()), 0), 0);
    EXPECT_EQ(test::differingPixels(*receiver->second->pixels(), test::asEdited(lowerBand()), 0), 0);
}

TEST_F(EditingScreen, WithoutAPictureDoneOnlyCloses) {
    // The third argument is the picture, left out here; the shorter form would put in the
    // fixture's own.
    open(middleBand(), nullptr, nullptr);
    EXPECT_EQ(screen->containerView->drawingView, nullptr);
    // Touches the canvas directly, since the stroke helper needs the drawing view that does not
    // exist here. The drag and the buttons after it must simply do nothing.
    Finger(*window).drag({100, 400}, {300, 400});
    tap(*screen->eraserBtnOutlet);
    tap(*screen->resetButton);
    tap(*screen->doneButton);
    EXPECT_EQ(receiver->calls, 0);
    EXPECT_TRUE(dismissed());
}

TEST_F(EditingScreen, TheLipColourFollowsTheMasksHandedBack) {
    // Stands in for the editing canvas: the lip colour pass recolours the picture through the
    // lower-lip mask it holds, which Done replaces.
    struct LipCanvas : MaskEditingVCDelegate {
        std::shared_ptr<LipRecolorBlend_Metal> pass;
        gpu::TexturePtr lowerLip;
        void maskEditingDidFinish(img::ImagePtr lower, img::ImagePtr) override {
            // The handed-back mask is 1024 × 1024 while the opening one was 600 × 450, so the pass
            // has to take masks of either size.
            lowerLip = RenderingResources::shared().getTextureFrom(lower);
        }
        img::Bitmap recoloured(const img::ImagePtr& picture) {
            auto& r = RenderingResources::shared();
            const auto target = r.getTextureOf(picture->size());
            // Only the lower-lip mask is given; the upper one is null, so the recolouring depends
            // on what Done replaced.
            pass->renderLip(r.getTextureFrom(picture), lowerLip, nullptr, {-1, -1, 1, -1, -1, 1, 1, 1}, {0.7f, 0.7f, 1},
                            {0.1f, 0.2f, 0.9f, 1}, {0.1f, 0.2f, 0.9f, 1}, true, target);
            return test::readBack(target);
        }
    };
    auto canvas = std::make_shared<LipCanvas>();
    canvas->pass = MetalShader::make<LipRecolorBlend_Metal>(picture->size(), nullptr);
    canvas->lowerLip = RenderingResources::shared().getTextureFrom(middleBand());
    const auto blueAt = [&](const img::Bitmap& b, Point2D p) { return b.row(int(p.y))[4 * int(p.x)]; };
    // How much bluer than red a pixel is: the blue colour's mark, whatever lightness it takes.
    const auto bluer = [&](const img::Bitmap& b, Point2D p) {
        // Bytes are in blue, green, red, alpha order. At x = 300 the picture has blue 90 and red
        // 127, a difference of -37, so a coloured pixel must reach more than 23.
        const std::uint8_t* pixel = b.row(int(p.y)) + 4 * int(p.x);
        return int(pixel[0]) - int(pixel[2]);
    };
    // The first point is black in the opening mask and gets the stroke, the second lies in the
    // white band, and the third is outside both bands and the stroke.
    const Point2D painted{300, 100}, kept{300, 225}, untouched{300, 400};
    const img::Bitmap before = canvas->recoloured(picture);
    EXPECT_EQ(blueAt(before, painted), blueAt(*picture->pixels(), painted));
    EXPECT_GT(bluer(before, kept), bluer(*picture->pixels(), kept) + 60);

    open(middleBand(), lowerBand());
    // Takes the place of the receiver that opening the screen had set.
    screen->delegate = canvas;
    stroke({100, 100}, {500, 100});
    tap(*screen->doneButton);
    const img::Bitmap after = canvas->recoloured(picture);
    EXPECT_GT(bluer(after, painted), bluer(*picture->pixels(), painted) + 60) << "the stroke is coloured now";
    EXPECT_GT(bluer(after, kept), bluer(*picture->pixels(), kept) + 60);
    EXPECT_EQ(blueAt(after, untouched), blueAt(*picture->pixels(), untouched));
}

namespace {

// Opens the screen on a photo with a face's masks, pinches in and brings a part of the photo to
// the middle, paints a stroke across it at a height (a fraction of the part) and writes the
// screen, loupe showing, before the finger lifts.
void renderEditing(const std::string& name, const img::ImagePtr& photo, img::ImagePtr first, img::ImagePtr second,
                   const core::Rect2D& part, double height) {
    SCOPED_TRACE(name);
    // Made before the window and the screen, so it outlives both.
    core::ScopedManualClock clock;
    auto window = ui::test::makeWindow(390, 844);
    auto screen = MaskEditingVC::instantiate();
    screen->image = screen->previewImage = photo;
    screen->mask1 = first;
    screen->mask2 = second;
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    auto& canvas = *screen->containerView;
    auto& surface = *canvas.drawingView;

    const core::Rect2D visible = canvas.convertRectTo(canvas.bounds(), nullptr);
    // Aims to make the part 0.6 of the canvas width. A part 300 wide at a zoom of 0.65 takes up
    // 195 points; on a canvas 390 wide the goal is 234, so the fingers spread by 1.2, from 40 to
    // 48. The limits mean it never pinches out and at most spreads fourfold.
    const double zoomIn = std::clamp(0.6 * visible.width() / (part.width() * canvas.scrollView->zoomScale()), 1.0, 4.0);
    test::pinch(*window, {visible.midX(), visible.midY()}, 40, 40 * zoomIn);
    // Read back after the pinch, since the scroll view decides the zoom it really takes, and the
    // offset below is counted in zoomed points.
    const double zoom = canvas.scrollView->zoomScale();
    canvas.scrollView->setContentOffset(canvas.scrollView->clampedContentOffset(
        {part.midX() * zoom - visible.width() / 2, part.midY() * zoom - visible.height() / 2}));

    // Across the part, as far as the canvas shows it.
    const auto fingerAt = [&](double fx) {
        // The offset is added so that the brush, not the finger, runs at the wanted height of the
        // part.
        const Point2D p = surface.convertPointTo(
            {part.minX() + fx * part.width(), part.minY() + height * part.height() + *surface.offsetDistanceInPixel},
            nullptr);
        // Kept 20 points inside the canvas, so a part near an edge cannot send the finger onto the
        // controls around it.
        return Point2D{std::clamp(p.x, visible.minX() + 20, visible.maxX() - 20),
                       std::clamp(p.y, visible.minY() + 20, visible.maxY() - 20)};
    };
    Finger finger(*window);
    finger.down(fingerAt(0.2));
    for (double fx = 0.3; fx <= 0.8; fx += 0.1) finger.move(fingerAt(fx));
    // Has to come before the finger lifts, while the loupe is still showing.
    const auto shown = ui::Compositor::render(*window, 2.0, true);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(img::Image::make(*shown)->writePNG(test::outputPath(name)));
    EXPECT_FALSE(canvas.magnifyingView->isHidden());
    finger.up(fingerAt(0.8));

    // Worked back from the finger's real position, because the clamping above may have moved the
    // stroke away from the wanted height.
    const Point2D fingerPoint = surface.convertPointFrom(fingerAt(0.6), nullptr);
    const Point2D brushPoint{fingerPoint.x, fingerPoint.y - *surface.offsetDistanceInPixel};
    const core::Size2D size = photo->size();
    EXPECT_EQ(test::greyAt(*surface.editedMasks().first, brushPoint.x / size.width, brushPoint.y / size.height), 255);
}

// The first face of a photo with its lip and hair masks built; none without a face.
std::shared_ptr<FaceData> analysedFace(const img::ImagePtr& photo) {
    // The manager is shared, so each photo replaces the one before it. This function returns a
    // value, so it can use EXPECT but not ASSERT, which googletest allows only in functions
    // returning void.
    auto& manager = MaskManager::shared();
    manager.image = photo;
    manager.processImageWithCallback([] {});
    if (!manager.hasFaces()) return nullptr;
    auto face = manager.faceData(0);
    int built = 0;
    face->processLipMask(photo, [&] { ++built; });
    face->processHairMask(photo, [&] { ++built; });
    EXPECT_TRUE(core::RunLoop::runUntil([&] { return built == 2; }, 300));
    return face;
}

void renderBothTools(const std::string& stem, const img::ImagePtr& photo) {
    const auto face = analysedFace(photo);
    // A photo without a face is passed over and writes no pictures, without failing the test.
    if (!face) return;
    // The lower lip goes first, as the screen starts on it, and the stroke runs at 0.8 of the lip
    // box, low enough to cross it.
    if (face->mask_lip_lower && face->mask_lip_up && face->lipbox)
        renderEditing(stem + "_lips.png", photo, pictureOf(face->mask_lip_lower), pictureOf(face->mask_lip_up), *face->lipbox, 0.8);
    // With no second mask the screen opens as the hair tool; 0.15 puts the stroke near the top of
    // the hair box.
    if (face->mask_hair && face->hairbox) renderEditing(stem + "_hair.png", photo, pictureOf(face->mask_hair), nullptr, *face->hairbox, 0.15);
}

}  // namespace

TEST(MaskEditingScreenPictures, TheLipAndHairScreensOnTheRealPortrait) {
    renderBothTools("mask_editing_portrait", test::portraitImage());
}

// Set PELLIX_FACE_PHOTOS to a folder of photos to see the screens on each photo's first face.
TEST(MaskEditingScreenPictures, TheLipAndHairScreensOnAFolderOfPhotos) {
    const char* folder = std::getenv("PELLIX_FACE_PHOTOS");
    if (!folder) GTEST_SKIP() << "PELLIX_FACE_PHOTOS names no folder of photos";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto& path = entry.path();
        // The comparison is exact, so only files with lower-case endings are taken.
        if (path.extension() != ".jpg" && path.extension() != ".png") continue;
        auto photo = img::Image::load(path);
        // A photo that cannot be loaded ends the whole test with the loader's message; the photos
        // after it are not tried.
        ASSERT_TRUE(photo) << photo.error();
        // A photo named group.jpg gives mask_editing_group_lips.png and
        // mask_editing_group_hair.png, each only if its masks and box were found.
        renderBothTools("mask_editing_" + path.stem().string(), *photo);
    }
}
