/*
 * Builds the lower part of an editing screen, renders it off screen to a bitmap and checks the
 * colours inside single cells, once as a phone and once as a pad. MenuPicture lays out the views,
 * the test puts them into a known state through selections, a notification and a slider touch, and
 * inkOf then measures the pixels of a cell. State has to be set and animations run out before
 * rendering, since the bitmap is a snapshot. Each device also leaves two PNG files, and only the
 * pixels of the first are measured.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/AccessoriesNotifications.hpp"
#include "editor/ExtendedMenuBar.hpp"
#include "editor/FaceEditingToolView.hpp"
#include "editor/FeatureToolBarCollectionView.hpp"
#include "platform/ui/Compositor.hpp"
#include "tests/editor/EditorTestSupport.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;
using core::Rect2D;

namespace {

// Gives the slider bar one fixed tune whenever it asks and ignores its touches, so nothing in the
// test changes the value on show.
struct Opacity : ExtendedMenubarDelegate {
    TunePtr tune = Tune::createTuneHair(0.7f, 0, 1);
    void extendedSliderTouchUp() override {}
    void extendedSliderTouchDown() override {}
    void extendedSliderValueChanged() override {}
    TunePtr extendedSliderTune() override { return tune; }
};

// The lower part of an editing screen: the canvas with the slider bar, a tool view, a tool strip
// and the feature tabs, as the menu sets them up on the device.
struct MenuPicture {
    std::shared_ptr<ui::View> root;
    std::shared_ptr<FeatureToolBarCollectionView> features;
    std::shared_ptr<ActionToolBarCollectionView> tools;
    std::shared_ptr<FaceEditingToolView> accessories;
    std::shared_ptr<ExtendedMenuBar> bar;
    std::shared_ptr<Opacity> opacity = std::make_shared<Opacity>();

    explicit MenuPicture(const ui::DeviceProfile& device) {
        const bool pad = device.idiom == ui::UserInterfaceIdiom::pad;
        const double width = device.screenSize.width, strip = pad ? 120 : 84, tabs = pad ? 90 : 60;
        const double canvasHeight = pad ? 340 : 300;
        // The canvas, two strips and the tabs are stacked without gaps: 300 + 2 * 84 + 60 = 528
        // points on the phone, 340 + 2 * 120 + 90 = 670 on the pad.
        root = std::make_shared<ui::View>(Rect2D{{0, 0}, {width, canvasHeight + 2 * strip + tabs}});
        root->setBackgroundColor(ui::Color{0.97, 0.97, 0.97, 1});
        auto canvas = std::make_shared<ui::View>(Rect2D{{0, 0}, {width, canvasHeight}});
        canvas->setBackgroundColor(ui::Color{0.16, 0.17, 0.2, 1});
        root->addSubview(canvas);

        bar = ExtendedMenuBar::loadFromNib({{width - 90, 20}, {80, canvasHeight - 40}});
        bar->titleLabel().setText("Opacity");
        bar->delegate = opacity;
        // Set from the same tune that the delegate hands out, so the thumb and the tune agree from
        // the start.
        bar->slider().setValue(opacity->tune->sliderValue);
        canvas->addSubview(bar);

        accessories = FaceEditingToolView::create(Tool::Accessories, {{0, canvasHeight}, {width, strip}});
        root->addSubview(accessories);

        auto toolLayout = std::make_shared<ToolBarCollectionFlowLayout>();
        toolLayout->setScrollDirection(ui::ScrollDirection::horizontal);
        toolLayout->cellItemWidth = pad ? 96 : 60;
        tools = ActionToolBarCollectionView::create({{0, canvasHeight + strip}, {width, strip}}, toolLayout);
        tools->setBackgroundColor(ui::Color::white());
        tools->selectionAllowed = true;
        tools->setArrSecondaryMenuItem(ToolItem::faceTools());
        root->addSubview(tools);

        auto tabLayout = std::make_shared<ToolBarCollectionFlowLayout>();
        tabLayout->setScrollDirection(ui::ScrollDirection::horizontal);
        tabLayout->cellItemWidth = pad ? 66 : 46;
        tabLayout->cellItemSpace = pad ? 50 : 10;
        features = FeatureToolBarCollectionView::create({{0, canvasHeight + 2 * strip}, {width, tabs}}, tabLayout);
        features->setBackgroundColor(ui::Color::white());
        features->setArrMenuItems(ToolItem::features());
        root->addSubview(features);
    }

    img::Bitmap render(const ui::DeviceProfile& device) {
        // Pending layout is done first, otherwise the picture could show cells at old places.
        root->layoutIfNeeded();
        return *ui::Compositor::render(*root, device.scale, true);
    }
};

// The cell's pixels: how many are of the accent colour, and the darkest level of grey.
struct CellInk {
    int accent = 0;
    int darkest = 255;
};

// The cell's bounds are converted to the root's points and multiplied by the scale to give pixels.
// The loops do not clamp to the bitmap, so the cell has to lie wholly inside the picture.
CellInk inkOf(const img::Bitmap& pixels, const ui::View& cell, const ui::View& root, double scale) {
    const Rect2D r = cell.convertRectTo(cell.bounds(), &root);
    CellInk ink;
    for (int y = static_cast<int>(r.minY() * scale); y < static_cast<int>(r.maxY() * scale); ++y)
        for (int x = static_cast<int>(r.minX() * scale); x < static_cast<int>(r.maxX() * scale); ++x) {
            const std::uint8_t* p = pixels.row(y) + 4 * x;  // B, G, R, A
            // Grey can never pass, since its channels are equal and red must be above 190 while
            // green is below 130.
            if (p[2] > 190 && p[1] < 130 && p[0] > 70 && p[0] < 170) ++ink.accent;
            ink.darkest = std::min(ink.darkest, (p[0] + p[1] + p[2]) / 3);
        }
    return ink;
}

}  // namespace

TEST(ToolBarPictures, StripsRenderOnPhoneAndPad) {
    for (const auto& [device, name] :
         {std::pair{ui::DeviceProfile::phone(), "phone"}, std::pair{ui::DeviceProfile::pad(), "pad"}}) {
        SCOPED_TRACE(name);
        core::ScopedManualClock clock;
        test::ScopedProfile scoped(device);
        MenuPicture menu(device);
        menu.tools->selectCell(1);
        menu.accessories->show();
        // The tool view has to exist before this is sent in order to hear it. A selected value of
        // 0 greys the accessory actions except the first.
        core::NotificationCenter::defaultCenter().post(kAccessoriesSelectionChangeNotification, nullptr,
                                                       {{kAccessoriesIsSelectedKey, 0}});
        menu.root->layoutIfNeeded();
        menu.bar->sliderTouchDown(menu.bar->slider());
        core::RunLoop::runFor(1);
        const img::Bitmap pixels = menu.render(device);
        ASSERT_TRUE(img::Image::make(pixels, device.scale)->writePNG(test::outputPath(std::string("toolbars_") + name + ".png")));

        // Selected cells draw in the accent colour, the others in grey; greyed actions are lighter.
        auto ink = [&](ui::CollectionView& strip, int item) {
            // The item needs a cell on screen, as the result of cellForItem is dereferenced
            // unchecked; the items used here are among the first three.
            return inkOf(pixels, *strip.cellForItem({0, item}), *menu.root, device.scale);
        };
        // The first tab is selected without any call, while the second tool is the one chosen by
        // selectCell(1) above.
        EXPECT_GT(ink(*menu.features, 0).accent, 50);
        EXPECT_EQ(ink(*menu.features, 1).accent, 0);
        EXPECT_GT(ink(*menu.tools, 1).accent, 50);
        EXPECT_EQ(ink(*menu.tools, 0).accent, 0);
        EXPECT_LT(ink(*menu.tools, 0).darkest, 130);
        // Item 2 is used because item 0, add, is never greyed. Half opacity pulls ink towards the
        // light background: a level of 100 on white becomes about 177, well beyond the margin of
        // 40.
        EXPECT_GT(ink(*menu.accessories->toolBar(), 2).darkest, ink(*menu.tools, 0).darkest + 40);

        // Half way through the cells growing in again.
        menu.tools->reloadItems();
        // The manual clock stops the animation at its midpoint, so this picture shows cells partly
        // grown. It is only written out, with no pixel checks.
        core::RunLoop::runFor(ui::CollectionView::updateAnimationDuration / 2);
        ASSERT_TRUE(img::Image::make(menu.render(device), device.scale)
                        ->writePNG(test::outputPath(std::string("toolbars_") + name + "_growing.png")));
    }
}
