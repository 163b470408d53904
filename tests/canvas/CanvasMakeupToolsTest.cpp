// The lip colour, hair colour and eyelash tools on the canvas, driven as the editor drives them
// and by a finger: what they change, their undo, the masks going back to their faces and through
// the mask editor, the eyelash handles, and one face of a two-face photo at a time.
#include <opencv2/imgproc.hpp>

#include "canvas/FaceGeometry.hpp"
#include "canvas/RecolorMaskEditing.hpp"
#include "canvas/ScriptedLooks.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/ui/Compositor.hpp"
#include "tests/canvas/CanvasTestSupport.hpp"
#include "tests/canvas/FacePhotos.hpp"

using namespace pellix;
using test::CanvasOnScreen;

namespace {

LipRecolorModelPtr lipColour() { return scriptedLipColour(); }

HairRecolorModelPtr hairColour() { return scriptedHairColour("#C0392B"); }

EyelashModelPtr eyelashes() {
    auto look = std::make_shared<EyelashModel>("Volume", 1, 0);
    const auto file = core::Bundle::path("content/server/makeup/eye/Volume/image_5.png");
    if (file)
        if (auto picture = img::Image::load(*file)) look->eyelashImage = *picture;
    look->apexHeight = 90;
    look->baseWidth = 480;
    look->createTune();
    look->tune->sliderValue = 100;  // fully opaque: easy to see and to find
    return look;
}

int width(const img::ImagePtr& photo) { return int(photo->size().width); }
int height(const img::ImagePtr& photo) { return int(photo->size().height); }

cv::Mat changed(const test::Bytes& a, const test::Bytes& b, const img::ImagePtr& photo) {
    return test::changedBetween(a, b, width(photo), height(photo));
}

// Writes a part of a picture six times enlarged, for a person to look at small details.
void writeZoomed(const test::Bytes& bytes, const img::ImagePtr& photo, cv::Rect part, const std::string& name) {
    const cv::Mat picture(height(photo), width(photo), CV_8UC4, const_cast<std::uint8_t*>(bytes.data()));
    cv::Mat zoomed;
    cv::resize(picture(part & cv::Rect(0, 0, picture.cols, picture.rows)), zoomed, {}, 6, 6, cv::INTER_NEAREST);
    img::Image::make(img::Bitmap(zoomed))->writePNG(test::outputPath(name));
}

cv::Rect boxOf(const cv::Mat& where) {
    cv::Mat points;
    cv::findNonZero(where, points);
    return points.empty() ? cv::Rect() : cv::boundingRect(points);
}

// A tool with an item, where its item may draw on a face, and how many pixels it changes at least.
struct MakeupToolCase {
    const char* name;
    std::function<void(MetalCanvasView&)> apply;
    std::function<cv::Mat(const FaceData&)> reach;
    int least;
};

cv::Mat lipsOf(const FaceData& face) { return test::coveredBy(pictureOf(face.mask_lip_lower)) | test::coveredBy(pictureOf(face.mask_lip_up)); }
cv::Mat hairOf(const FaceData& face) { return test::coveredBy(pictureOf(face.mask_hair)); }
// The box of the eye points, widened by a margin that holds the lashes.
cv::Mat eyesOf(const FaceData& face, cv::Size size) {
    std::vector<cv::Point> points;
    for (int index : face.eyeLashLandMarkPointIndexs) {
        const auto p = face.landmark->pointAtIndex(index);
        points.emplace_back(cvRound(p.x), cvRound(p.y));
    }
    cv::Rect box = cv::boundingRect(points);
    const int margin = std::max(12, box.width / 4);
    box = cv::Rect(box.x - margin, box.y - 2 * margin, box.width + 2 * margin, box.height + 3 * margin);
    cv::Mat where = cv::Mat::zeros(size, CV_8U);
    where(box & cv::Rect({0, 0}, size)) = 255;
    return where;
}

std::vector<MakeupToolCase> tools(const img::ImagePtr& photo) {
    const cv::Size size(width(photo), height(photo));
    return {
        {"lip", [](MetalCanvasView& c) { c.activateLipRecolor(lipColour()); }, lipsOf, 100},
        {"hair", [](MetalCanvasView& c) { c.activateHairRecolor(hairColour()); }, hairOf, 1000},
        {"eyelash", [](MetalCanvasView& c) { c.activateEyelash(eyelashes()); },
         [size](const FaceData& face) { return eyesOf(face, size); }, 30},
    };
}

}  // namespace

TEST(CanvasMakeupTools, EachToolChangesOnlyWhereItsItemGoesAndItsUndoBringsThePictureBack) {
    const auto& photo = test::portraitImage();
    test::analyseWithMasks(photo);
    for (const MakeupToolCase& tool : tools(photo)) {
        SCOPED_TRACE(tool.name);
        CanvasOnScreen s(photo);
        const auto before = s.screen();
        tool.apply(*s.canvas);
        core::RunLoop::runUntilIdle();
        const auto shown = s.screen();
        test::writePng(shown, width(photo), height(photo), std::string("canvas_makeup_") + tool.name + ".png");
        const cv::Mat moved = changed(shown, before, photo);
        const cv::Rect where = boxOf(moved);
        writeZoomed(shown, photo, {where.x - 10, where.y - 10, where.width + 20, where.height + 20},
                    std::string("canvas_makeup_") + tool.name + "_zoomed.png");
        EXPECT_GT(cv::countNonZero(moved), tool.least);
        EXPECT_EQ(cv::countNonZero(moved & ~tool.reach(*MaskManager::shared().faceData(0))), 0);
        ASSERT_TRUE(s.canvas->hasChanges());

        s.canvas->undo();
        EXPECT_EQ(s.screen(), before);
        s.canvas->redo();
        EXPECT_EQ(s.screen(), shown);
        s.canvas->applyChanges();
        EXPECT_EQ(s.edited(), shown);
        EXPECT_FALSE(s.canvas->hasActiveTool());
    }
}

namespace {

// The catalogue's matte red (Matte, id 101).
LipRecolorModelPtr matteRed() { return lipColourLook("Matte", "931D2B", "A6313F", "9E1F2E", "881B28"); }

// How far a mask's lower outline (its half-covered line, column by column across the middle three
// quarters of the part) strays from a curve that bends smoothly, in pixels (root mean square): the
// steps of an outline that follows whole pixels, which show along an edge when it is zoomed.
double outlineSteps(const cv::Mat& coverage) {
    const cv::Rect box = boxOf(coverage > 0);
    std::vector<double> bottom;
    for (int x = box.x + box.width / 8; x < box.x + box.width * 7 / 8; ++x)
        for (int y = box.br().y; y > box.y; --y) {
            const int above = coverage.at<std::uint8_t>(y - 1, x), at = coverage.at<std::uint8_t>(y, x);
            if (above >= 128 && at < 128) {
                bottom.push_back(y - 1 + double(above - 128) / (above - at));
                break;
            }
        }
    // Each point against the quadratic through its seven neighbours (a Savitzky-Golay smoothing).
    constexpr double weights[7] = {-2, 3, 6, 7, 6, 3, -2};
    double squares = 0;
    int count = 0;
    for (std::size_t i = 3; i + 3 < bottom.size(); ++i, ++count) {
        double smooth = 0;
        for (int k = 0; k < 7; ++k) smooth += weights[k] * bottom[i + k - 3] / 21;
        squares += (bottom[i] - smooth) * (bottom[i] - smooth);
    }
    return count ? std::sqrt(squares / count) : 0;
}

}  // namespace

// The matte red on the portrait: the lower lip keeps its light and shade (the spread of its grey)
// under the dark pigment, and the colour's lower edge follows a smooth outline, not pixel steps.
TEST(CanvasMakeupTools, TheMatteRedKeepsTheLowerLipsShadeAndASmoothEdge) {
    const auto& photo = test::portraitImage();
    test::analyseWithMasks(photo);
    CanvasOnScreen s(photo);
    const auto before = s.screen();
    s.canvas->activateLipRecolor(matteRed());
    core::RunLoop::runUntilIdle();
    const auto shown = s.screen();
    const cv::Mat lowerLip = MaskManager::shared().faceData(0)->mask_lip_lower->channel(2);
    const cv::Rect lips = boxOf(lowerLip > 0);
    const cv::Mat picture(height(photo), width(photo), CV_8UC4, const_cast<std::uint8_t*>(shown.data()));
    cv::Mat zoomed;
    cv::resize(picture(cv::Rect(lips.x - 10, lips.y - 30, lips.width + 20, lips.height + 40)), zoomed, {}, 8, 8,
               cv::INTER_LINEAR);
    img::Image::make(img::Bitmap(zoomed))->writePNG(test::outputPath("canvas_lip_matte_red_zoomed.png"));

    const cv::Mat inside = lowerLip >= 200;
    ASSERT_GT(cv::countNonZero(inside), 80);
    const auto grey = [&](const test::Bytes& bytes) {
        const cv::Mat colour(height(photo), width(photo), CV_8UC4, const_cast<std::uint8_t*>(bytes.data()));
        cv::Mat g;
        cv::cvtColor(colour, g, cv::COLOR_BGRA2GRAY);
        cv::Scalar mean, spread;
        cv::meanStdDev(g, mean, spread, inside);
        return spread[0];
    };
    const double was = grey(before), now = grey(shown);
    EXPECT_GT(now, 0.85 * was) << "the lower lip's shading flattened: grey spread " << was << " -> " << now;
    EXPECT_LT(now, 1.2 * was);
    const cv::Mat original(height(photo), width(photo), CV_8UC4, const_cast<std::uint8_t*>(before.data()));
    const cv::Scalar red = cv::mean(picture, inside), wasRed = cv::mean(original, inside);
    EXPECT_GT(red[2] - red[1], wasRed[2] - wasRed[1] + 40) << "the lip is not red";
    EXPECT_LT(outlineSteps(lowerLip), 0.07) << "the lower edge goes in steps";
}

TEST(CanvasMakeupTools, AfterAnUndoTheItemIsDrawnAgainOnThePictureAndNotOverTheStep) {
    const auto& photo = test::portraitImage();
    test::analyseWithMasks(photo);
    const auto lip = lipColour();
    const auto hair = hairColour();
    const auto lash = eyelashes();
    struct Case {
        const char* name;
        std::function<void(MetalCanvasView&)> apply;
        TunePtr weaker;  // the tune the editor's slider moves
    };
    const Case cases[] = {
        {"lip", [&](MetalCanvasView& c) { c.activateLipRecolor(lip); }, lip->opacityTune},
        {"hair", [&](MetalCanvasView& c) { c.activateHairRecolor(hair); }, hair->opacityTune},
        {"eyelash", [&](MetalCanvasView& c) { c.activateEyelash(lash); }, lash->tune},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasOnScreen s(photo);
        c.apply(*s.canvas);
        core::RunLoop::runUntilIdle();
        const auto full = s.screen();
        const float strong = c.weaker->value, strongSlider = c.weaker->sliderValue;
        c.weaker->value = strong / 3;
        c.weaker->sliderValue = strongSlider / 3;
        test::slide(*s.canvas, 0.3);
        const auto faded = s.screen();
        ASSERT_NE(faded, full);

        s.canvas->undo();
        EXPECT_EQ(s.screen(), full);
        c.weaker->value = strong;
        c.weaker->sliderValue = strongSlider;
        s.canvas->refreshRecolor();
        s.canvas->setSliderValue(0.9);
        EXPECT_EQ(s.screen(), full) << "drawn once, over the picture";
        s.canvas->applyChanges();
        EXPECT_EQ(s.edited(), full);
    }
}

TEST(CanvasMakeupTools, WithoutAnItemAToolIsOnlyMadeCurrent) {
    const auto& photo = test::portraitImage();
    test::analyseWithMasks(photo);
    CanvasOnScreen s(photo);
    const auto before = s.screen();
    s.canvas->activateLipRecolor(nullptr);
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(s.canvas->currentBlend, s.canvas->lipRecolorBlend());
    EXPECT_FALSE(s.canvas->hasChanges()) << "no undo step";
    s.canvas->activateHairRecolor(nullptr);
    s.canvas->activateEyelash(nullptr);
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(s.canvas->currentBlend, s.canvas->eyelashBlend());
    EXPECT_FALSE(s.canvas->hasChanges());
    EXPECT_EQ(MaskManager::shared().faceData(0)->storedEyelashPoints.size(), 6u) << "kept for a cancel";
    s.canvas->applyChanges();
    EXPECT_EQ(s.edited(), before);
}

TEST(CanvasMakeupTools, EditedMasksStayWithTheFaceTheyWereMadeFor) {
    const auto photo = test::facePhoto("2008_001009.jpg");
    ASSERT_NE(photo, nullptr);
    test::analyseWithMasks(photo);
    auto& manager = MaskManager::shared();
    ASSERT_EQ(manager.faceCount(), 2);
    const auto first = manager.faceData(0), second = manager.faceData(1);
    const auto secondHair = second->mask_hair;
    // As the mask editor hands masks back: 1024 × 1024, white over a square.
    const auto square = [](int x0) {
        img::Bitmap mask(1024, 1024);
        mask.mat().setTo(cv::Scalar(0, 0, 0, 255));
        mask.mat()(cv::Rect(x0, 100, 200, 200)).setTo(cv::Scalar::all(255));
        return img::Image::make(std::move(mask));
    };
    const auto whiteAt = [&](const FaceMaskPtr& mask, double fx, double fy) {
        if (!mask || mask->size() != photo->size()) return false;
        return mask->channel(2).at<std::uint8_t>(int(fy * height(photo)), int(fx * width(photo))) == 255;
    };

    CanvasOnScreen s(photo);
    s.canvas->activateHairRecolor(hairColour());
    s.canvas->setRecolorMasks(square(0), nullptr);
    s.canvas->selectFace(1, false);
    EXPECT_TRUE(whiteAt(first->mask_hair, 100.0 / 1024, 200.0 / 1024)) << "the first face's hair is the edited mask";
    EXPECT_EQ(second->mask_hair, secondHair) << "and the second face's is its own";

    s.canvas->activateLipRecolor(lipColour());
    s.canvas->setRecolorMasks(square(600), square(800));
    s.canvas->deactivateTools();
    EXPECT_TRUE(whiteAt(second->mask_lip_lower, 700.0 / 1024, 200.0 / 1024));
    EXPECT_TRUE(whiteAt(second->mask_lip_up, 900.0 / 1024, 200.0 / 1024));
    EXPECT_FALSE(whiteAt(first->mask_lip_lower, 700.0 / 1024, 200.0 / 1024));
}

// A tool that only draws gives its face back the very masks the face had.
TEST(CanvasMakeupTools, ToolsThatOnlyDrawLeaveTheFaceItsOwnMasks) {
    const auto& photo = test::portraitImage();
    test::analyseWithMasks(photo);
    const auto face = MaskManager::shared().faceData(0);
    const FaceMaskPtr before[] = {face->mask_lip_lower, face->mask_lip_up, face->mask_hair};
    ASSERT_TRUE(before[0] && before[1] && before[2]);
    CanvasOnScreen s(photo);
    s.canvas->activateLipRecolor(lipColour());
    s.canvas->applyChanges();
    s.canvas->activateHairRecolor(hairColour());
    s.canvas->applyChanges();
    EXPECT_EQ(face->mask_lip_lower, before[0]);
    EXPECT_EQ(face->mask_lip_up, before[1]);
    EXPECT_EQ(face->mask_hair, before[2]);
}

TEST(CanvasMakeupTools, TheMaskEditorGetsTheToolsMasksAndItsStrokesBecomeTheTools) {
    const auto& photo = test::portraitImage();
    test::analyseWithMasks(photo);
    CanvasOnScreen s(photo);

    // Other tools have no masks to edit.
    s.canvas->applyLookupFilter(photo, Tune::createTuneHair(0.5f, 0, 1));
    const auto none = s.canvas->recolorMasks();
    EXPECT_FALSE(none.picture || none.first || none.second);
    s.canvas->discardChanges();
    s.canvas->activateLipRecolor(lipColour());
    const auto lips = s.canvas->recolorMasks();
    EXPECT_TRUE(lips.picture && lips.first && lips.second);

    s.canvas->activateHairRecolor(hairColour());
    core::RunLoop::runUntilIdle();
    const auto coloured = s.screen();
    auto screen = MaskEditingVC::instantiate();
    const auto link = RecolorMaskEditing::connect(*screen, s.canvas);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(screen->mask2, nullptr) << "the hair tool has one mask";
    EXPECT_EQ(test::bytesOf(*screen->image->pixels()), s.edited());

    // A stroke across the bottom of the photo, where there is no hair, then Done.
    auto window = ui::test::makeWindow(390, 844);
    auto editor = std::make_shared<ui::ViewController>();
    window->setRootViewController(editor);
    window->makeKeyAndVisible();
    editor->present(screen, false);
    window->layoutIfNeeded();
    auto& surface = *screen->containerView->drawingView;
    const auto finger = [&](core::Point2D onPhoto) {
        return surface.convertPointTo({onPhoto.x, onPhoto.y + *surface.offsetDistanceInPixel}, nullptr);
    };
    ui::test::Finger(*window).drag(finger({60, 480}), finger({450, 480}), 8);
    const core::Rect2D done = screen->doneButton->bounds();
    ui::test::Finger(*window).tap(screen->doneButton->convertPointTo({done.midX(), done.midY()}, nullptr));
    core::RunLoop::runUntilIdle();

    const auto recoloured = s.screen();
    test::writePng(recoloured, width(photo), height(photo), "canvas_makeup_hair_edited_mask.png");
    const cv::Mat band = changed(recoloured, coloured, photo)(cv::Rect(100, 470, 300, 20));
    EXPECT_GT(cv::countNonZero(band), 300 * 20 / 2) << "the stroke is coloured now";
    EXPECT_EQ(s.canvas->hairRecolorBlend()->maskTexture->width(), width(photo)) << "masks stay the photo's size";
}

TEST(CanvasMakeupTools, OnATwoFacePhotoEachToolActsOnTheChosenFaceOnly) {
    const auto photo = test::facePhoto("2008_001009.jpg");
    ASSERT_NE(photo, nullptr);
    test::analyseWithMasks(photo);
    ASSERT_EQ(MaskManager::shared().faceCount(), 2);
    for (const int chosen : {0, 1}) {
        for (const MakeupToolCase& tool : tools(photo)) {
            SCOPED_TRACE(std::string(tool.name) + " on face " + std::to_string(chosen));
            CanvasOnScreen s(photo);
            const auto before = s.screen();
            s.canvas->selectFace(chosen, false);
            tool.apply(*s.canvas);
            core::RunLoop::runUntilIdle();
            const auto shown = s.screen();
            test::writePng(shown, width(photo), height(photo),
                           "canvas_makeup_two_faces_" + std::string(tool.name) + "_" + std::to_string(chosen) + ".png");
            const cv::Mat moved = changed(shown, before, photo);
            EXPECT_GT(cv::countNonZero(moved), tool.least / 3);
            EXPECT_EQ(cv::countNonZero(moved & ~tool.reach(*MaskManager::shared().faceData(chosen))), 0);
        }
    }
}

TEST(CanvasMakeupTools, DraggingAnEyelashHandleMovesTheLashAndCancellingPutsItBack) {
    const auto& photo = test::portraitImage();
    test::analyseWithMasks(photo);
    CanvasOnScreen s(photo);
    const auto face = MaskManager::shared().faceData(0);
    s.canvas->activateEyelash(nullptr);  // the tool starts: the points are kept
    s.canvas->activateEyelash(eyelashes());
    core::RunLoop::runUntilIdle();
    const auto drawn = s.screen();
    const auto undoable = s.canvas->hasChanges();

    s.canvas->toggleEyelashEditing();
    ASSERT_FALSE(s.canvas->eyelashViewMode);
    ASSERT_EQ(s.canvas->subviews().size(), 6u);
    const auto corner = face->landmark->pointAtIndex(8);  // the first eye's outer corner
    const core::Point2D to{corner.x - 18, corner.y + 6};
    s.stroke(corner, to, 6);
    EXPECT_EQ(face->landmark->pointAtIndex(8), to);
    EXPECT_EQ(face->eyeLashEditingControlView->front()->center(), to);
    const auto dragged = s.screen();
    const auto window = ui::Compositor::render(*s.window, 2, true);
    ASSERT_TRUE(window);
    img::Image::make(img::Bitmap(window->mat().clone()))->writePNG(test::outputPath("canvas_eyelash_handles.png"));
    test::writePng(dragged, width(photo), height(photo), "canvas_eyelash_dragged.png");

    // The lash of that eye followed the corner out and down; the other eye's stayed.
    const cv::Mat was = changed(drawn, s.edited(), photo), now = changed(dragged, s.edited(), photo);
    const double middle = (face->landmark->pointAtIndex(12).x + face->landmark->pointAtIndex(16).x) / 2;
    const cv::Rect firstEye(0, 0, int(middle), height(photo)), secondEye(int(middle), 0, width(photo) - int(middle), height(photo));
    writeZoomed(dragged, photo, boxOf(now | was) + cv::Size(20, 20) - cv::Point(10, 10), "canvas_eyelash_dragged_zoomed.png");
    EXPECT_LT(boxOf(now(firstEye)).x, boxOf(was(firstEye)).x - 10);
    EXPECT_EQ(cv::countNonZero(changed(dragged, drawn, photo)(secondEye)), 0);
    EXPECT_EQ(s.canvas->hasChanges(), undoable) << "moving handles paints nothing and adds no step";

    // Dragged off the picture, the corner stops at its edge and the lash is still drawn.
    s.stroke(to, {-300, to.y}, 4);
    EXPECT_EQ(face->landmark->pointAtIndex(8).x, 0);
    EXPECT_GT(cv::countNonZero(changed(s.screen(), s.edited(), photo)(firstEye)), 50);

    s.canvas->endEyelashEditing(false);
    EXPECT_TRUE(s.canvas->eyelashViewMode);
    EXPECT_TRUE(s.canvas->subviews().empty());
    EXPECT_EQ(face->landmark->pointAtIndex(8), corner);
    EXPECT_EQ(s.screen(), drawn) << "the lash is back where it was";

    // Kept edits stay; toggling twice shows and removes the handles.
    s.canvas->toggleEyelashEditing();
    s.stroke(corner, to, 3);
    s.canvas->endEyelashEditing(true);
    EXPECT_EQ(face->landmark->pointAtIndex(8), to);
    EXPECT_TRUE(face->storedEyelashPoints.empty());
    s.canvas->toggleEyelashEditing();
    s.canvas->toggleEyelashEditing();
    EXPECT_TRUE(s.canvas->eyelashViewMode);
    EXPECT_TRUE(s.canvas->subviews().empty());
}

TEST(CanvasMakeupTools, HandlesKeepTheirSizeOnTheScreenAndGoWithTheTool) {
    const auto& photo = test::portraitImage();
    test::analyseWithMasks(photo);
    CanvasOnScreen s(photo);
    s.canvas->activateEyelash(eyelashes());
    s.canvas->toggleEyelashEditing();
    s.canvas->updateEyelashHandles(4);
    for (const auto& handle : s.canvas->subviews()) EXPECT_DOUBLE_EQ(handle->frame().width(), 2.5);
    // Leaving the tool, or the face, leaves handle editing.
    s.canvas->selectFace(0, false);
    EXPECT_TRUE(s.canvas->eyelashViewMode);
    EXPECT_TRUE(s.canvas->subviews().empty());
    s.canvas->activateEyelash(eyelashes());
    s.canvas->toggleEyelashEditing();
    s.canvas->discardChanges();
    EXPECT_TRUE(s.canvas->eyelashViewMode);
    EXPECT_TRUE(s.canvas->subviews().empty());
}

TEST(CanvasMakeupTools, WithoutAFaceOrMasksNothingIsDrawnAndNothingBreaks) {
    // A photo without people, and the portrait before its masks are built.
    const auto dogs = test::facePhoto("no-people-dogs.jpg");
    ASSERT_NE(dogs, nullptr);
    {
        test::analyseWithMasks(dogs);
        ASSERT_EQ(MaskManager::shared().faceCount(), 0);
        CanvasOnScreen s(dogs);
        const auto before = s.screen();
        for (const MakeupToolCase& tool : tools(dogs)) {
            SCOPED_TRACE(tool.name);
            tool.apply(*s.canvas);
            s.stroke({40, 40}, {120, 90});
            EXPECT_EQ(s.screen(), before);
        }
        s.canvas->toggleEyelashEditing();
        EXPECT_TRUE(s.canvas->subviews().empty());
        s.stroke({40, 40}, {120, 90});
        s.canvas->endEyelashEditing(false);
        EXPECT_TRUE(s.canvas->eyelashViewMode);
        EXPECT_EQ(s.screen(), before);
        s.canvas->setRecolorMasks(nullptr, nullptr);
        EXPECT_FALSE(s.canvas->recolorMasks().picture);
    }
    const auto& photo = test::portraitImage();
    auto& manager = MaskManager::shared();
    manager.image = photo;
    manager.processImageWithCallback([] {});
    CanvasOnScreen s(photo);
    const auto before = s.screen();
    s.canvas->activateLipRecolor(lipColour());
    s.canvas->activateHairRecolor(hairColour());
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(s.screen(), before);
    EXPECT_FALSE(s.canvas->hasChanges()) << "no step for what was not drawn";

    // The masks built while the tool was up are taken at the next item.
    int pending = 1;
    manager.faceData(0)->processLipMask(photo, [&] { --pending; });
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return pending == 0; }, 300));
    s.canvas->activateLipRecolor(lipColour());
    core::RunLoop::runUntilIdle();
    EXPECT_GT(cv::countNonZero(changed(s.screen(), before, photo)), 300);
    s.canvas->deactivateTools();
    EXPECT_TRUE(manager.faceData(0)->mask_lip_lower) << "kept by the face";
    EXPECT_FALSE(manager.faceData(0)->mask_hair) << "no mask made up for the hair";
}

namespace {

void drag(CanvasOnScreen<>& s, core::Point2D from, core::Point2D by) { s.stroke(from, {from.x + by.x, from.y + by.y}, 6); }

// Warps of the portrait's mouth, each step applied, given the corner of the mouth (point 54 of 68).
struct MouthWarp {
    const char* name;
    std::function<void(CanvasOnScreen<>&, core::Point2D corner)> steps;
};
const MouthWarp kMouthWarps[] = {
    {"a reshape stroke dragging a mouth corner and a smile step",
     [](CanvasOnScreen<>& s, core::Point2D corner) {
         s.canvas->activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE);
         drag(s, corner, {14, -10});
         s.canvas->applyChanges();
         s.canvas->selectFace(0, false);
         s.canvas->activateFaceBlend(FaceBlendFeature::smile, Tune::createTune(0, -1, 1));
         test::slide(*s.canvas, 1.0);
         s.canvas->applyChanges();
     }},
    {"a reshape stroke dragging a mouth corner, then another below it",
     [](CanvasOnScreen<>& s, core::Point2D corner) {
         s.canvas->activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE);
         drag(s, corner, {14, -10});
         s.canvas->applyChanges();
         s.canvas->activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE);
         drag(s, {corner.x - 20, corner.y + 6}, {-6, 12});
         s.canvas->applyChanges();
     }},
    {"reshape and refine strokes, one undone and redone, one undone",
     [](CanvasOnScreen<>& s, core::Point2D corner) {
         s.canvas->activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE);
         drag(s, corner, {14, -10});
         drag(s, {corner.x - 30, corner.y + 4}, {-8, 6});
         s.canvas->undo();
         s.canvas->redo();
         s.canvas->activateReshape(ReshapeType::REFINE, ReshapeType::RESHAPE_1);
         drag(s, {corner.x - 15, corner.y + 8}, {0, 12});
         s.canvas->undo();
         s.canvas->applyChanges();
     }},
    {"a reshape stroke, the reshape reset, the reset undone, redone and undone again",
     [](CanvasOnScreen<>& s, core::Point2D corner) {
         s.canvas->activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE);
         drag(s, corner, {14, 20});
         s.canvas->resetReshape();
         s.canvas->undo();
         s.canvas->redo();
         s.canvas->undo();
         s.canvas->applyChanges();
     }},
};

// The portrait's face found afresh, its points as found, and where a picture put through the warp
// shows its lips: its lip masks (the upper as the picture's red, the lower as its green) put
// through the same steps on a canvas of their own. The face's masks and points, which the steps
// move along, are put back. No face when the face or its lip masks were not found.
struct WarpedLips {
    std::shared_ptr<FaceData> face;
    FaceLandMark pointsAsFound;
    cv::Mat upper, lower;

    cv::Mat both() const { return cv::max(upper, lower); }
    core::Point2D corner() const {
        const auto& points = pointsAsFound.landmarks68();
        return {points[54].x, points[54].y};
    }
};
WarpedLips lipsThrough(const MouthWarp& warp, const img::ImagePtr& photo) {
    test::analyseWithMasks(photo);
    const auto face = MaskManager::shared().faceData(0);
    if (!face || !face->landmark || !face->mask_lip_up || !face->mask_lip_lower) return {};
    const auto red = [](const FaceMaskPtr& mask) { return mask->channel(2); };
    const FaceMaskPtr kept[] = {face->mask_lip_up, face->mask_lip_lower, face->mask_hair, face->mask_beard};
    WarpedLips lips{face, *face->landmark, {}, {}};
    cv::Mat picture, warped[4];
    cv::merge(std::vector<cv::Mat>{cv::Mat::zeros(red(kept[0]).size(), CV_8U), red(kept[1]), red(kept[0]),
                                   cv::Mat(red(kept[0]).size(), CV_8U, cv::Scalar(255))},
              picture);
    {
        CanvasOnScreen truth(img::Image::make(img::Bitmap(picture)));
        warp.steps(truth, lips.corner());
        core::RunLoop::runUntilIdle();
        auto edited = truth.edited();
        cv::split(cv::Mat(height(photo), width(photo), CV_8UC4, edited.data()), warped);
    }
    face->mask_lip_up = kept[0];
    face->mask_lip_lower = kept[1];
    face->mask_hair = kept[2];
    face->mask_beard = kept[3];
    *face->landmark = lips.pointsAsFound;
    lips.upper = warped[2];
    lips.lower = warped[1];
    return lips;
}

}  // namespace

// Warps applied, then a lip colour: the colour lands on the lips as they are now. The truth is
// the lip masks themselves put through the same steps on a canvas of their own.
TEST(CanvasMakeupTools, TheLipColourFollowsTheLipsThroughReshapesAndASmile) {
    const auto photo = test::portraitImage();
    for (const MouthWarp& c : kMouthWarps) {
        SCOPED_TRACE(c.name);
        const WarpedLips truth = lipsThrough(c, photo);
        ASSERT_TRUE(truth.face) << "the face and its lips found";
        const auto& face = truth.face;
        const FaceLandMark& keptPoints = truth.pointsAsFound;
        const cv::Mat warpedLips = truth.both();

        CanvasOnScreen s(photo);
        c.steps(s, truth.corner());
        core::RunLoop::runUntilIdle();
        const auto before = s.screen();
        s.canvas->activateLipRecolor(lipColour());
        const auto coloured = s.screen();
        writeZoomed(coloured, photo, boxOf(warpedLips > 0) + cv::Size(40, 40) - cv::Point(20, 20),
                    "canvas_lip_colour_after_warps_" + std::to_string(&c - kMouthWarps) + ".png");
        const test::LipsArea lipsNow(warpedLips);
        const cv::Mat& near = lipsNow.near;
        EXPECT_TRUE(lipsNow.covered(changed(coloured, before, photo))) << "the lips as they are now are coloured";
        // The face's masks went through the same steps.
        for (const auto& [mask, lips] : {std::pair{face->mask_lip_up, truth.upper}, std::pair{face->mask_lip_lower, truth.lower}}) {
            cv::Mat gap;
            cv::absdiff(mask->channel(2), lips, gap);
            double largest = 0;
            cv::minMaxLoc(gap, nullptr, &largest);
            EXPECT_LE(largest, 1);
        }
        // And the points of the mouth: on the lips as they are now, the dragged corner with them.
        const auto& moved68 = face->landmark->landmarks68();
        for (int i = 48; i < 60; ++i) {
            SCOPED_TRACE(i);
            const cv::Point at(int(moved68[i].x), int(moved68[i].y));
            ASSERT_TRUE(cv::Rect(0, 0, near.cols, near.rows).contains(at));
            EXPECT_TRUE(near.at<std::uint8_t>(at)) << "on the lips";
        }
        EXPECT_GT(moved68[54].x - keptPoints.landmarks68()[54].x, 3) << "the corner went with the drag";
        // The face's own points went the same way: one that stood where one of the 68 stood stands
        // where that one is now.
        int shared = 0;
        for (int i = 0; i < keptPoints.numberOfPoint(); ++i)
            for (std::size_t k = 0; k < moved68.size(); ++k)
                if (keptPoints.pointAtIndex(i) == keptPoints.landmarks68()[k]) {
                    ++shared;
                    EXPECT_EQ(face->landmark->pointAtIndex(i), moved68[k]) << "point " << i;
                }
        EXPECT_GT(shared, 0);
    }
}

// Warps applied, then lip masks made as the editor makes them on a warped picture: on the photo
// as found, from the faces' points as found, then warped as the picture was. They land on the lips
// where the warped picture shows them, also after two warps, where the warp since the faces were
// found is one warp taken on from another. The truth is the lips as found put through the same
// steps on a canvas of their own.
TEST(CanvasMakeupTools, LipMasksMadeFromTheFacesAsFoundLandOnTheLipsOfTheWarpedPicture) {
    const auto photo = test::facePhoto("closeup-hair.jpg");
    for (const MouthWarp& c : kMouthWarps) {
        SCOPED_TRACE(c.name);
        const WarpedLips truth = lipsThrough(c, photo);
        ASSERT_TRUE(truth.face) << "the face and its lips found";
        const auto& face = truth.face;

        CanvasOnScreen s(photo);
        c.steps(s, truth.corner());
        core::RunLoop::runUntilIdle();
        const img::ImagePtr asFound = s.canvas->photoAsFound();
        ASSERT_EQ(asFound, photo) << "a warp since the faces were found";
        face->mask_lip_up.reset();
        face->mask_lip_lower.reset();
        int pending = 1;
        s.canvas->withPointsAsFound([&] { face->processLipMask(asFound, [&] { --pending; }); });
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return pending == 0; }, 300));
        ASSERT_TRUE(face->mask_lip_up && face->mask_lip_lower) << "the lips were found";
        for (const auto& [made, lips] : {std::pair{face->mask_lip_up, truth.upper}, std::pair{face->mask_lip_lower, truth.lower}}) {
            const cv::Mat landed = s.canvas->warpedAsPicture(made)->channel(2);
            EXPECT_TRUE(test::LipsArea(lips).covered(landed > 128)) << "the mask made lies on the lips as they are now";
        }
    }
}

// A reshape stroke and a smile step applied, the faces' geometry taken before and after each:
// each geometry put back, in any order, brings back the very masks of its time, its points, and
// the warps since the faces were found (a mask made on the photo as found is warped as the
// picture then was, or not at all before the first warp).
TEST(CanvasMakeupTools, TheFacesGeometryOfEachWarpedPictureComesBackWithItsMasksPointsAndWarp) {
    const auto photo = test::portraitImage();
    test::analyseWithMasks(photo);
    const auto face = MaskManager::shared().faceData(0);
    ASSERT_TRUE(face && face->mask_lip_up && face->mask_hair);
    const FaceMaskPtr found = face->mask_lip_up;
    const auto& points = face->landmark->landmarks68();
    const core::Point2D corner{points[54].x, points[54].y};
    CanvasOnScreen s(photo);
    struct Kept {
        std::shared_ptr<const FaceGeometry> geometry;
        FaceMaskPtr lip, hair;
        FaceLandMark points;
        cv::Mat foundLipWarped;  // the lip mask as found, warped as the picture was
    };
    std::vector<Kept> kept;
    const auto keep = [&] {
        kept.push_back({s.canvas->faceGeometry(), face->mask_lip_up, face->mask_hair, *face->landmark,
                        s.canvas->warpedAsPicture(found)->channel(2)});
    };
    keep();
    EXPECT_FALSE(s.canvas->warpedSince(*kept[0].geometry));
    s.canvas->activateReshape(ReshapeType::RESHAPE_1, ReshapeType::REFINE);
    s.stroke(corner, {corner.x + 14, corner.y + 20}, 6);
    s.canvas->applyChanges();
    EXPECT_TRUE(s.canvas->warpedSince(*kept[0].geometry));
    keep();
    s.canvas->selectFace(0, false);
    s.canvas->activateFaceBlend(FaceBlendFeature::smile, Tune::createTune(0, -1, 1));
    test::slide(*s.canvas, 1.0);
    s.canvas->applyChanges();
    core::RunLoop::runUntilIdle();
    EXPECT_TRUE(s.canvas->warpedSince(*kept[1].geometry));
    keep();
    ASSERT_NE(kept[1].lip, kept[0].lip);
    ASSERT_NE(kept[2].lip, kept[1].lip);
    ASSERT_GT(cv::norm(kept[2].foundLipWarped, kept[1].foundLipWarped, cv::NORM_L1), 0) << "the smile moved the lips";

    for (const int step : {1, 0, 2, 1}) {
        SCOPED_TRACE(step);
        s.canvas->restoreFaceGeometry(*kept[step].geometry);
        EXPECT_FALSE(s.canvas->warpedSince(*kept[step].geometry));
        EXPECT_EQ(face->mask_lip_up, kept[step].lip) << "the mask of the time, not a copy";
        EXPECT_EQ(face->mask_hair, kept[step].hair);
        EXPECT_TRUE(face->landmark->landmarkPoint() == kept[step].points.landmarkPoint());
        EXPECT_TRUE(face->landmark->landmarks68() == kept[step].points.landmarks68());
        EXPECT_EQ(bool(s.canvas->photoAsFound()), step > 0) << "a warp since the faces were found";
        EXPECT_EQ(cv::norm(s.canvas->warpedAsPicture(found)->channel(2), kept[step].foundLipWarped, cv::NORM_INF), 0);
    }
}
