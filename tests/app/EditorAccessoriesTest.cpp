// The accessories tool on the editing screen as a user works it: a sticker picked in the artwork
// browser lands on the canvas and, applied, in the picture.
#include <cmath>
#include <numbers>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "app/SingleTutorialViewController.hpp"
#include "panels/AccessoriesContainerView.hpp"
#include "panels/AccessoriesView.hpp"
#include "panels/ArtWorkCollectionViewCell.hpp"
#include "panels/ZVRArtWorkCollectionView.hpp"
#include "panels/ZVRArtWorkViewController.hpp"
#include "tests/app/EditorFixture.hpp"

namespace pellix {

namespace {

class EditorAccessories : public test::EditorFixture {
public:
    // Runs the main queue and the clock until the condition holds (downloads answer on threads of
    // their own); false when it never does.
    bool settleUntil(const std::function<bool()>& done) {
        for (int turn = 0; turn < 2000; ++turn) {
            waitFor([] { return false; }, 0.01);
            settle(0.1);
            if (done()) return true;
        }
        return false;
    }
    std::shared_ptr<accessories::ZVRArtWorkViewController> browser() const {
        return std::dynamic_pointer_cast<accessories::ZVRArtWorkViewController>(shown().presentedViewController());
    }
    // Opens the accessories tab and picks the first sticker of the first pack in its browser.
    void pickFirstSticker() {
        tapTab(FeatureIndex::Accessories);
        ASSERT_TRUE(browser()) << "the browser opens with the tool";
        // A new user's first browser comes with the tool's tutorial over it, which they close.
        ASSERT_TRUE(settleUntil([&] { return browser() && browser()->presentedViewController(); }));
        const auto tutorial = std::dynamic_pointer_cast<SingleTutorialViewController>(browser()->presentedViewController());
        ASSERT_TRUE(tutorial) << "the accessories tutorial shows over the browser";
        EXPECT_EQ(tutorial->type, std::optional<std::string>("Accessories"));
        tap(*tutorial->btnClose);
        ASSERT_TRUE(settleUntil([&] { return browser() && !browser()->presentedViewController(); }));
        ASSERT_TRUE(settleUntil([&] {
            const auto shown = browser();
            if (!shown || shown->arrViews.empty()) return false;
            const auto cells = shown->arrViews.front()->visibleCells();
            return !cells.empty() &&
                   std::static_pointer_cast<accessories::ArtWorkCollectionViewCell>(cells.front())->imgView->image();
        })) << "the first pack's pictures load";
        tap(*browser()->arrViews.front()->cellForItem({0, 0}));
        ASSERT_TRUE(settleUntil([&] { return !browser(); })) << "the browser leaves with the pick";
        settle(2);
    }
};

// Pixels that differ by more than two levels in some channel.
int picturePixelsChanged(const img::ImagePtr& a, const img::ImagePtr& b) {
    cv::Mat difference, channelMax;
    cv::absdiff(a->uprightBitmap().mat(), b->uprightBitmap().mat(), difference);
    cv::reduce(difference.reshape(1, static_cast<int>(difference.total())), channelMax, 1, cv::REDUCE_MAX);
    return cv::countNonZero(channelMax > 2);
}

}  // namespace

TEST_F(EditorAccessories, AStickerPickedInTheBrowserLandsOnTheCanvasAndInTheAppliedPicture) {
    open(test::portraitImage());
    const img::Bitmap before = host->renderFrame(1);
    const img::ImagePtr original = container().compareImageRef;
    pickFirstSticker();
    const img::Bitmap withSticker = host->renderFrame(1);
    writeScreen("editor-accessory-picked.png");
    cv::Mat difference;
    cv::absdiff(before.mat(), withSticker.mat(), difference);
    const cv::Rect canvasArea(0, static_cast<int>(container().frame().minY()), withSticker.width(),
                              static_cast<int>(container().frame().height()));
    const cv::Mat canvasDifference = difference(canvasArea & cv::Rect(0, 0, difference.cols, difference.rows)).clone();
    EXPECT_GT(cv::countNonZero(canvasDifference.reshape(1) > 20), 500) << "the sticker shows over the photo";
    menu().btnDone(nullptr);
    settle();
    ASSERT_TRUE(container().compareImageRef);
    EXPECT_GT(picturePixelsChanged(container().compareImageRef, original), 500) << "done puts the sticker in the picture";
}

namespace {

// A window point of the sticker's point `index` of its handles (0-3 corners, 4-7 side midpoints).
core::Point2D handleInWindow(const accessories::AccessoriesView& sticker, int index) {
    return sticker.convertPointTo({sticker.controlLocation[2 * index], sticker.controlLocation[2 * index + 1]}, nullptr);
}

double cornerAngle(const accessories::AccessoriesView& sticker, int corner) {
    return std::atan2(sticker.controlLocation[2 * corner + 1] - sticker.centerRectangle.y,
                      sticker.controlLocation[2 * corner] - sticker.centerRectangle.x);
}

}  // namespace

// The Size sub-tool: a corner handle dragged round the centre turns the sticker by the angle swept,
// a side handle dragged outwards moves that side alone.
TEST_F(EditorAccessories, InSizeModeACornerTurnsTheStickerAndASideStretchesIt) {
    open(test::portraitImage());
    tapTab(FeatureIndex::Accessories);
    if (shown().presentedViewController()) shown().dismiss(false);  // the artwork browser
    settle();
    cv::Mat square(200, 200, CV_8UC4, cv::Scalar(60, 40, 220, 255));
    shown().selectedArtworkWithImage(img::Image::make(img::Bitmap(square)));
    settle();
    tapItem(*menu().toolView(Tool::Accessories)->toolBar(), Tool::Accessories_size);
    const auto layer = std::dynamic_pointer_cast<accessories::AccessoriesContainerView>(container().accessoriesContainerView());
    ASSERT_TRUE(layer && layer->accessoriesView);
    accessories::AccessoriesView& sticker = *layer->accessoriesView;
    ASSERT_TRUE(sticker.isSizeEnable());

    // A quarter turn of corner 1 about the centre, in small steps.
    const double before = cornerAngle(sticker, 1);
    const core::Point2D centre = sticker.convertPointTo({sticker.centerRectangle.x, sticker.centerRectangle.y}, nullptr);
    const core::Point2D start = handleInWindow(sticker, 1);
    const double radius = std::hypot(start.x - centre.x, start.y - centre.y);
    const double from = std::atan2(start.y - centre.y, start.x - centre.x);
    std::vector<core::Point2D> path;
    for (int step = 0; step <= 12; ++step) {
        const double a = from + step * (std::numbers::pi / 2) / 12;
        path.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    host->pointer().press(path.front(), 0);
    for (std::size_t i = 1; i < path.size(); ++i) host->pointer().drag(path[i], 0.02 * i);
    host->pointer().release(path.back(), 0.3);
    settle();
    EXPECT_NEAR(std::remainder(cornerAngle(sticker, 1) - before, 2 * std::numbers::pi), std::numbers::pi / 2, 0.05);

    // Side 4 (between corners 0 and 1) dragged away from the centre: corners 2 and 3 stay.
    const std::array<float, 16> turned = sticker.controlLocation;
    const core::Point2D side = handleInWindow(sticker, 4);
    const core::Point2D outwards{side.x + (side.x - centre.x) * 0.3, side.y + (side.y - centre.y) * 0.3};
    host->drag(side, outwards, 8, 0.2);
    settle();
    for (int i : {4, 5, 6, 7}) EXPECT_NEAR(sticker.controlLocation[i], turned[i], 0.5) << "corners 2 and 3 stay";
    const double grown = std::hypot(sticker.controlLocation[0] - sticker.controlLocation[6],
                                    sticker.controlLocation[1] - sticker.controlLocation[7]);
    const double was = std::hypot(turned[0] - turned[6], turned[1] - turned[7]);
    EXPECT_GT(grown, was * 1.1) << "the dragged side moved out";
}

}  // namespace pellix
