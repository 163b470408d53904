// The light-effect overlay: where a moved, scaled and turned overlay lands in the applied picture,
// clipping, opacity, compare and touches on empty parts.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "effects/LightFXBlend_Metal.hpp"
#include "effects/LightFXViewController.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "tests/effects/EffectsTestSupport.hpp"
#include "tests/platform/cloud/AnalyticsEvents.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"
#include "tests/services/AnalyticsFixture.hpp"
#include "tests/support/Portrait.hpp"

namespace pellix {
namespace {

using filters::test::pixel;

constexpr double kOverlayWidth = 400, kOverlayHeight = 300;

// The canvas container as the overlay sees it: the picture (400 × 300) shown at half size with its
// centre at (110, 175) of a window-sized parent.
class OverlayHost : public LightFXHostProtocol {
public:
    std::shared_ptr<ui::View> parent = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {320, 480}});
    img::ImagePtr edited = filters::test::solid(int(kOverlayWidth), int(kOverlayHeight), {40, 40, 40, 255});
    img::ImagePtr unedited = filters::test::solid(int(kOverlayWidth), int(kOverlayHeight), {0, 0, 200, 255});

    core::Rect2D shown{{10, 100}, {200, 150}};
    core::Rect2D bounds{{0, 0}, {kOverlayWidth, kOverlayHeight}};

    std::shared_ptr<ui::View> parentView() override { return parent; }
    core::Rect2D displayedImageFrame() override { return shown; }
    img::ImagePtr editedImage() override { return edited; }
    img::ImagePtr uneditedImage() override { return unedited; }
    core::Rect2D imageViewBounds() override { return bounds; }
    core::Point2D circleCenter() override { return {shown.midX(), shown.midY()}; }
};

// A transparent overlay of the picture's size with a white 20 × 20 square centred at (100, 75).
img::ImagePtr overlay() {
    cv::Mat m(int(kOverlayHeight), int(kOverlayWidth), CV_8UC4, cv::Scalar(0, 0, 0, 0));
    m(cv::Rect(90, 65, 20, 20)).setTo(cv::Scalar(255, 255, 255, 255));
    return img::Image::make(img::Bitmap(m));
}

// The centre of the white pixels of a picture, and how many there are.
std::pair<core::Point2D, int> whiteSpot(const img::Bitmap& b) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (pixel(b, x, y)[1] > 200) sx += x + 0.5, sy += y + 0.5, ++n;
    return {{n ? sx / n : -1, n ? sy / n : -1}, n};
}

class LightFXOverlay : public test::AnalyticsFixture {
protected:
    void SetUp() override {
        test::AnalyticsFixture::SetUp();
        window = ui::test::makeWindow();
        window->addSubview(host->parent);
        controller->addLightFXController(host, overlay());
    }
    std::shared_ptr<OverlayHost> host = std::make_shared<OverlayHost>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<LightFXViewController> controller = std::make_shared<LightFXViewController>();
};

TEST_F(LightFXOverlay, LiesOverTheDisplayedPictureAndFlattensAtThePicturesSize) {
    auto container = controller->containerView.lock();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->superview(), host->parent.get());
    EXPECT_TRUE(container->clipsToBounds());
    EXPECT_EQ(container->frame(), host->displayedImageFrame());
    ASSERT_EQ(container->subviews().size(), 3u);
    EXPECT_EQ(container->subviews()[0], controller->dummyCanvasView.lock());
    EXPECT_EQ(container->subviews()[1], controller->lightFXView.lock());
    EXPECT_TRUE(controller->previewCanvasView.lock()->isHidden());

    const auto applied = controller->getEditedImage();
    ASSERT_NE(applied, nullptr);
    EXPECT_EQ(applied->size(), (core::Size2D{kOverlayWidth, kOverlayHeight}));
    EXPECT_EQ(applied->scale(), 1);
    const auto [centre, count] = whiteSpot(*applied->pixels());
    EXPECT_NEAR(centre.x, 100, 0.5);
    EXPECT_NEAR(centre.y, 75, 0.5);
    EXPECT_NEAR(count, 400, 20);
    EXPECT_EQ(pixel(*applied->pixels(), 300, 200), (cv::Vec4b{40, 40, 40, 255}));
}

TEST_F(LightFXOverlay, AMovedScaledAndTurnedOverlayLandsWhereTheGeometrySays) {
    // One finger drags 20, 10 on screen: 40, 20 in the picture, shown at half size.
    ui::test::Finger(*window).drag({110, 175}, {130, 185});
    // Two fingers about the overlay's centre on screen spread to 1.5 times and turn a quarter
    // clockwise.
    const core::Point2D c{130, 185};
    auto fingers = [&](double spread, double angle, ui::TouchPhase phase) {
        const double dx = std::cos(angle) * spread / 2, dy = std::sin(angle) * spread / 2;
        window->sendTouches({{1, phase, {c.x - dx, c.y - dy}}, {2, phase, {c.x + dx, c.y + dy}}},
                            core::Clock::current().now());
    };
    fingers(40, 0, ui::TouchPhase::began);
    for (int step = 1; step <= 6; ++step) fingers(40 + 20.0 * step / 6, std::numbers::pi / 2 * step / 6, ui::TouchPhase::moved);
    fingers(60, std::numbers::pi / 2, ui::TouchPhase::ended);

    auto view = controller->lightFXView.lock();
    EXPECT_NEAR(view->center().x, 240, 1e-6);
    EXPECT_NEAR(view->center().y, 170, 1e-6);
    EXPECT_NEAR(view->transform().angle(), std::numbers::pi / 2, 1e-6);

    // The square's offset from the overlay's centre, (−100, −75), scaled by 1.5 and turned a
    // quarter clockwise, from the new centre: (240 + 112.5, 170 − 150).
    const auto applied = controller->getEditedImage();
    const auto [centre, count] = whiteSpot(*applied->pixels());
    EXPECT_NEAR(centre.x, 352.5, 1);
    EXPECT_NEAR(centre.y, 20, 1);
    EXPECT_NEAR(count, 900, 60);
    (void)applied->writePNG(test::outputPath("effects_lightfx_moved_scaled_turned.png"));

    int tagged = 0;
    for (const auto& event : test::recordedEvents())
        tagged += event.dump().find("edit-light_fx_adjust") != std::string::npos;
    EXPECT_LE(tagged, 1) << "only the first move of a run is tagged";
    ui::test::Finger(*window).drag({120, 175}, {100, 175});
    int taggedAfter = 0;
    for (const auto& event : test::recordedEvents())
        taggedAfter += event.dump().find("edit-light_fx_adjust") != std::string::npos;
    EXPECT_EQ(taggedAfter, tagged);
}

TEST_F(LightFXOverlay, PartsMovedOutsideThePictureAreClipped) {
    // 50 points left on screen, 100 in the picture: the square's centre on the picture's left edge.
    ui::test::Finger(*window).drag({110, 175}, {60, 175});
    const auto [centre, count] = whiteSpot(*controller->getEditedImage()->pixels());
    EXPECT_NEAR(count, 200, 20) << "the half of the square outside the picture is cut off";
    EXPECT_NEAR(centre.x, 5, 0.5);
}

TEST_F(LightFXOverlay, OpacityZeroAppliesTheEditedPictureAsShown) {
    controller->setOpacity(0);
    EXPECT_EQ(controller->lightFXView.lock()->alpha(), 0);
    const auto applied = controller->getEditedImage();
    EXPECT_EQ(filters::test::maxDifference(*applied->pixels(), *host->edited->pixels()), 0);
    controller->setOpacity(std::nan(""));
    EXPECT_EQ(controller->lightFXView.lock()->alpha(), 0);
    controller->setOpacity(0.5f);
    EXPECT_NEAR(pixel(*controller->getEditedImage()->pixels(), 100, 75)[0], 40 + 255 / 2.0, 2) << "half its light added";
}

TEST_F(LightFXOverlay, CompareShowsTheUneditedPictureAndKeepsTheOverlay) {
    controller->setOpacity(0.7f);
    auto& centre = core::NotificationCenter::defaultCenter();
    centre.post("ShowPreviewNotification", nullptr, {{"shouldHide", false}});
    EXPECT_FALSE(controller->previewCanvasView.lock()->isHidden());
    EXPECT_EQ(pixel(*controller->getEditedImage()->pixels(), 100, 75), (cv::Vec4b{0, 0, 200, 255}));
    centre.post("HidePreviewNotification", nullptr, {{"shouldHide", true}});
    EXPECT_TRUE(controller->previewCanvasView.lock()->isHidden());
    centre.post("ShowPreviewNotification", nullptr, {{"shouldHide", std::string("yes")}});
    EXPECT_TRUE(controller->previewCanvasView.lock()->isHidden()) << "only a Bool counts";
    EXPECT_EQ(controller->lightFXView.lock()->alpha(), 0.7f);
}

TEST_F(LightFXOverlay, TouchesOnEmptyPartsReachTheViewsBelow) {
    core::ConsoleCapture console;
    auto container = controller->containerView.lock();
    controller->lightFXView.lock()->setUserInteractionEnabled(false);
    EXPECT_EQ(container->hitTest({200, 150}, nullptr), nullptr);
    EXPECT_TRUE(console.contains("Below Hit"));
    controller->lightFXView.lock()->setUserInteractionEnabled(true);
    EXPECT_EQ(container->hitTest({200, 150}, nullptr), controller->lightFXView.lock().get());

    controller->removeLightFXView();
    EXPECT_EQ(container->superview(), nullptr);
}

namespace {

// The longest run of one visible colour (alpha above 0) along any row or column of a picture, as a
// share of that row's or column's length: a light stretched into a straight band is a long run.
double longestVisibleRun(const img::Bitmap& picture) {
    const cv::Mat pixels = picture.mat();
    double longest = 0;
    for (const bool rows : {true, false}) {
        const int lines = rows ? pixels.rows : pixels.cols, length = rows ? pixels.cols : pixels.rows;
        for (int line = 0; line < lines; ++line) {
            int run = 0;
            cv::Vec4b last;
            for (int i = 0; i < length; ++i) {
                const cv::Vec4b p = rows ? pixels.at<cv::Vec4b>(line, i) : pixels.at<cv::Vec4b>(i, line);
                run = p[3] > 0 && i > 0 && p == last ? run + 1 : 1;
                last = p;
                if (p[3] > 0) longest = std::max(longest, double(run) / length);
            }
        }
    }
    return longest;
}

}  // namespace

// Light effects of the catalogue moved far over the portrait: where the moved overlay leaves its
// place, the picture is as it was (no light, neither its edge stretched nor its artwork mirrored
// into it), and no light is stretched into a straight band, in what is shown and in the applied
// picture (which is what is shown, flattened).
class LightFXOverlayMoved : public test::AnalyticsFixture {};

TEST_F(LightFXOverlayMoved, LightsOnlyWhereItsArtworkLiesAndStretchesNoEdge) {
    const auto photo = test::portraitImage();
    const core::Size2D size = photo->size();
    for (const int number : {9, 33, 41}) {  // golden bokeh, hearts, neon
        char name[64];
        std::snprintf(name, sizeof name, "content/server/lightFX/All/overlay%02d/content.png", number);
        SCOPED_TRACE(name);
        const auto file = core::Bundle::path(name);
        ASSERT_TRUE(file);
        const auto artwork = img::Image::load(*file);
        ASSERT_TRUE(artwork) << artwork.error();
        ASSERT_LT(longestVisibleRun((*artwork)->uprightBitmap()), 1.0 / 3) << "an artwork of no straight band";

        const auto host = std::make_shared<OverlayHost>();
        host->edited = host->unedited = photo;
        host->bounds = {{0, 0}, size};
        host->shown = {{10, 100}, {size.width / 2, size.height / 2}};
        auto window = ui::test::makeWindow();
        window->addSubview(host->parent);
        const auto controller = std::make_shared<LightFXViewController>();
        controller->addLightFXController(host, *artwork);
        controller->setOpacity(1);
        // Dragged 0.4 of the picture right and down, on screen at half size.
        const core::Point2D centre{host->shown.midX(), host->shown.midY()};
        ui::test::Finger(*window).drag(centre, {centre.x + 0.4 * host->shown.width(), centre.y + 0.4 * host->shown.height()});
        const auto applied = controller->getEditedImage();
        ASSERT_TRUE(applied);
        ASSERT_TRUE(applied->writePNG(test::outputPath("effects_lightfx_moved_" + std::to_string(number) + ".png")));
        // The artwork fills the picture's width (it is taller than wide) and moved 0.4 of it.
        const cv::Rect left(0, 0, int(0.4 * size.width) - 1, int(size.height));
        const img::Bitmap placeLeft(applied->pixels()->mat()(left)), pictureThere(photo->pixels()->mat()(left));
        EXPECT_EQ(filters::test::maxDifference(placeLeft, pictureThere), 0) << "the place it left is the picture's";
        controller->dummyCanvasView.lock()->setHidden(true);  // the light alone
        const auto light = controller->getEditedImage();
        ASSERT_TRUE(light);
        EXPECT_LT(longestVisibleRun(*light->pixels()), 1.0 / 3);
        EXPECT_GT(cv::countNonZero(light->pixels()->mat().reshape(1)), 0) << "its light where it lies";
    }
}

TEST_F(LightFXOverlay, TheLightEffectPassAppliesTheFlattenedPicture) {
    auto pass = MetalShader::make<LightFXBlend_Metal>(core::Size2D{kOverlayWidth, kOverlayHeight});
    pass->generateFilteredTexture(controller->getEditedImage());
    pass->drawWithTexture(test::textureOf(host->edited), nullptr);
    const img::Bitmap out = test::pixelsOf(pass->blenedTexture());
    EXPECT_EQ(pixel(out, 100, 75), (cv::Vec4b{255, 255, 255, 255}));
    EXPECT_EQ(pixel(out, 300, 200), (cv::Vec4b{40, 40, 40, 255}));
}

}  // namespace
}  // namespace pellix
