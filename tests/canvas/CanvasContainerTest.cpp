// The zoomable frame of the editing picture: its zoom limits with the banner's room, centring,
// pinch and pan within the limits with the brush following the zoom, fitting back, comparing with
// the original, and the plain container.
#include <cmath>

#include "canvas/CanvasNotifications.hpp"
#include "canvas/ZVRCanvasContainerView.hpp"
#include "foundation/ImageHelpers.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/ui/PinchGestureRecognizer.hpp"
#include "tests/canvas/CanvasHostTestSupport.hpp"
#include "tests/platform/cloud/AnalyticsEvents.hpp"
#include "tests/services/AnalyticsFixture.hpp"

using namespace pellix;
using core::Point2D;
using core::Rect2D;
using test::HostOnScreen;

namespace {

// Used where the expected zoom and insets depend on nothing but the picture's size.
img::ImagePtr blank(double width, double height) { return img::Image::make(img::Bitmap(int(width), int(height))); }

// A plain container showing a picture in a viewport of the given size.
std::shared_ptr<CanvasContainerView> containerShowing(const img::ImagePtr& picture, core::Size2D viewport) {
    // The layout pass comes last because the fit is worked out there from both the picture's size
    // and the scroll view's frame.
    auto container = CanvasContainerView::loadFromNib({{0, 0}, viewport});
    container->setEditingImage(picture, nullptr, true);
    container->setScrollViewFrame({{0, 0}, viewport});
    container->layoutIfNeeded();
    return container;
}

// The brush's dab side the canvas takes for a zoom on this device (its frame is the picture's width).
float brushSizeFor(double zoom) {
    // For example, on a phone screen 390 wide at zoom 2, 0.2 * 390 / 2 is 39, half of that is
    // 19.5, and truncation leaves 19. The rounding before the halving and the truncation after it
    // must both match the canvas, or the exact comparisons fail.
    const double k = ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::pad ? 0.1 : 0.2;
    return std::trunc(std::round(static_cast<float>(k * ui::Screen::main().bounds().size.width / zoom)) / 2);
}

// The mean difference of two pictures' bytes of one size, 0 to 255.
double meanDifference(const img::Bitmap& a, const img::Bitmap& b) {
    // absdiff gives the distance whichever picture is brighter, where plain subtraction of bytes
    // would clip negative results to 0. Only three channels are averaged; alpha is left out.
    cv::Mat difference;
    cv::absdiff(a.mat(), b.mat(), difference);
    const cv::Scalar mean = cv::mean(difference);
    return (mean[0] + mean[1] + mean[2]) / 3;
}

// Adds one for each event whose dumped text holds the name, however often it occurs there. Events
// recorded earlier count as well, so callers compare with a number taken beforehand.
int editZoomEvents() {
    int found = 0;
    for (const auto& event : test::recordedEvents()) found += event.dump().find("edit-zoom") != std::string::npos;
    return found;
}

}  // namespace

TEST(CanvasContainer, FitsThePictureLessTheBannersRoomAndCentresIt) {
    core::ScopedManualClock clock;
    struct Case {
        const char* name;
        core::Size2D picture, viewport;
        double fit;
        ui::EdgeInsets insets;
    };
    // The fit is the smaller of width / picture width and (height - 100) / picture height, with 50
    // kept for a banner at either end. The tall picture gets min(375 / 1000, 500 / 2000) = 0.25
    // and shows as 250 by 500, so the insets are (375 - 250) / 2 = 62.5 and (600 - 500) / 2 = 50.
    // The portrait is held by its width: 390 points high in 700 leaves 155 above and below.
    const Case cases[] = {
        {"tall, held by the height less two banners", {1000, 2000}, {375, 600}, 0.25, {50, 62.5, 50, 62.5}},
        {"wide, held by the width", {2000, 1000}, {375, 600}, 375.0 / 2000, {(600 - 187.5) / 2, 0, (600 - 187.5) / 2, 0}},
        {"the portrait on a phone", {512, 512}, {390, 700}, 390.0 / 512, {155, 0, 155, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto container = containerShowing(blank(c.picture.width, c.picture.height), c.viewport);
        const auto& scroll = *container->scrollViewRef();
        // An unset scale reads as 0 here and fails the comparison instead of throwing.
        EXPECT_DOUBLE_EQ(container->minimumScaleBanner.value_or(0), c.fit);
        EXPECT_DOUBLE_EQ(scroll.minimumZoomScale(), c.fit);
        EXPECT_DOUBLE_EQ(scroll.maximumZoomScale(), 6);
        EXPECT_DOUBLE_EQ(scroll.zoomScale(), c.fit);
        const ui::EdgeInsets insets = scroll.contentInset();
        EXPECT_DOUBLE_EQ(insets.top, c.insets.top);
        EXPECT_DOUBLE_EQ(insets.left, c.insets.left);
        EXPECT_DOUBLE_EQ(insets.bottom, c.insets.bottom);
        EXPECT_DOUBLE_EQ(insets.right, c.insets.right);
        // The picture lies in the middle of the viewport.
        const Rect2D shown = container->subViewsContainerView->convertRectTo(container->subViewsContainerView->bounds(), &scroll);
        // The converted rectangle is in the scroll view's content coordinates, so the origin of
        // its bounds, which is the scroll offset, is taken off to get the place within the
        // viewport.
        EXPECT_NEAR(shown.midX() - scroll.bounds().minX(), c.viewport.width / 2, 1e-9);
        EXPECT_NEAR(shown.midY() - scroll.bounds().minY(), c.viewport.height / 2, 1e-9);
    }
}

TEST(CanvasContainer, PinchAndPanZoomWithinTheLimitsAndTheBrushFollowsTheZoom) {
    HostOnScreen s(test::portraitImage());
    const double fit = s.scroll().minimumZoomScale();
    EXPECT_FLOAT_EQ(s.canvas().brushShader()->kBrushSize, brushSizeFor(fit)) << "fitted at the first layout";
    struct Case {
        const char* name;
        double fromSpread, toSpread, rest;
    };
    // The zoom follows the ratio of the spreads. 60 to 180 triples the fit and stays within the
    // limits, 30 to 300 asks for ten times the fit and ends at the maximum, and 300 to 20 asks for
    // a fifteenth of it and ends at the minimum.
    const Case cases[] = {
        {"in", 60, 180, 3 * fit},
        {"far in, back to six times", 30, 300, 6},
        {"far out, back to the fit", 300, 20, fit},
    };
    const Point2D middle{195, 350};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the fit, since the pinch before it left its own zoom behind.
        s.scroll().setZoomScale(fit);
        test::TwoFingers fingers(*s.window);
        fingers.down(middle, c.fromSpread);
        // Four equal steps, so 60 to 180 passes through 90, 120, 150 and 180. The last step
        // already reaches the final spread, so lifting the fingers there changes nothing more.
        for (int i = 1; i <= 4; ++i) fingers.move(middle, c.fromSpread + (c.toSpread - c.fromSpread) * i / 4);
        fingers.up(middle, c.toSpread);
        // Lets the return from beyond a limit finish; before that the zoom may still lie outside
        // the range.
        s.settle();
        EXPECT_NEAR(s.scroll().zoomScale(), c.rest, 1e-9);
        EXPECT_NEAR(s.canvas().zoomScale(), c.rest, 1e-9);
        EXPECT_FLOAT_EQ(s.canvas().brushShader()->kBrushSize, brushSizeFor(c.rest)) << "the same size on screen";
        EXPECT_DOUBLE_EQ(s.accessories().zoom, c.rest);
    }

    // Zoomed in, a drag moves the picture, and stops at its edge.
    s.scroll().setZoomScale(3 * fit);
    // The picture follows the finger, so a drag 100 to the left and 50 up raises the offset by the
    // same amounts.
    const Point2D before = s.scroll().contentOffset();
    s.finger.drag({300, 350}, {200, 300});
    s.settle();
    EXPECT_NEAR(s.scroll().contentOffset().x, before.x + 100, 1e-9);
    EXPECT_NEAR(s.scroll().contentOffset().y, before.y + 50, 1e-9);
    // Pulls far past the top left corner; once settled, the offset must rest exactly on its lower
    // limit.
    s.finger.drag({100, 100}, {2000, 2000}, 8);
    s.settle();
    EXPECT_EQ(s.scroll().contentOffset(), s.scroll().minimumContentOffset());
}

TEST(CanvasContainer, ALayoutPassFitsThePictureAgain) {
    HostOnScreen s(test::portraitImage());
    const double fit = s.scroll().minimumZoomScale();
    s.scroll().setZoomScale(4);
    // A layout pass does not keep the user's zoom. Whatever marks the host for layout therefore
    // throws the picture back to the fit, and the canvas is told of the new zoom as well.
    s.host->setNeedsLayout();
    s.window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(s.scroll().zoomScale(), fit);
    EXPECT_DOUBLE_EQ(s.canvas().zoomScale(), fit);
}

class CanvasContainerAnalytics : public test::AnalyticsFixture {};

TEST_F(CanvasContainerAnalytics, TheFirstZoomAfterALayoutIsCountedOnce) {
    HostOnScreen s(test::portraitImage());
    // Taken after the first layout, so the two pinches that follow are measured on their own: the
    // first adds one event and the second none.
    const int before = editZoomEvents();
    test::pinch(*s.window, {195, 350}, 60, 120);
    test::pinch(*s.window, {195, 350}, 60, 90);
    EXPECT_EQ(editZoomEvents(), before + 1);
    s.host->setNeedsLayout();
    s.window->layoutIfNeeded();
    test::pinch(*s.window, {195, 350}, 60, 120);
    EXPECT_EQ(editZoomEvents(), before + 2) << "counted again after the next layout";
}

TEST(CanvasContainer, FittingBackEndsTheZoomAsTheCallerAsked) {
    struct Case {
        const char* name;
        bool zoomedIn, animated, withCompletion;
        bool endedAtOnce;  // the zoom's end reached the canvas before the clock moved
        bool animatesShownZoom;
    };
    // With a completion, the canvas hears of the fit only when the animation is over, together
    // with the completion. Without one, the canvas hears at once while the shown zoom is still
    // moving. A picture already at the fit runs its completion immediately and animates nothing,
    // even though an animation was asked for.
    const Case cases[] = {
        {"already fitted", false, true, true, false, false},
        {"animated with a completion: a view animation first", true, true, true, false, true},
        {"animated without a completion: the scroll view's own", true, true, false, true, true},
        {"at once", true, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostOnScreen s(test::portraitImage());
        const double fit = s.scroll().minimumZoomScale();
        if (c.zoomedIn) s.scroll().setZoomScale(4);  // in code: the canvas keeps the fitted brush
        // The canvas is given the same zoom by hand, because otherwise it would already stand at
        // the fit and the check for the zoom's end would prove nothing.
        s.canvas().setZoomScale(c.zoomedIn ? 4 : fit);
        int completions = 0;
        s.host->fitToScreen(c.animated, c.withCompletion ? std::function<void()>([&] { ++completions; }) : nullptr);
        // The scroll view's own value jumps to the fit in all four cases, animated or not; only
        // the drawn layer lags behind.
        EXPECT_DOUBLE_EQ(s.scroll().zoomScale(), fit);
        EXPECT_EQ(s.canvas().zoomScale() == fit, c.endedAtOnce || !c.zoomedIn);
        EXPECT_EQ(completions, c.withCompletion && (c.endedAtOnce || !c.zoomedIn) ? 1 : 0);
        // The presentation layer holds what is on screen at this moment, and the first entry of
        // its transform is the horizontal scale.
        const double shown = s.host->subViewsContainerView->layer().presentation().transform.a;
        EXPECT_EQ(shown != fit, c.animatesShownZoom);
        // After the full animation time the four ways must agree: the canvas is at the fit and a
        // given completion has run exactly once.
        s.settle(CanvasContainerView::fitAnimationDuration);
        EXPECT_DOUBLE_EQ(s.canvas().zoomScale(), fit);
        EXPECT_EQ(completions, c.withCompletion ? 1 : 0);
    }
}

TEST(CanvasContainer, CompareShowsTheOriginalWhilePressed) {
    HostOnScreen s(test::portraitImage());
    std::vector<std::pair<std::string, bool>> heard;
    auto& centre = core::NotificationCenter::defaultCenter();
    std::vector<std::shared_ptr<core::ObserverToken>> tokens;
    for (const char* name : {kShowPreviewNotification, kHidePreviewNotification})
        tokens.push_back(centre.addObserver(name, [&](const core::Notification& n) {
            // The flag is read without a check, so both notifications have to carry a bool under
            // this key: false on showing, true on hiding.
            heard.emplace_back(n.name, *n.value<bool>(kPreviewShouldHideKey));
        }));
    const Rect2D picture = s.host->subViewsContainerView->convertRectTo(s.host->subViewsContainerView->bounds(), nullptr);
    const auto shownPicture = [&] {
        // The cut starts one pixel inside the picture and is smaller than it, which keeps blended
        // edge pixels out of the comparison. The clone gives the piece its own memory, since a
        // sub-matrix still points into the whole frame.
        const auto frame = ui::Compositor::render(*s.window, 1);
        return img::Bitmap(frame->mat()(cv::Rect(int(picture.minX()) + 1, int(picture.minY()) + 1, 380, 380)).clone());
    };
    const img::Bitmap original = shownPicture();
    s.host->applyLookupFilter(*img::Image::load(core::Bundle::path("content/server/Filters/03.B&W/lookup02.png").value()),
                              Tune::createTune(1, 0, 1));
    core::RunLoop::runUntilIdle();
    const img::Bitmap filtered = shownPicture();
    // The filter has to change the picture plainly, or the comparisons below could not tell the
    // original from the filtered picture.
    ASSERT_GT(meanDifference(filtered, original), 10);

    // The comparison view shows the picture as loaded (drawn from a picture rather than from the
    // canvas's frame, so resampled a little differently).
    s.host->showCompareImage();
    EXPECT_LT(meanDifference(shownPicture(), original), 1) << "the original while the button is held";
    s.host->hideCompareImage();
    // Here the difference must be exactly zero, as the same canvas frame is drawn again without
    // the comparison picture's resampling.
    EXPECT_EQ(meanDifference(shownPicture(), filtered), 0);
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, bool>>{{kShowPreviewNotification, false},
                                                                 {kHidePreviewNotification, true}}));
}

TEST(CanvasContainer, WithoutAProjectPictureTheStandInPhotoShows) {
    core::ScopedManualClock clock;
    auto container = CanvasContainerView::loadFromNib({{0, 0}, {390, 844}});
    const auto standIn = zvr_imageWithName("acneface.jpg");
    ASSERT_NE(standIn, nullptr);
    ASSERT_NE(container->targetImage, nullptr);
    EXPECT_EQ(container->targetImage->size(), standIn->size());
    // The bounds keep the picture's own size, not its size on screen, because the zoom lies in the
    // view's transform.
    EXPECT_EQ(container->subViewsContainerView->bounds().size, standIn->size());
}

TEST(CanvasContainerDeathTest, AMissingPictureIsAProgrammingError) {
    core::ScopedManualClock clock;
    auto container = CanvasContainerView::loadFromNib({{0, 0}, {390, 844}});
    // The statement runs in a child process and its error output is matched against this text, so
    // rewording the message breaks the test.
    EXPECT_DEATH(container->setEditingImage(nullptr, nullptr, false), "Image Should not be nil here");
}

TEST(PlainCanvasContainer, FitsItsCanvasCentresItAndComparesWithTheIcon) {
    core::ScopedManualClock clock;
    auto window = ui::test::makeWindow(500, 800);
    auto container = std::make_shared<ZVRCanvasContainerView>(Rect2D{{0, 0}, {500, 800}});
    // Has to be set before the first layout pass, which ends the program without it.
    container->canvasSize = core::Size2D{1000, 1000};
    window->addSubview(container);
    window->layoutIfNeeded();
    ASSERT_TRUE(container->isUIInitialized);
    const auto& scroll = *container->scrollView;
    // The smaller of 500 / 1000 and 800 / 1000. The canvas then shows 500 points high, which
    // leaves (800 - 500) / 2 = 150 above it and nothing at the sides.
    EXPECT_DOUBLE_EQ(scroll.minimumZoomScale(), 0.5);
    EXPECT_DOUBLE_EQ(scroll.maximumZoomScale(), 6);
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), 0.5);
    EXPECT_DOUBLE_EQ(scroll.contentInset().top, 150);
    EXPECT_DOUBLE_EQ(scroll.contentInset().left, 0);
    // Tripling the spread takes 0.5 to 1.5, so the canvas covers 1500 points each way and no inset
    // remains.
    test::pinch(*window, {250, 400}, 50, 150);
    EXPECT_NEAR(scroll.zoomScale(), 1.5, 1e-9);
    EXPECT_DOUBLE_EQ(scroll.contentInset().top, 0) << "larger than the viewport: edge to edge";
    // Moved about while larger than the viewport both ways, the canvas shows no scroll bars.
    ui::test::Finger finger(*window);
    finger.down({250, 400});
    finger.move({200, 350});
    finger.move({150, 300});
    // Checked with the finger still down, while the drag is going on.
    EXPECT_FALSE(scroll.scrollIndicator(0));
    EXPECT_FALSE(scroll.scrollIndicator(1));
    finger.up({150, 300});

    // The second call must reuse the comparison view; adding another would leave one showing after
    // the mode is switched off.
    container->setCompareMode(true);
    container->setCompareMode(true);
    EXPECT_EQ(container->containerView->subviews().size(), 1u) << "one comparison view";
    // The container's reference does not keep the view alive, so it is locked and tested before
    // use.
    const auto compare = container->compareImageView.lock();
    ASSERT_NE(compare, nullptr);
    EXPECT_FALSE(compare->isHidden());
    EXPECT_NE(compare->image(), nullptr) << "the application's icon";
    EXPECT_FALSE(container->isUserInteractionEnabled());
    container->setCompareMode(false);
    EXPECT_TRUE(compare->isHidden());
    EXPECT_TRUE(container->isUserInteractionEnabled());
}

TEST(PlainCanvasContainerDeathTest, ALayoutWithoutACanvasSizeIsAProgrammingError) {
    auto container = std::make_shared<ZVRCanvasContainerView>(Rect2D{{0, 0}, {100, 100}});
    EXPECT_DEATH(container->layoutIfNeeded(), "canvasSize");
}
