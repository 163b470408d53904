// The accessories tool on the editing screen as a user works it: a sticker picked in the artwork
// browser lands on the canvas and, applied, in the picture.
#include <opencv2/core.hpp>

#include "panels/ArtWorkCollectionViewCell.hpp"
#include "panels/ZVRArtWorkCollectionView.hpp"
#include "panels/ZVRArtWorkViewController.hpp"
#include "tests/app/EditorFixture.hpp"

using namespace pellix;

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
int changedPixels(const img::ImagePtr& a, const img::ImagePtr& b) {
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
    EXPECT_GT(changedPixels(container().compareImageRef, original), 500) << "done puts the sticker in the picture";
}

