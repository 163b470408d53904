/*
 * Renders the menu to bitmaps and judges them by the share of pixels near an expected colour
 * inside a view's rectangle. Set-up lays a portrait behind the menu and selects Face; the test
 * then goes through a feature, a tool with its slider held, a panel and a message, taking a
 * picture in each state. These steps share one menu, so the tool and the panel are closed before
 * the next step begins. The pictures are also written out as PNG files, and the bool parameter
 * chooses between pad and phone.
 */
#include <gtest/gtest.h>

#include "editor/MenuColours.hpp"
#include "platform/ui/Compositor.hpp"
#include "platform/ui/ImageView.hpp"
#include "tests/editor/MenuBarTestSupport.hpp"
#include "tests/support/Portrait.hpp"

using namespace pellix;
using core::Rect2D;

namespace {

// The menu under the real portrait, on a phone and on an iPad.
class MenuPictures : public test::MenuFixture, public ::testing::WithParamInterface<bool> {
protected:
    ui::DeviceProfile device() const override {
        return GetParam() ? ui::DeviceProfile::pad() : ui::DeviceProfile::phone();
    }
    void SetUp() override {
        test::MenuFixture::SetUp();
        // The photo runs from the window's top to the menu's top edge plus the top bar's height,
        // so the bar's buttons are drawn over the picture and their colours are tested against it.
        const double photoHeight = menu->frame().minY() + menu->viewMenuTopBar().frame().height();
        auto photo = std::make_shared<ui::ImageView>(Rect2D{{0, 0}, {window->bounds().width(), photoHeight}},
                                                     test::portraitImage());
        photo->setContentMode(ui::ContentMode::scaleAspectFill);
        photo->setClipsToBounds(true);
        photo->setBackgroundColor(ui::Color{0.16, 0.17, 0.2, 1});
        window->insertSubview(photo, 0);
        menu->selectFeature(FeatureIndex::Face);
        settle();
    }

    // Renders the window, writes it as menu_<state>_<device>.png and gives its pixels.
    img::Bitmap picture(const std::string& state) {
        window->layoutIfNeeded();
        const double scale = device().scale;
        img::Bitmap pixels = *ui::Compositor::render(*window, scale, true);
        const std::string name = "menu_" + state + (GetParam() ? "_pad" : "_phone") + ".png";
        EXPECT_TRUE(img::Image::make(pixels, scale)->writePNG(test::outputPath(name)));
        return pixels;
    }
    // The share of a view's pixels drawn near a colour.
    double shareOf(const img::Bitmap& pixels, const ui::View& view, const ui::Color& colour) const {
        const double scale = device().scale;
        // Bounds are taken out of the view's own coordinates and multiplied by the scale to index
        // the window's bitmap. At scale 2 a view from y 10.5 to 20 covers rows 21 to 39.
        const Rect2D r = view.convertRectTo(view.bounds(), nullptr);
        int near = 0, all = 0;
        for (int y = static_cast<int>(r.minY() * scale); y < static_cast<int>(r.maxY() * scale); ++y)
            for (int x = static_cast<int>(r.minX() * scale); x < static_cast<int>(r.maxX() * scale); ++x) {
                const std::uint8_t* p = pixels.row(y) + 4 * x;  // B, G, R, A
                ++all;
                // A pixel counts when red, green and blue each lie less than 40 steps from the
                // colour; alpha is ignored. For white that means 216 to 255 in each channel, for
                // black 0 to 39.
                near += std::abs(p[2] - colour.red * 255) < 40 && std::abs(p[1] - colour.green * 255) < 40 &&
                        std::abs(p[0] - colour.blue * 255) < 40;
            }
        // An empty rectangle gives 0 instead of a division by zero.
        return all ? static_cast<double>(near) / all : 0;
    }
};

}  // namespace

TEST_P(MenuPictures, EachLevelRendersAsItShould) {
    menu->updateUndoRedo([] {
        support::ZVObject record;
        record.updateValue(1, "canUndo");
        record.updateValue(0, "canRedo");
        return record;
    }());
    img::Bitmap pixels = picture("feature");
    const auto& tabs = menu->featureCollection();
    EXPECT_GT(shareOf(pixels, *tabs.cellForItem({0, 0}), kMenuAccentColour), 0.02) << "the Face tab is highlighted";
    EXPECT_LT(shareOf(pixels, *tabs.cellForItem({0, 1}), kMenuAccentColour), 0.005);
    EXPECT_GT(shareOf(pixels, menu->btnUndo(), ui::Color::white()), 0.3) << "the undo button floats on the photo";

    // A tool view with the slider held: the value label rides above the thumb.
    tapItem(*menu->faceToolCollection(), Tool::Smooth);
    settle();
    test::Finger finger(*window);
    finger.down(thumbCentre());
    finger.move(sliderPoint(72));
    core::RunLoop::runFor(1);
    pixels = picture("toolview");
    EXPECT_GT(shareOf(pixels, menu->lblSliderValue(), kMenuAccentColour), 0.5);
    EXPECT_EQ(menu->lblSliderValue().text(), "72");
    EXPECT_LT(shareOf(pixels, menu->btnUndo(), ui::Color::white()), 0.05) << "the buttons make way";
    EXPECT_GT(shareOf(pixels, menu->btnDone(), kMenuAccentColour), 0.015) << "done shows in the action bar";
    // The finger is lifted only after the picture, since the value label and the missing undo
    // button are checked as they stand during the hold.
    finger.up(sliderPoint(72));
    tap(menu->btnDone());
    settle();

    // A lip colour chosen in its panel: the slider bar titled, the favourite marked.
    menu->selectFeature(FeatureIndex::Makeup);
    settle();
    tapItem(*menu->makeupToolCollection(), Tool::Lip);
    settle();
    menu->didSelectItem(Tool::Lip, test::recordFor(Tool::Lip, true));
    settle();
    pixels = picture("panel");
    EXPECT_GT(shareOf(pixels, menu->btnFavourite(), kMenuAccentColour), 0.1);
    EXPECT_FALSE(sliderBar->isHidden());
    EXPECT_EQ(sliderBar->titleLabel().text(), "Brightness");
    tap(menu->btnCancel());
    settle();

    // A message in place of the top bar's buttons.
    menu->showMessage("Retouch Applied");
    core::RunLoop::runFor(0.5);
    pixels = picture("message");
    EXPECT_GT(shareOf(pixels, menu->labelMessage(), ui::Color::black()), 0.3);
    EXPECT_LT(shareOf(pixels, menu->btnUndo(), ui::Color::white()), 0.05);
}

INSTANTIATE_TEST_SUITE_P(PhoneAndPad, MenuPictures, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "pad" : "phone"; });
