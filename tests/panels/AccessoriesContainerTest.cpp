// The accessories layer: placing, tap selection of the topmost, deletion and which accessory comes
// next, the mode switches and the slider, the notifications the editor reads, and flattening the
// accessories into the photo.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "editor/MenuBar.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/ui/Compositor.hpp"
#include "platform/ui/ImageView.hpp"
#include "tests/panels/AccessoriesTestSupport.hpp"
#include "tests/support/Portrait.hpp"

namespace pellix::test {
namespace {

// Gives null both for a missing file and for one that cannot be loaded, so the caller can stop
// with a clear message.
img::ImagePtr sticker(const std::string& pack, int n) {
    const auto file = core::Bundle::path("content/server/Accessories/" + pack + "/" + std::to_string(n) + ".png");
    if (!file) return nullptr;
    auto loaded = img::Image::load(*file);
    return loaded ? *loaded : nullptr;
}

// The portrait redrawn at the layer's size, as the canvas holds the picture being edited.
img::ImagePtr photo(int width = 800, int height = 600) {
    cv::Mat resized;
    // Each call resamples the same portrait in the same way, so separate calls give equal pixels
    // and tests may compare against a new photo().
    cv::resize(portraitBitmap().mat(), resized, {width, height}, 0, 0, cv::INTER_AREA);
    return img::Image::make(img::Bitmap(resized));
}

using AccessoriesLayer = AccessoriesFixture;

// Each placement reports 0 and then 1 as selection, so listeners see the old state end before the
// new one begins. The update pairs a code with an opacity.
TEST_F(AccessoriesLayer, PlacingMakesTheNewAccessoryCurrentInSizeModeAndTellsTheEditor) {
    const auto first = place();
    EXPECT_EQ(selections, (std::vector<int>{0, 1}));
    EXPECT_EQ(sliderShown, (std::vector<int>{0, 1}));
    EXPECT_EQ(updates, (std::vector<Update>{{2, 1.0f}}));
    EXPECT_EQ(scroll->accessoriesView.lock(), first) << "touches now go to it";

    // Gives the first accessory another opacity, so the 1.0 reported for the second cannot have
    // been carried over.
    container->accessoriesSliderSetter(0.25);
    selections.clear();
    updates.clear();
    const auto second = place();
    EXPECT_EQ(container->accessoriesView, second);
    EXPECT_EQ(first->isOustide(), 1) << "the previous one shows no frame";
    EXPECT_EQ(first->shouldDrawControl(), 0);
    EXPECT_EQ(selections, (std::vector<int>{0, 1}));
    EXPECT_EQ(updates, (std::vector<Update>{{2, 1.0f}})) << "a new accessory starts opaque";
    EXPECT_EQ(container->accessoryList, (std::vector<std::shared_ptr<AccessoriesView>>{first, second}));
    EXPECT_EQ(container->subviews().back(), second) << "on top";

    // Pictures without pixels, and a layer without area, place nothing.
    selections.clear();
    EXPECT_FALSE(container->createAccessoryView(nullptr));
    EXPECT_FALSE(container->createAccessoryView(img::Image::make(img::Bitmap())));
    container->setFrame({{0, 0}, {800, 0}});
    EXPECT_FALSE(container->createAccessoryView(quadrantPicture()));
    // A refused picture must leave no trace: no selection report and no entry in the list.
    EXPECT_TRUE(selections.empty());
    EXPECT_EQ(container->accessoryList.size(), 2u);
    // A layer without height cannot be flattened either, even with a good photo and two
    // accessories.
    EXPECT_EQ(container->snapshotCurrentChangesForBackgroundImage(photo()), nullptr);
}

TEST_F(AccessoriesLayer, ATapSelectsTheTopmostAccessoryUnderItUnlessTheCurrentOneCoversThePoint) {
    // A on the left, B on the right, overlapping between x 350 and 450.
    const auto a = place();
    // New accessories appear at the layer's centre, (400, 300), so each drag starts there.
    drag({400, 300}, {300, 300});
    const auto b = place();
    drag({400, 300}, {500, 300});
    // The tap points below only mean what they say if both drags landed exactly here.
    ASSERT_EQ(a->centerRectangle, (Point2D{300, 300}));
    ASSERT_EQ(b->centerRectangle, (Point2D{500, 300}));

    // B is current but starts at x 350, so it does not cover 200 and the tap falls through to A.
    tap({200, 300});  // on A only
    EXPECT_EQ(container->accessoriesView, a);
    EXPECT_EQ(container->subviews().back(), a) << "brought to the front";
    EXPECT_EQ(b->isOustide(), 1);

    // C elsewhere, then deleted: the most recently placed of the others (B) comes next, although A
    // is drawn over it.
    place();
    // Moves C down, away from the points tapped later.
    drag({400, 300}, {400, 520});
    // The successor comes from the order of placing, where B follows A, and not from the drawing
    // order, where A is now on top.
    ASSERT_TRUE(container->deleteAccessories());
    EXPECT_EQ(container->accessoriesView, b);
    EXPECT_EQ(b->isOustide(), 0);
    EXPECT_EQ(b->shouldDrawControl(), 1);

    tap({400, 300});  // where A covers B: B is current and covers it too
    EXPECT_EQ(container->accessoriesView, b);
    EXPECT_EQ(container->subviews().back(), a) << "the drawing order is unchanged";

    // Off every accessory: none is current; the next one tapped gets the modes and the zoom of the
    // one that was.
    container->activateAccessoriesRestore();
    // Set on the current accessory just before it is deselected, so the container has a mode and a
    // zoom to remember.
    b->changeZoomScale(3);
    selections.clear();
    sliderShown.clear();
    // A reaches from x 150 to 450 and B to 650, so this point is outside both.
    tap({700, 80});
    EXPECT_EQ(container->accessoriesView, nullptr);
    EXPECT_EQ(scroll->accessoriesView.lock(), nullptr);
    EXPECT_EQ(selections, std::vector<int>{0});
    EXPECT_EQ(sliderShown, std::vector<int>{0});
    EXPECT_EQ(container->lastRestoreMode, 1);
    EXPECT_EQ(container->lastZoolScale, 3);
    // The restore switch had reached A too. Clearing its mode and zoom proves that the next tap
    // hands over the remembered values.
    a->resetRestoreMode();
    a->changeZoomScale(1);
    tap({200, 300});
    EXPECT_EQ(container->accessoriesView, a);
    EXPECT_TRUE(a->isRestoreEnable());
    EXPECT_FALSE(a->isEraseEnable());
    EXPECT_EQ(a->getCurrentZoomScale(), 3);
}

// Deletion needs a current accessory whose frame is shown; having one in the list is not enough. A
// refusal returns false, changes nothing, posts no update and writes a console line.
TEST_F(AccessoriesLayer, DeletingTheLastAccessoryPostsItsOwnCodeAndNothingSelectedIsNotDeleted) {
    EXPECT_FALSE(container->deleteAccessories()) << "nothing placed";
    const auto a = place();
    container->addAccessories();  // the editor hides the frame before the browser opens
    EXPECT_EQ(a->isOustide(), 1);
    // Hiding the frame posts an update of its own, which would hide the absence of one from the
    // refused deletion.
    updates.clear();
    EXPECT_FALSE(container->deleteAccessories());
    EXPECT_EQ(container->accessoryList.size(), 1u);
    ASSERT_FALSE(console.lines().empty());
    EXPECT_NE(console.lines().back().find("tap it to select it"), std::string::npos) << "refused, and says why";
    EXPECT_TRUE(updates.empty());

    // The accessory is still at the centre, so this tap selects it again and deletion becomes
    // possible.
    tap({400, 300});
    ASSERT_TRUE(container->deleteAccessories());
    // The last accessory reports code 3 here, where placing reports 2.
    EXPECT_EQ(updates.back(), (Update{3, 1.0f}));
    EXPECT_TRUE(container->shouldAutoScrollAccessories());
    EXPECT_TRUE(container->subviews().empty());
    EXPECT_EQ(container->accessoriesView, nullptr);
    EXPECT_EQ(selections.back(), 0);
}

// Reshape ends size mode, erase is added on top of reshape, restore replaces erase, and size ends
// reshape and erase. Both accessories are checked each time, so a switch that reached only the
// current one would fail.
TEST_F(AccessoriesLayer, ModeSwitchesReachEveryAccessoryAndReportTheCurrentOpacity) {
    const auto a = place();
    const auto b = place();
    // Applies to b, the current one; the four mode switches below must then report 0.4.
    container->accessoriesSliderSetter(0.4);
    updates.clear();
    container->activateAccessoriesReshape();
    for (const auto& v : {a, b}) EXPECT_TRUE(v->isReshapeEnable() && !v->isSizeEnable());
    container->activateAccessoriesErase();
    for (const auto& v : {a, b}) EXPECT_TRUE(v->isEraseEnable() && v->isReshapeEnable());
    container->activateAccessoriesRestore();
    for (const auto& v : {a, b}) EXPECT_TRUE(v->isRestoreEnable() && !v->isEraseEnable());
    container->activateAccessoriesSize();
    for (const auto& v : {a, b}) EXPECT_TRUE(v->isSizeEnable() && !v->isReshapeEnable() && !v->isEraseEnable());
    EXPECT_FALSE(b->isRestoreEnable()) << "the current one leaves restore mode with size mode";
    container->addAccessories();
    // One update for each of the five calls. The last comes from addAccessories, which reports 1.0
    // instead of the current 0.4.
    EXPECT_EQ(updates, (std::vector<Update>{{2, 0.4f}, {2, 0.4f}, {2, 0.4f}, {2, 0.4f}, {2, 1.0f}}));

    // Without a current accessory erase and restore do nothing; size still reaches every one.
    tap({20, 20});
    // Cleared after the tap, so that only updates from the calls below would count.
    updates.clear();
    container->activateAccessoriesErase();
    EXPECT_FALSE(a->isEraseEnable());
    // Reshape still reaches the accessories with none current, but posts no update because there
    // is no current opacity to report.
    container->activateAccessoriesReshape();
    EXPECT_TRUE(a->isReshapeEnable());
    EXPECT_TRUE(updates.empty());
}

// The setter changes the stored opacity and the picture; the notification at the end of sliding
// changes only the stored one. A difference between the two is therefore expected until the next
// redraw.
TEST_F(AccessoriesLayer, TheSliderSetsTheCurrentOpacityAndItsEndOnlyStoresIt) {
    const auto view = place();
    container->accessoriesSliderSetter(0.5);
    // Pending drawing has to finish before the pixels are read.
    settle();
    // Half of 255 is 127.5, so the alpha may round to either side of 128.
    EXPECT_NEAR(pixelAt(shown(*view), 300, 200)[3], 128, 1) << "redrawn at once";
    core::NotificationCenter::defaultCenter().post(MenuBar::SlidingDidEnd, nullptr, {{"intensity", 0.75f}});
    EXPECT_EQ(view->getSlider(), 0.75f);
    settle();
    // A redraw at 0.75 would have raised the alpha to about 191.
    EXPECT_NEAR(pixelAt(shown(*view), 300, 200)[3], 128, 1) << "not redrawn by the slider's end";
    // NaN is tried through both routes, the notification and the setter; the last real value must
    // survive each.
    core::NotificationCenter::defaultCenter().post(MenuBar::SlidingDidEnd, nullptr, {{"intensity", NAN}});
    container->accessoriesSliderSetter(NAN);
    EXPECT_EQ(view->getSlider(), 0.75f) << "no number is no opacity";
}

// The question uses up its own answer: the first call gives true and later ones false, until
// clearing the list arms it again. setAccessoriesWindowInitiate uses it up without asking.
TEST_F(AccessoriesLayer, TheBrowserOpensByItselfOnceAndTheCompareButtonHidesTheLayer) {
    EXPECT_TRUE(container->shouldActivateAccessoriesViewController());
    EXPECT_FALSE(container->shouldActivateAccessoriesViewController());
    container->clearAccessoryList();
    EXPECT_TRUE(container->shouldActivateAccessoriesViewController());
    container->clearAccessoryList();
    container->setAccessoriesWindowInitiate();
    EXPECT_FALSE(container->shouldActivateAccessoriesViewController());

    const auto view = place();
    container->activateAccessoriesErase();
    // Comparing only hides the layer, so the erase mode and the selection must still be there when
    // it is shown again.
    core::NotificationCenter::defaultCenter().post(kShowPreviewNotification);
    EXPECT_TRUE(container->isHidden());
    core::NotificationCenter::defaultCenter().post(kHidePreviewNotification);
    EXPECT_FALSE(container->isHidden());
    EXPECT_TRUE(view->isEraseEnable());
    EXPECT_EQ(container->accessoriesView, view);

    EXPECT_TRUE(container->isAccessoriesViewEnabled());
    // The answer depends on the scroll view's link to the layer; the layer itself lives on and is
    // used below.
    scroll->accessoriesContainerView.reset();
    EXPECT_FALSE(container->isAccessoriesViewEnabled());
    selections.clear();
    container->discardChanges();
    EXPECT_TRUE(container->subviews().empty());
    EXPECT_EQ(selections, std::vector<int>{0});
}

// Premultiplied source-over of one picture onto another, pixel by pixel.
void drawOver(img::Bitmap& under, const img::Bitmap& over) {
    // Both bitmaps must have the same size, because the lower one's coordinates also index the
    // upper one.
    for (int y = 0; y < under.height(); ++y)
        for (int x = 0; x < under.width(); ++x) {
            std::uint8_t* d = under.row(y) + 4 * x;
            const std::uint8_t* s = over.row(y) + 4 * x;
            // The share of the lower pixel that shows through: 0 under an opaque pixel, 255 under
            // an empty one.
            const int inverse = 255 - s[3];
            for (int k = 0; k < 4; ++k) {
                // Divides by 255 with rounding, using only shifts. For d = 200 and inverse = 128
                // it starts at 25728, adds 100 and shifts down to 100, as 25600 / 255 is about
                // 100.4.
                int v = d[k] * inverse + 128;
                v = (v + (v >> 8)) >> 8;
                // The upper colour is already multiplied by its alpha, so it is added as it is.
                // The limit keeps a sum above 255 from wrapping round to a dark value.
                d[k] = static_cast<std::uint8_t>(std::min(255, s[k] + v));
            }
        }
}

// Gives each accessory a different change, such as a move, pinch, turn, erased stroke or lower
// opacity, and then blends the shown pictures by hand as an independent reference for the
// flattened result.
TEST_F(AccessoriesLayer, FlatteningThreeAccessoriesEqualsDrawingThemInOrderOverThePhoto) {
    const auto crown = sticker("crowns", 0), glasses = sticker("sunglasses", 1), heart = sticker("hearts", 2);
    ASSERT_TRUE(crown && glasses && heart) << "the generated accessory packs are missing";
    place(crown);
    drag({400, 300}, {380, 150});
    pinch({380, 150}, {100, 110, 130});
    place(glasses);
    turn({400, 300}, {0, 0.1, -0.3});
    // In this mode the next drag rubs out a stroke across the glasses instead of moving them.
    // Placing the heart afterwards returns to size mode, so its drag moves it.
    container->activateAccessoriesErase();
    drag({330, 300}, {470, 300});
    container->accessoriesSliderSetter(0.7);
    place(heart);
    drag({400, 300}, {560, 420});
    tap({380, 140});  // the crown comes to the front, as selected
    // The pictures are read directly below, so pending drawing must be finished first.
    settle();

    // The window as the editor shows it: the photo, the layer over it.
    auto canvas = std::make_shared<ui::ImageView>(core::Rect2D{{0, 0}, {800, 600}}, photo());
    // Index 0 puts the photo beneath the accessories layer.
    scroll->insertSubview(canvas, 0);
    window->layoutIfNeeded();
    // Written out for viewing only; no check depends on this picture.
    if (auto frame = ui::Compositor::render(*window, 1))
        (void)img::Image::make(std::move(*frame))->writePNG(outputPath("panels_accessories_layer.png"));

    // A copy of the pixels, since drawOver changes its first argument.
    img::Bitmap expected = *photo()->pixels();
    std::vector<img::ImagePtr> committed;
    // Follows the subviews, which are in drawing order. The accessory list is in placing order and
    // would put the crown at the bottom. This must run before flattening, which commits the
    // accessories.
    for (const auto& subview : container->subviews()) {
        const auto& view = static_cast<const AccessoriesView&>(*subview);
        drawOver(expected, shown(view));
    }
    const auto flattened = container->snapshotCurrentChangesForBackgroundImage(photo());
    ASSERT_TRUE(flattened);
    EXPECT_EQ(flattened->size(), (core::Size2D{800, 600}));
    // No tolerance: flattening has to round exactly as drawOver does.
    EXPECT_EQ(cv::norm(flattened->pixels()->mat(), expected.mat(), cv::NORM_INF), 0);
    // Nothing is left to commit, so a second commit gives null.
    for (const auto& view : container->accessoryList) EXPECT_EQ(view->commitChange(), nullptr) << "each one committed";
    (void)flattened->writePNG(outputPath("panels_accessories_flattened.png"));
}

TEST_F(AccessoriesLayer, FlatteningStretchesTheBackgroundToTheLayerAndKeepsItWithoutAccessories) {
    const auto small = photo(400, 300);
    const auto flattened = container->snapshotCurrentChangesForBackgroundImage(small);
    ASSERT_TRUE(flattened);
    EXPECT_EQ(flattened->size(), (core::Size2D{800, 600}));
    // The photo stretched over the layer, as a picture view stretches it.
    auto view = std::make_shared<ui::ImageView>(core::Rect2D{{0, 0}, {800, 600}}, small);
    auto reference = ui::Compositor::render(*view, 1);
    ASSERT_TRUE(reference);
    cv::Mat difference;
    cv::absdiff(flattened->pixels()->mat(), reference->mat(), difference);
    // Enlarging 400 by 300 to 800 by 600 may round differently along the two paths, so the mean
    // difference, taken over the first channel, only has to stay below 1.
    EXPECT_LT(cv::mean(difference)[0], 1.0);
    // A photo of the layer's own size needs no scaling, so here the pixels must be identical.
    const auto same = container->snapshotCurrentChangesForBackgroundImage(photo());
    EXPECT_EQ(cv::norm(same->pixels()->mat(), photo()->pixels()->mat(), cv::NORM_INF), 0);
    EXPECT_TRUE(container->snapshotCurrentChangesForBackgroundImage(nullptr)) << "no picture: the accessories over nothing";
}

// The canvas creates its layer through a factory shared by the whole process, so the order
// matters: a plain layer first, then registration, then the real one.
TEST(AccessoriesCanvasLayer, OnceRegisteredTheCanvasMakesThisLayerAndWithoutItAPlainOne) {
    const core::Rect2D frame{0, 0, 64, 48};
    EXPECT_EQ(std::dynamic_pointer_cast<accessories::AccessoriesContainerView>(pellix::AccessoriesContainerView::make(frame)), nullptr);
    accessories::AccessoriesContainerView::registerAsCanvasLayer();
    const auto layer = pellix::AccessoriesContainerView::make(frame);
    // Cleared before the checks, so that a failed assertion cannot leave the factory set for later
    // tests.
    pellix::AccessoriesContainerView::setFactory({});
    ASSERT_NE(std::dynamic_pointer_cast<accessories::AccessoriesContainerView>(layer), nullptr);
    EXPECT_EQ(layer->frame(), frame);
    // Called through the base type and without the fixture's scroll view, so placing must work on
    // the layer alone.
    EXPECT_TRUE(layer->createAccessoryView(photo(64, 48)));
    EXPECT_TRUE(layer->hasAccessoriesView());
}

}  // namespace
}  // namespace pellix::test
