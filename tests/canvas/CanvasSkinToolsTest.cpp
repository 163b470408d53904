// Heal, smoothing, the automatic retouch and teeth whitening on the canvas, driven by a finger and
// as the editor drives them, on the real portrait and the test photos.
#include <algorithm>
#include <future>
#include <opencv2/imgproc.hpp>

#include "face/ColorSpaces.hpp"
#include "platform/filters/GaussianBlur.hpp"
#include "tests/canvas/CanvasHostTestSupport.hpp"
#include "tests/canvas/CanvasTestSupport.hpp"
#include "tests/canvas/FacePhotos.hpp"

using namespace pellix;
using test::CanvasOnScreen;

namespace {

// Counts the host's progress animations.
struct CountingHost : test::CanvasHost {
    int progress = 0;
    void showProgressAnimation() override { ++progress; }
};

cv::Mat matOf(const test::Bytes& bytes, const img::ImagePtr& photo) {
    return cv::Mat(int(photo->size().height), int(photo->size().width), CV_8UC4, const_cast<std::uint8_t*>(bytes.data()));
}

// The photo's first face, analysed with its masks, once its teeth mask is built; none when it is not.
std::shared_ptr<FaceData> firstFaceWithTeeth(const img::ImagePtr& photo) {
    test::analyseWithMasks(photo);
    const auto face = MaskManager::shared().faceData(0);
    if (!face) return nullptr;
    bool built = false;
    face->processTeethMask(photo, [&] { built = true; });
    if (!core::RunLoop::runUntil([&] { return built; }, 300)) return nullptr;
    return face->mask_teeth ? face : nullptr;
}

// The portrait with a dark 40-pixel spot on its left cheek, and where it lies.
struct Blemish {
    img::ImagePtr photo;
    cv::Point centre;
    static constexpr int radius = 20;
    Blemish() {
        test::analyseWithMasks(test::portraitImage());
        const auto& points = MaskManager::shared().landmarkList.front()->landmarks68();
        centre = cv::Point(int((points[2].x + points[31].x) / 2), int((points[2].y + points[31].y) / 2));
        cv::Mat pixels = test::portraitImage()->uprightBitmap().mat().clone();
        cv::circle(pixels, centre, radius, cv::Scalar(40, 30, 60, 255), cv::FILLED, cv::LINE_AA);
        photo = img::Image::make(img::Bitmap(pixels));
    }
    cv::Rect box(int grow = 0) const {
        return {centre.x - radius - grow, centre.y - radius - grow, 2 * (radius + grow), 2 * (radius + grow)};
    }
    // The mean brightness of a box of a picture.
    static double brightness(const cv::Mat& picture, cv::Rect where) {
        cv::Mat grey;
        cv::cvtColor(picture(where), grey, cv::COLOR_BGRA2GRAY);
        return cv::mean(grey)[0];
    }
    // The skin in a ring around the spot.
    double skinAround(const cv::Mat& picture) const {
        cv::Mat grey, ring = cv::Mat::zeros(picture.size(), CV_8U);
        cv::cvtColor(picture, grey, cv::COLOR_BGRA2GRAY);
        cv::circle(ring, centre, radius + 12, cv::Scalar(255), 6);
        return cv::mean(grey, ring)[0];
    }
};

// A heal stroke across the spot, the brush wide enough to cover it in one pass.
void strokeAcross(CanvasOnScreen<>& s, const Blemish& b, double zoom) {
    s.canvas->setZoomScale(zoom);
    s.canvas->brushShader()->setBrushScale(100);
    s.stroke({b.centre.x - 8.0, double(b.centre.y)}, {b.centre.x + 8.0, double(b.centre.y)}, 6);
}

// Local texture: the spread of the picture's Laplacian over a box.
double texture(const cv::Mat& picture, cv::Rect where) {
    cv::Mat grey, laplacian;
    cv::cvtColor(picture(where), grey, cv::COLOR_BGRA2GRAY);
    cv::Laplacian(grey, laplacian, CV_32F);
    cv::Scalar mean, deviation;
    cv::meanStdDev(laplacian, mean, deviation);
    return deviation[0];
}

img::ImagePtr retouchNow(MetalCanvasView& canvas, bool* answered = nullptr) {
    std::optional<img::ImagePtr> before;
    canvas.applyAutoRetouch([&](const img::ImagePtr& picture) { before = picture; });
    EXPECT_TRUE(core::RunLoop::runUntil([&] { return before.has_value(); }, 300));
    if (answered) *answered = before.has_value();
    return before.value_or(nullptr);
}

}  // namespace

TEST(CanvasSkinTools, AHealStrokeInpaintsTheBlemishAtEveryZoomAndBlendsItInByHalf) {
    const Blemish b;
    for (const double zoom : {1.0, 4.0}) {
        SCOPED_TRACE(zoom);
        CanvasOnScreen s(b.photo);
        s.canvas->activateHeal();
        const auto before = s.screen();
        strokeAcross(s, b, zoom);
        core::RunLoop::runUntilIdle();
        const auto healed = s.screen();
        test::writePng(healed, 512, 512, zoom < 4 ? "canvas_heal_zoom1.png" : "canvas_heal_zoom4.png");
        const cv::Mat after = matOf(healed, b.photo), original = matOf(before, b.photo);
        cv::Mat zoomed;
        cv::resize(after(b.box(30)), zoomed, {}, 4, 4, cv::INTER_NEAREST);
        img::Image::make(img::Bitmap(zoomed.clone()))
            ->writePNG(test::outputPath(zoom < 4 ? "canvas_heal_zoom1_zoomed.png" : "canvas_heal_zoom4_zoomed.png"));
        // The stroke end blends at half: the spot goes halfway to the skin around it.
        const double spot = Blemish::brightness(after, b.box(-6)), dark = Blemish::brightness(original, b.box(-6));
        const double skin = b.skinAround(original);
        EXPECT_NEAR(spot, (dark + skin) / 2, 8) << "the dark spot is filled in with the skin around it, by half";
        // Only around the stroke.
        const auto d = test::difference(healed, before, 512, {b.box(40).x, b.box(40).y, b.box(40).br().x, b.box(40).br().y});
        EXPECT_GT(d.total, 200);
        EXPECT_EQ(d.total, d.inside);
        EXPECT_TRUE(s.canvas->hasChanges()) << "one undo step";
        s.canvas->undo();
        EXPECT_EQ(s.screen(), before);
        s.canvas->redo();
        EXPECT_EQ(s.screen(), healed);
        s.canvas->applyChanges();
        EXPECT_EQ(s.edited(), healed);
    }
}

TEST(CanvasSkinTools, DabsOnASmallDarkSpotOnRealSkinTakeItAwayAndKeepTheSkinsGrain) {
    // A dark spot of 9 pixels on the portrait's cheek, dabbed a few times as a user heals it.
    const auto& portrait = test::portraitImage();
    test::analyseWithMasks(portrait);
    const auto& points = MaskManager::shared().landmarkList.front()->landmarks68();
    // Under the eye, halfway from the face's edge to the nose.
    const cv::Point centre(int((points[1].x + points[29].x) / 2), int((points[1].y + points[29].y) / 2));
    cv::Mat spotted = portrait->uprightBitmap().mat().clone();
    const cv::Rect spot(centre.x - 1, centre.y - 1, 3, 3);
    spotted(spot) -= cv::Scalar(70, 70, 70, 0);
    const auto photo = img::Image::make(img::Bitmap(spotted));
    CanvasOnScreen s(photo);
    s.canvas->activateHeal();
    s.canvas->brushShader()->setBrushScale(16);
    for (int dab = 0; dab < 4; ++dab) s.stroke({centre.x - 1.0, double(centre.y)}, {centre.x + 1.0, double(centre.y)}, 2);
    const auto shown = s.screen();
    const cv::Mat healed = matOf(shown, photo);
    cv::Mat zoomed;
    cv::hconcat(spotted(cv::Rect(centre.x - 20, centre.y - 20, 40, 40)), healed(cv::Rect(centre.x - 20, centre.y - 20, 40, 40)), zoomed);
    cv::resize(zoomed, zoomed, {}, 6, 6, cv::INTER_NEAREST);
    img::Image::make(img::Bitmap(zoomed.clone()))->writePNG(test::outputPath("canvas_heal_small_spot.png"));

    cv::Mat grey;
    cv::cvtColor(healed, grey, cv::COLOR_BGRA2GRAY);
    cv::Mat ring = cv::Mat::zeros(grey.size(), CV_8U);
    cv::circle(ring, centre, 9, cv::Scalar(255), 4);
    std::vector<std::uint8_t> around;
    for (int y = 0; y < grey.rows; ++y)
        for (int x = 0; x < grey.cols; ++x)
            if (ring.at<std::uint8_t>(y, x)) around.push_back(grey.at<std::uint8_t>(y, x));
    std::nth_element(around.begin(), around.begin() + long(around.size() / 2), around.end());
    const double median = around[around.size() / 2];
    EXPECT_NEAR(cv::mean(grey(spot))[0], median, 4) << "the spot is gone";
    // The grain (what a 2-pixel blur takes away) where the dabs healed, against the skin's around.
    const auto grain = [](const cv::Mat& picture, const cv::Mat& where) {
        cv::Mat grey, smooth, fine;
        cv::cvtColor(picture, grey, cv::COLOR_BGRA2GRAY);
        grey.convertTo(grey, CV_32F);
        cv::GaussianBlur(grey, smooth, {0, 0}, 2);
        cv::Scalar mean, spread;
        cv::meanStdDev(grey - smooth, mean, spread, where);
        return spread[0];
    };
    cv::Mat dabbed = cv::Mat::zeros(grey.size(), CV_8U);
    cv::circle(dabbed, centre, 4, cv::Scalar(255), cv::FILLED);
    EXPECT_GE(grain(healed, dabbed), grain(healed, ring) / 2) << "not a flat disc";
}

// Heal at the editor's fitted zoom over a brown dot on the cheek of the close-up photo, driven as
// the editor drives it (the host's scroll view hands the finger to the canvas). At that zoom the
// brush paints a wide area around the dot; the disc healed in it is one piece, with no line or
// step where the fill from either side meets or where a crease beside it came in with the skin's
// grain: on the screen, after undo and redo, and in the applied picture.
TEST(CanvasSkinTools, AHealAtTheFittedZoomLeavesTheHealedDiscInOnePiece) {
    cv::Mat spotted = test::facePhoto("closeup-hair.jpg")->uprightBitmap().mat().clone();
    const cv::Point dot(152, 484);
    constexpr int radius = 5;
    cv::circle(spotted, dot, radius, cv::Scalar(40, 60, 100, 255), cv::FILLED, cv::LINE_AA);
    const auto photo = img::Image::make(img::Bitmap(spotted));
    test::HostOnScreen s(photo);
    s.host->setPanEnabled(false);
    s.host->setShouldControlTouch(true);
    s.host->activateHeal();
    ASSERT_LT(s.scroll().zoomScale(), 1) << "the photo fitted to the screen";
    const auto before = s.screen();
    s.finger.drag(s.onScreen({dot.x - 8.0, double(dot.y)}), s.onScreen({dot.x + 8.0, double(dot.y)}), 6);
    core::RunLoop::runUntilIdle();
    const auto healed = s.screen();
    const cv::Mat after = matOf(healed, photo), original = matOf(before, photo);
    const cv::Rect around(dot.x - 40, dot.y - 30, 80, 60);
    cv::Mat pair;
    cv::hconcat(original(around), after(around), pair);
    cv::resize(pair, pair, {}, 6, 6, cv::INTER_NEAREST);
    img::Image::make(img::Bitmap(pair))->writePNG(test::outputPath("canvas_heal_fitted_zoom_disc.png"));

    // Inside the disc: the change halfway to the skin, alike on its two sides and, but for the
    // skin's own shading downwards, on its upper and lower halves.
    cv::Mat now, was, change;
    cv::cvtColor(after, now, cv::COLOR_BGRA2GRAY);
    cv::cvtColor(original, was, cv::COLOR_BGRA2GRAY);
    cv::subtract(now, was, change, cv::noArray(), CV_32F);
    const int inner = radius - 2;
    const auto changeIn = [&](int x, int y, int width, int height) {
        return cv::mean(change(cv::Rect(dot.x + x, dot.y + y, width, height)))[0];
    };
    const double left = changeIn(-inner, -inner, inner, 2 * inner + 1), right = changeIn(1, -inner, inner, 2 * inner + 1);
    const double upper = changeIn(-inner, -inner, 2 * inner + 1, inner), lower = changeIn(-inner, 1, 2 * inner + 1, inner);
    EXPECT_GT(std::min(left, right), 30) << "the dot is lightened towards the skin";
    EXPECT_LT(std::abs(left - right), 2) << "the left and right halves of the disc alike";
    EXPECT_LT(std::abs(upper - lower), 4.5) << "the upper and lower halves of the disc alike";

    s.host->undo();
    EXPECT_EQ(s.screen(), before);
    s.host->redo();
    EXPECT_EQ(s.screen(), healed);
    s.host->commitChanges();
    EXPECT_EQ(s.edited(), healed);
}

TEST(CanvasSkinTools, AHealTapThatPaintsNothingMakesNoStep) {
    const Blemish b;
    CanvasOnScreen s(b.photo);
    s.canvas->activateHeal();
    const auto before = s.screen();
    s.finger.tap({double(b.centre.x), double(b.centre.y)});
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(s.screen(), before);
    EXPECT_FALSE(s.canvas->hasChanges());
}

TEST(CanvasSkinTools, HealWithEraseModeOnDrawsNothingAtTheLiftButStillMakesAStep) {
    const Blemish b;
    CanvasOnScreen s(b.photo);
    s.canvas->activateHeal();
    s.canvas->setEraseMode(true);
    EXPECT_FLOAT_EQ(s.canvas->brushShader()->getBrushDrawnTextureIntensity(), 0.5f);
    EXPECT_EQ(s.canvas->drawingMode(), 1);
    const auto before = s.edited();
    strokeAcross(s, b, 4);
    EXPECT_EQ(s.screen(), before) << "erasing over an unhealed picture gives it back";
    EXPECT_TRUE(s.canvas->hasChanges());
    s.canvas->setEraseMode(false);
    EXPECT_FLOAT_EQ(s.canvas->brushShader()->getBrushDrawnTextureIntensity(), 0.2f);
}

// The host of a canvas whose stroke ends work on the whole picture: at each lift it tells the
// brush that anything may lie anywhere in its textures, so nothing is limited to painted tiles.
struct WholePictureHost : test::CanvasHost {
    std::weak_ptr<MetalCanvasView> canvas;
    bool handleTouchesEnded(const ui::TouchSet&, const ui::TouchEvent&) override {
        if (const auto c = canvas.lock()) c->brushShader()->texturesWritten();
        return false;
    }
};

TEST(CanvasSkinTools, AStrokeEndKeepsShowsAndUndoesWhatItDoesOnTheWholePicture) {
    // Two canvases take the same touches; on one every stroke end works on the whole picture.
    // The kept strokes, the result, the mask, the screen and the undo steps must agree pixel for
    // pixel after every step.
    const Blemish b;
    enum class Kind { stroke, tap, undo, redo, eraseOn, eraseOff, chooseTool };
    struct Step {
        Kind kind;
        core::Point2D from{}, to{};
    };
    const auto stroke = [](double x0, double y0, double x1, double y1) { return Step{Kind::stroke, {x0, y0}, {x1, y1}}; };
    const double cx = b.centre.x, cy = b.centre.y;
    struct Case {
        const char* what;
        bool smoothing;
        double zoom;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"two heal strokes over the blemish, undone and redone", false, 4,
         {stroke(cx - 8, cy, cx + 8, cy), stroke(cx, cy + 10, cx + 40, cy + 30), {Kind::undo}, {Kind::undo},
          {Kind::redo}, {Kind::redo}}},
        {"heal strokes at the corners and edges", false, 4,
         {stroke(2, 2, 30, 5), stroke(510, 510, 480, 500), stroke(0, 256, 10, 300), stroke(505, 3, 511, 0),
          {Kind::undo}, {Kind::redo}}},
        {"heal strokes at zoom 1", false, 1,
         {stroke(cx - 8, cy, cx + 8, cy), stroke(500, 10, 511, 40), {Kind::undo}, {Kind::redo}}},
        {"smoothing strokes", true, 1, {stroke(cx - 8, cy, cx + 8, cy), stroke(20, 490, 200, 505), {Kind::undo}}},
        {"a heal stroke, an erasing stroke over it, a tap", false, 4,
         {stroke(cx - 8, cy, cx + 8, cy), {Kind::eraseOn}, stroke(cx, cy - 20, cx, cy + 20), {Kind::eraseOff},
          {Kind::tap, {cx + 60, cy}}, {Kind::undo}, {Kind::redo}}},
        {"a heal stroke, the tool chosen again, a tap", false, 4,
         {stroke(cx - 8, cy, cx + 8, cy), {Kind::chooseTool}, {Kind::tap, {cx, cy}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CanvasOnScreen limited(b.photo), whole(b.photo);
        const auto host = std::make_shared<WholePictureHost>();
        host->canvas = whole.canvas;
        whole.canvas->canvasViewDelegate = host;
        const auto chooseTool = [&](CanvasOnScreen<>& s) {
            if (c.smoothing) s.canvas->activateSmooth(SmoothVeriation::smoother);
            else s.canvas->activateHeal();
            s.canvas->setZoomScale(c.zoom);
            s.canvas->brushShader()->setBrushScale(60);
        };
        chooseTool(limited);
        chooseTool(whole);
        const auto pass = [&](CanvasOnScreen<>& s) { return c.smoothing ? s.canvas->smoothBlend() : s.canvas->inpaintBlend(); };
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = c.steps[i];
            for (auto* s : {&limited, &whole}) {
                switch (step.kind) {
                case Kind::stroke: s->stroke(step.from, step.to, 3); break;
                case Kind::tap: s->finger.tap(step.from); break;
                case Kind::undo: s->canvas->undo(); break;
                case Kind::redo: s->canvas->redo(); break;
                case Kind::eraseOn: s->canvas->setEraseMode(true); break;
                case Kind::eraseOff: s->canvas->setEraseMode(false); break;
                case Kind::chooseTool: chooseTool(*s); break;
                }
                core::RunLoop::runUntilIdle();
            }
            ASSERT_EQ(limited.screen(), whole.screen());
            ASSERT_EQ(test::bytesOf(pass(limited)->currentTexture()), test::bytesOf(pass(whole)->currentTexture()));
            ASSERT_EQ(test::bytesOf(pass(limited)->blenedTexture()), test::bytesOf(pass(whole)->blenedTexture()));
            ASSERT_EQ(test::bytesOf(limited.canvas->brushShader()->brushDrawnTexture),
                      test::bytesOf(whole.canvas->brushShader()->brushDrawnTexture));
            ASSERT_EQ(limited.canvas->hasChanges(), whole.canvas->hasChanges());
        }
        test::writePng(limited.screen(), 512, 512, std::string("canvas_stroke_end_") + (c.smoothing ? "smooth" : "heal") +
                                                       "_" + std::to_string(&c - cases) + ".png");
        limited.canvas->applyChanges();
        whole.canvas->applyChanges();
        EXPECT_EQ(limited.edited(), whole.edited());
    }
}

TEST(CanvasSkinTools, SmoothingLowersTheTextureUnderTheBrushOnly) {
    const auto& photo = test::portraitImage();
    const Blemish b;  // only for the cheek's place
    for (const auto variation : {SmoothVeriation::smooth, SmoothVeriation::smoother}) {
        SCOPED_TRACE(int(variation));
        CanvasOnScreen s(photo);
        s.canvas->activateSmooth(variation);
        EXPECT_FLOAT_EQ(s.canvas->brushShader()->getBrushDrawnTextureIntensity(), 0.5f);
        const auto before = s.screen();
        strokeAcross(s, b, 2);
        const auto smoothed = s.screen();
        test::writePng(smoothed, 512, 512, variation == SmoothVeriation::smooth ? "canvas_smooth.png" : "canvas_smoother.png");
        const cv::Rect under = b.box(-8);
        EXPECT_LT(texture(matOf(smoothed, photo), under), texture(matOf(before, photo), under) * 0.9);
        const cv::Rect reach = b.box(40);
        const auto d = test::difference(smoothed, before, 512, {reach.x, reach.y, reach.br().x, reach.br().y});
        EXPECT_GT(d.total, 100);
        EXPECT_EQ(d.total, d.inside) << "nothing changes away from the brush";
        // The painted area flashed by the editor: the strokes stamped again, the mask then cleared.
        const auto painted = s.canvas->strokeMaskImage();
        ASSERT_TRUE(painted);
        cv::Mat blue;
        cv::extractChannel(painted->uprightBitmap().mat(), blue, 0);
        EXPECT_GT(cv::countNonZero(blue), 200);
        EXPECT_EQ(s.screen(), smoothed);
    }
}

TEST(CanvasSkinTools, StrokeMaskImageIsNoneWithoutPaintedStrokes) {
    CanvasOnScreen s(test::portraitImage());
    EXPECT_FALSE(s.canvas->strokeMaskImage()) << "no tool";
    s.canvas->activateHeal();
    EXPECT_FALSE(s.canvas->strokeMaskImage()) << "no stroke yet";
}

TEST(CanvasSkinTools, AutomaticRetouchAndItsRemovalRoundTripToTheIdenticalPicture) {
    const auto& photo = test::portraitImage();
    test::analyseWithMasks(photo);
    CanvasOnScreen s(photo);
    auto host = std::make_shared<CountingHost>();
    s.canvas->canvasViewDelegate = host;
    const auto original = s.edited();

    std::optional<img::ImagePtr> first;
    s.canvas->applyAutoRetouch([&](const img::ImagePtr& before) { first = before; });
    EXPECT_FALSE(first) << "the skin mask is made off the main queue";
    EXPECT_TRUE(s.canvas->isRetouchUnderWay());
    std::optional<img::ImagePtr> meanwhile;
    s.canvas->applyAutoRetouch([&](const img::ImagePtr& before) { meanwhile = before; });
    ASSERT_TRUE(meanwhile) << "a retouch under way answers a second at once";
    EXPECT_FALSE(*meanwhile);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return first.has_value(); }, 300));
    ASSERT_TRUE(*first);
    EXPECT_EQ(test::bytesOf((*first)->uprightBitmap()), original) << "the picture as it was before";
    EXPECT_EQ(host->progress, 1) << "the progress animation is asked for once";
    const auto retouched = s.edited();
    test::writePng(retouched, 512, 512, "canvas_auto_retouch.png");
    ASSERT_TRUE(s.canvas->skinMaskedImage);
    s.canvas->skinMaskedImage->writePNG(test::outputPath("canvas_auto_retouch_skin_mask.png"));
    // Only the skin changes: the mask's black stays as it was.
    const cv::Mat skin = test::coveredBy(s.canvas->skinMaskedImage);
    const cv::Mat moved = test::changedBetween(retouched, original, 512, 512);
    EXPECT_GT(cv::countNonZero(moved), 5000);
    EXPECT_EQ(cv::countNonZero(moved & ~skin), 0);
    EXPECT_EQ(s.screen(), retouched);

    EXPECT_FALSE(retouchNow(*s.canvas)) << "applied already";
    const auto removed = s.canvas->removeAutoRetouch();
    ASSERT_TRUE(removed);
    EXPECT_EQ(test::bytesOf(removed->uprightBitmap()), retouched);
    EXPECT_EQ(s.edited(), original);
    EXPECT_EQ(s.screen(), original);
    EXPECT_FALSE(s.canvas->removeAutoRetouch()) << "removed already";

    // Again: the skin mask is kept, so it all happens at once.
    std::optional<img::ImagePtr> again;
    s.canvas->applyAutoRetouch([&](const img::ImagePtr& before) { again = before; });
    ASSERT_TRUE(again && *again);
    EXPECT_EQ(s.edited(), retouched);
    EXPECT_EQ(host->progress, 2);
    ASSERT_TRUE(s.canvas->removeAutoRetouch());
    EXPECT_EQ(s.edited(), original);
}

TEST(CanvasSkinTools, SkinMaskBlurFollowsTheFirstFaceBox) {
    EXPECT_EQ(MetalCanvasView::skinMaskBlurRadius({}), 20);
    const auto faceOf = [](double height) {
        auto face = std::make_shared<FaceLandMark>();
        face->setBoundingBox(core::Rect2D{{10, 10}, {height * 0.8, height}});
        return face;
    };
    EXPECT_DOUBLE_EQ(MetalCanvasView::skinMaskBlurRadius({faceOf(300)}), 12);
    EXPECT_DOUBLE_EQ(MetalCanvasView::skinMaskBlurRadius({faceOf(600)}), 20);
}

// The skin mask's blur gives the Gaussian blur's pixels, whether the picture is an opaque grey
// mask (blurred as one channel) or not: a colour, or a grey that is not opaque throughout.
TEST(CanvasSkinTools, TheSkinMaskBlurIsTheGaussianBlurOfAnyPicture) {
    cv::Mat grey(120, 160, CV_8UC1, cv::Scalar(0));
    cv::circle(grey, {70, 60}, 30, cv::Scalar(255), cv::FILLED);
    cv::Mat opaqueGrey, tinted, translucent;
    cv::cvtColor(grey, opaqueGrey, cv::COLOR_GRAY2BGRA);
    tinted = opaqueGrey.clone();
    tinted.at<cv::Vec4b>(60, 70) = {255, 200, 255, 255};
    translucent = opaqueGrey.clone();
    translucent.at<cv::Vec4b>(119, 159) = {0, 0, 0, 128};
    for (const auto& [what, pixels] : {std::pair{"opaque grey", opaqueGrey}, std::pair{"a colour", tinted},
                                       std::pair{"a grey not opaque", translucent}}) {
        for (double radius : {4.0, 12.0}) {
            SCOPED_TRACE(std::string(what) + " by " + std::to_string(radius));
            img::Bitmap expected(pixels.clone());
            filters::gaussianBlur(expected, expected, radius);
            const auto blurred = MetalCanvasView::blurredImage(img::Image::make(img::Bitmap(pixels.clone())), radius);
            ASSERT_TRUE(blurred);
            EXPECT_EQ(cv::norm(blurred->pixels()->mat(), expected.mat(), cv::NORM_INF), 0);
        }
    }
}

TEST(CanvasSkinTools, OnATwoFacePhotoStrokesActWhereTheyArePaintedAndTheRetouchOnEveryFacesSkin) {
    const auto photo = test::facePhoto("2008_001009.jpg");
    ASSERT_NE(photo, nullptr);
    test::analyseWithMasks(photo);
    auto& manager = MaskManager::shared();
    ASSERT_EQ(manager.faceCount(), 2);
    const int w = int(photo->size().width), h = int(photo->size().height);
    CanvasOnScreen s(photo);
    s.canvas->selectFace(1, false);
    const auto original = s.edited();
    ASSERT_TRUE(retouchNow(*s.canvas));
    const auto retouched = s.edited();
    test::writePng(retouched, w, h, "canvas_auto_retouch_two_faces.png");
    s.canvas->skinMaskedImage->writePNG(test::outputPath("canvas_auto_retouch_two_faces_mask.png"));
    const cv::Mat moved = test::changedBetween(retouched, original, w, h);
    EXPECT_EQ(cv::countNonZero(moved & ~test::coveredBy(s.canvas->skinMaskedImage)), 0);
    for (int face = 0; face < 2; ++face) {
        const auto box = manager.faceBoundingBox(face);
        const cv::Rect r = cv::Rect(int(box.minX()), int(box.minY()), int(box.width()), int(box.height())) & cv::Rect(0, 0, w, h);
        EXPECT_GT(cv::countNonZero(moved(r)), r.area() / 20) << "face " << face;
    }
}

TEST(CanvasSkinTools, TeethWhiteningDrawsThroughTheFacesTeethMaskAndNothingWithoutIt) {
    const auto& photo = test::portraitImage();
    test::analyseWithMasks(photo);
    CanvasOnScreen s(photo);
    const auto before = s.screen();
    s.canvas->activateTeethWhitening(Tune::createTune(0.5f, 0, 1));
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(s.screen(), before) << "no teeth mask: nothing";
    EXPECT_FALSE(s.canvas->hasChanges());

    // A teeth mask over the mouth.
    auto face = MaskManager::shared().faceData(0);
    const auto& points = face->landmark->landmarks68();
    cv::Mat mask = cv::Mat::zeros(512, 512, CV_8UC4);
    std::vector<cv::Point> mouth;
    for (int i = 60; i < 68; ++i) mouth.emplace_back(cvRound(points[i].x), cvRound(points[i].y));
    cv::fillConvexPoly(mask, mouth, cv::Scalar(255, 255, 255, 255));
    cv::dilate(mask, mask, cv::Mat(), {-1, -1}, 3);
    face->mask_teeth = FaceMask::fromPixels(mask);
    s.canvas->activateTeethWhitening(Tune::createTune(0.5f, 0, 1));
    core::RunLoop::runUntilIdle();
    const auto whitened = s.screen();
    test::writePng(whitened, 512, 512, "canvas_teeth_whitening.png");
    cv::Mat teeth;
    cv::cvtColor(mask, teeth, cv::COLOR_BGRA2GRAY);
    const cv::Mat moved = test::changedBetween(whitened, before, 512, 512);
    EXPECT_GT(cv::countNonZero(moved), 20);
    EXPECT_EQ(cv::countNonZero(moved & ~teeth), 0);
    EXPECT_TRUE(s.canvas->hasChanges());
    EXPECT_TRUE(s.canvas->strokeMaskImage()) << "the teeth mask is the first stroke";
    s.canvas->undo();
    EXPECT_EQ(s.screen(), before);
}

TEST(CanvasSkinTools, WhiteningAtItsMaximumAlongTheTeethOfARealPhotoLeavesTheLipsAndSkinAsTheyWere) {
    const auto photo = test::facePhoto("closeup-hair.jpg");
    ASSERT_NE(photo, nullptr);
    const auto face = firstFaceWithTeeth(photo);
    ASSERT_TRUE(face);
    const int w = int(photo->size().width), h = int(photo->size().height);
    cv::Mat teeth = test::coveredBy(pictureOf(face->mask_teeth));
    ASSERT_GT(cv::countNonZero(teeth), 50) << "the smile shows its teeth";

    CanvasOnScreen s(photo);
    const auto before = s.screen();
    s.canvas->activateTeethWhitening(Tune::createTune(0.5f, 0, 1));
    test::slide(*s.canvas, 1.0);  // the slider at its maximum
    // One stroke from one corner of the mouth to the other, the brush as tall as the open lips.
    const auto& points = face->landmark->landmarks68();
    s.canvas->brushShader()->setBrushScale(float(2 * std::abs(points[57].y - points[51].y)));
    s.stroke({points[48].x, (points[62].y + points[66].y) / 2}, {points[54].x, (points[62].y + points[66].y) / 2}, 8);
    core::RunLoop::runUntilIdle();
    const auto whitened = s.screen();
    test::writePng(whitened, w, h, "canvas_teeth_whitening_closeup.png");

    cv::Mat near;
    cv::dilate(teeth, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5}));
    cv::Mat difference, largest;
    cv::absdiff(matOf(whitened, photo), matOf(before, photo), difference);
    cv::Mat channels[4];
    cv::split(difference, channels);
    largest = cv::max(cv::max(channels[0], channels[1]), channels[2]);
    EXPECT_EQ(cv::countNonZero((largest > 2) & ~near), 0) << "lips and skin keep their colour";
    EXPECT_GT(cv::countNonZero((largest > 10) & teeth), cv::countNonZero(teeth) / 4) << "the teeth are whiter";
}

// Whitening the portrait's smile through its own teeth mask: where the mask fades out along the
// top of the teeth, in the upper lip's shadow, the teeth come out nearly as neutral as the rest,
// not a rim of their old yellow.
TEST(CanvasSkinTools, WhiteningLeavesNoYellowRimAlongTheTopOfTheTeeth) {
    const auto& photo = test::portraitImage();
    const auto face = firstFaceWithTeeth(photo);
    ASSERT_TRUE(face);
    CanvasOnScreen s(photo);
    s.canvas->activateTeethWhitening(Tune::createTune(0.5f, 0, 1));
    core::RunLoop::runUntilIdle();
    const test::Bytes shown = s.screen();
    const cv::Mat whitened = matOf(shown, photo);
    const cv::Mat teeth = face->mask_teeth->channel(2);
    const cv::Rect mouth = cv::boundingRect(teeth > 0);
    cv::Mat zoomed;
    cv::resize(whitened(cv::Rect(mouth.x - 8, mouth.y - 8, mouth.width + 16, mouth.height + 16)), zoomed, {}, 8, 8,
               cv::INTER_NEAREST);
    img::Image::make(img::Bitmap(zoomed))->writePNG(test::outputPath("canvas_teeth_whitening_top_edge.png"));

    // Yellowness (CIELAB b*) where the mask covers the teeth fully, and where it fades in over
    // the upper half of the teeth.
    const cv::Moments moments = cv::moments(teeth);
    const double middle = moments.m01 / moments.m00;
    double fullYellow = 0, edgeYellow = 0;
    int full = 0, edge = 0;
    for (int y = mouth.y; y < mouth.br().y; ++y)
        for (int x = mouth.x; x < mouth.br().x; ++x) {
            const int cover = teeth.at<std::uint8_t>(y, x);
            const cv::Vec4b p = whitened.at<cv::Vec4b>(y, x);
            const double b = RGBColor{p[2] / 255.0, p[1] / 255.0, p[0] / 255.0, 1}.toLAB().b;
            if (cover >= 243) fullYellow += b, ++full;
            else if (cover > 38 && cover < 217 && y < middle) edgeYellow += b, ++edge;
        }
    ASSERT_GT(full, 50);
    ASSERT_GT(edge, 15);
    EXPECT_LT(edgeYellow / edge - fullYellow / full, 6) << "a yellow rim along the top of the teeth";
}

TEST(CanvasSkinTools, BadInputNeverBreaksTheTools) {
    // A photo without people: strokes still heal and smooth; the retouch keeps to what its mask
    // takes for skin and is taken back exactly.
    const auto dogs = test::facePhoto("no-people-dogs.jpg");
    ASSERT_NE(dogs, nullptr);
    test::analyseWithMasks(dogs);
    ASSERT_EQ(MaskManager::shared().faceCount(), 0);
    const int w = int(dogs->size().width), h = int(dogs->size().height);
    {
        CanvasOnScreen s(dogs);
        const auto original = s.edited();
        const auto before = retouchNow(*s.canvas);
        ASSERT_TRUE(before) << "without faces there is still a skin mask";
        s.canvas->skinMaskedImage->writePNG(test::outputPath("canvas_auto_retouch_no_faces_mask.png"));
        const cv::Mat moved = test::changedBetween(s.edited(), original, w, h);
        EXPECT_EQ(cv::countNonZero(moved & ~test::coveredBy(s.canvas->skinMaskedImage)), 0);
        ASSERT_TRUE(s.canvas->removeAutoRetouch());
        EXPECT_EQ(s.edited(), original);
        s.canvas->activateHeal();
        s.canvas->setZoomScale(4);
        s.stroke({40, 40}, {120, 90});
        EXPECT_TRUE(s.canvas->hasChanges());
        s.canvas->activateSmooth(SmoothVeriation::smooth);
        s.stroke({40, 40}, {120, 90});
        test::writePng(s.screen(), w, h, "canvas_heal_smooth_no_faces.png");
        s.canvas->activateTeethWhitening(Tune::createTune(0.5f, 0, 1));  // no face: nothing
        EXPECT_EQ(s.canvas->currentBlend, s.canvas->smoothBlend());
    }
    // No picture at all: every tool does nothing and the retouch answers none.
    CanvasOnScreen s(nullptr);
    s.canvas->activateHeal();
    s.canvas->activateSmooth(SmoothVeriation::smoother);
    s.canvas->activateTeethWhitening(Tune::createTune(0.5f, 0, 1));
    EXPECT_FALSE(s.canvas->strokeMaskImage());
    bool answered = false;
    EXPECT_FALSE(retouchNow(*s.canvas, &answered));
    EXPECT_TRUE(answered);
    EXPECT_FALSE(s.canvas->removeAutoRetouch());
    EXPECT_FALSE(s.canvas->hasActiveTool());
}

TEST(CanvasSkinTools, ACanvasGoneBeforeItsSkinMaskIsMadeIsNotTouched) {
    const auto& photo = test::portraitImage();
    test::analyseWithMasks(photo);
    bool answered = false;
    {
        CanvasOnScreen s(photo);
        s.canvas->applyAutoRetouch([&](const img::ImagePtr&) { answered = true; });
    }
    // The mask queue's work ends and comes back to the main queue with no canvas to draw on.
    std::promise<void> drained;
    FaceData::maskProcessingQueue().async([&] { drained.set_value(); });
    drained.get_future().wait();
    core::RunLoop::runUntilIdle();
    EXPECT_FALSE(answered);
}
