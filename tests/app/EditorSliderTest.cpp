// Every slider of the editor as a user moves it: the value it gives the tool at each end of its
// track, and the picture the screen shows there, for every sub-tool and every item tool.
#include <algorithm>
#include <opencv2/core.hpp>

#include "content/LightFX.hpp"
#include "editor/AccessoriesPanel.hpp"
#include "editor/FaceEditingToolView.hpp"
#include "tests/app/EditorFixture.hpp"

namespace pellix {

namespace {

// Drags the editor's bottom slider to both ends of its track for a table of tools, checking the
// number that reaches the tune and the pixels on the screen. For each row the test opens the tool,
// picks a sub-tool or hands over an item, and photographs the canvas before the drag and at the
// two ends. changedPixels() then compares those frames, with the row's flags choosing which pairs
// must differ. One editor screen serves all rows, so a row has to be cancelled before the next one
// starts.
class EditorSliders : public test::EditorFixture {
public:
    // The picture as the screen shows it where no control lies over it: inside the canvas, left of
    // the slider strip, above the menu's slider.
    cv::Mat shownCanvas() {
        // At scale 1 a point of the window is one pixel of the frame, so rectangles converted to
        // window coordinates can index the frame directly.
        const img::Bitmap frame = host->renderFrame(1);
        const ui::View& scroll = *container().scrollView;
        const ui::View& picture = *container().subViewsContainerView;
        const core::Rect2D canvas = scroll.convertRectTo(scroll.bounds(), nullptr);
        const core::Rect2D shown = picture.convertRectTo(picture.bounds(), nullptr);
        const core::Rect2D slider = menu().bottomSlider().convertRectTo(menu().bottomSlider().bounds(), nullptr);
        // The margin of 2 at top and bottom keeps edge pixels out of the comparison.
        const double top = std::max(canvas.minY(), shown.minY()) + 2;
        const double bottom = std::min({canvas.maxY(), shown.maxY(), slider.minY()}) - 2;
        const cv::Rect area(static_cast<int>(std::max(canvas.minX(), shown.minX()) + 2), static_cast<int>(top),
                            static_cast<int>(std::min(canvas.maxX(), shown.maxX()) - 100), static_cast<int>(bottom - top));
        // The intersection keeps the area inside the frame, as OpenCV rejects a region that
        // reaches beyond it. The clone is needed because the frame is a local that goes away on
        // return.
        return frame.mat()(area & cv::Rect(0, 0, frame.width(), frame.height())).clone();
    }
};

// Pixels that differ by more than two levels in some channel.
int changedPixels(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat difference, channelMax;
    cv::absdiff(a, b, difference);
    // One row per pixel and one column per channel: a 100 × 50 picture of four channels becomes
    // 5000 rows of 4. The row maximum then decides, so differences of (0, 3, 1, 0) count as one
    // changed pixel and (2, 2, 2, 2) as none. Both pictures must have the same size and type.
    cv::Mat flat = difference.reshape(1, static_cast<int>(difference.total()));
    cv::reduce(flat, channelMax, 1, cv::REDUCE_MAX);
    return cv::countNonZero(channelMax > 2);
}

std::shared_ptr<LightFX> warmGlow() {
    auto glow = std::make_shared<LightFX>();
    cv::Mat overlay(256, 256, CV_8UC4, cv::Scalar(40, 140, 255, 255));
    glow->overlayImage = img::Image::make(img::Bitmap(overlay));
    // Starting at 0.6 in a range of 0 to 1 leaves room on both sides, which the table's
    // neutralInside for this tool relies on.
    glow->tune = Tune::createTune(0.6f, 0, 1);
    return glow;
}

struct SliderCase {
    FeatureIndex feature;
    Tool tool;
    std::optional<Tool> subTool;  // none: a tool whose slider belongs to the item a panel gives
    float atMinimum, atMaximum;   // the tune's value at the two ends of the track
    bool neutralInside;           // the tool starts between the ends: each end changes the picture
    bool endsDiffer = true;       // a hue turned by -180 and by +180 degrees is the same
};

// HUE alone clears endsDiffer: its two ends are compared with the starting picture but not with
// each other. Rows whose tool starts at an end of its range clear neutralInside, since a drag to
// that end changes nothing.
const SliderCase kSliders[] = {
    {FeatureIndex::Glimora, Tool::Tavro_Eye, Tool::EYES_Size, -1, 1, true},
    {FeatureIndex::Glimora, Tool::Tavro_Eye, Tool::EYES_Width, -1, 1, true},
    {FeatureIndex::Glimora, Tool::Tavro_Eye, Tool::EYES_Height, -1, 1, true},
    {FeatureIndex::Glimora, Tool::Tavro_Eye, Tool::EYES_Distance, -1, 1, true},
    {FeatureIndex::Glimora, Tool::Tavro_Nose, Tool::NOSE_Size, -1, 1, true},
    {FeatureIndex::Glimora, Tool::Tavro_Nose, Tool::NOSE_Width, -1, 1, true},
    {FeatureIndex::Glimora, Tool::Tavro_Nose, Tool::NOSE_Lift, -1, 1, true},
    {FeatureIndex::Glimora, Tool::Tavro_Nose, Tool::NOSE_Tip, -1, 1, true},
    {FeatureIndex::Glimora, Tool::Tavro_Lip, Tool::LIPS_Size, -1, 1, true},
    {FeatureIndex::Glimora, Tool::Tavro_Lip, Tool::LIPS_Height, -1, 1, true},
    {FeatureIndex::Glimora, Tool::Tavro_Lip, Tool::LIPS_Width, -1, 1, true},
    {FeatureIndex::Glimora, Tool::Tavro_Face, Tool::FACE_Smile, 0, 1, false},
    {FeatureIndex::Glimora, Tool::Tavro_Face, Tool::FACE_Width, -1, 1, true},
    {FeatureIndex::Glimora, Tool::Tavro_Face, Tool::FACE_Jaw, -1, 1, true},
    {FeatureIndex::Adjust, Tool::HSBC, Tool::Brightness, -0.5f, 0.5f, true},
    {FeatureIndex::Adjust, Tool::HSBC, Tool::Saturation, 0, 2, true},
    {FeatureIndex::Adjust, Tool::HSBC, Tool::Contrast, 0.5f, 1.5f, true},
    {FeatureIndex::Adjust, Tool::HSBC, Tool::HUE, -180, 180, true, false},
    {FeatureIndex::Adjust, Tool::HSBC, Tool::Sharpen, -3.5f, 3.5f, true},
    {FeatureIndex::Adjust, Tool::HSBC, Tool::Warmify, 3000, 7000, true},
    {FeatureIndex::Adjust, Tool::HSBC, Tool::RGB, 0.5f, 1.5f, true},
    {FeatureIndex::Adjust, Tool::LensBlur, Tool::Blur, 0, 1, false},
    {FeatureIndex::Adjust, Tool::LensBlur, Tool::Tranx, 0, 1, false},
    {FeatureIndex::Adjust, Tool::LensBlur, Tool::Vignette, 0, 1, false},
    {FeatureIndex::Adjust, Tool::LightFX, std::nullopt, 0, 1, true},
    {FeatureIndex::Filters, Tool::Filters, std::nullopt, 0, 1, true},
};

}  // namespace

TEST_F(EditorSliders, EverySliderReachesItsRangeAndChangesThePictureAtBothEnds) {
    openWithMasks(test::portraitImage());
    for (const auto& c : kSliders) {
        std::string name = std::string(c.tool.rawValue()) + "-" +
                           (c.subTool ? std::string(c.subTool->rawValue()) : std::string("item"));
        // The name also goes into a PNG file name, so spaces are replaced.
        std::replace(name.begin(), name.end(), ' ', '-');
        SCOPED_TRACE(name);
        // stripOf() has no strip for Filters and would fall back to the face tools, so this tab is
        // opened without looking for a tool in it.
        if (c.feature == FeatureIndex::Filters) tapTab(FeatureIndex::Filters);
        else openTool(c.feature, c.tool);
        waitForMasks();
        TunePtr tune;
        if (c.subTool) {
            tapItem(*menu().toolView(c.tool)->toolBar(), *c.subTool);
            ASSERT_TRUE(menu().activeToolItem());
            ASSERT_EQ(menu().activeToolItem()->type, c.subTool);
            // The pointer is shared with the tool item, so the value read after a drag is the one
            // the slider has just set. Where an item has several tunes, the first is the one
            // checked.
            tune = menu().activeToolItem()->tunes.front();
        } else if (c.tool == Tool::LightFX) {
            const auto glow = warmGlow();
            // Hands the item to the menu directly, in place of a tap in the panel; its tune is
            // then the one the slider moves.
            menu().didSelectItem(Tool::LightFX, PanelRecord::of(glow));
            tune = glow->tune;
        } else {
            const auto filter = test::halfStrengthFilter();
            menu().didSelectItem(Tool::Filters, PanelRecord::of(filter));
            tune = filter->tune;
        }
        settle();
        ASSERT_TRUE(tune);
        ASSERT_FALSE(menu().bottomSlider().isHidden());
        // Taken before any drag, so it shows the tool at its starting value.
        const cv::Mat neutral = shownCanvas();
        const ui::Slider& slider = menu().bottomSlider();
        slideTo(slider.minimumValue());
        // The tolerance is a thousandth of the range: 4 for Warmify's 3000 to 7000, 0.002 for a
        // range of -1 to 1.
        EXPECT_NEAR(tune->value, c.atMinimum, 1e-3 * (c.atMaximum - c.atMinimum));
        const cv::Mat atMinimum = shownCanvas();
        slideTo(slider.maximumValue());
        EXPECT_NEAR(tune->value, c.atMaximum, 1e-3 * (c.atMaximum - c.atMinimum));
        const cv::Mat atMaximum = shownCanvas();
        if (c.endsDiffer) {
            EXPECT_GT(changedPixels(atMinimum, atMaximum), 50) << "the two ends show the same picture";
        }
        if (c.neutralInside) {
            EXPECT_GT(changedPixels(neutral, atMinimum), 50) << "the lower end shows no effect";
            EXPECT_GT(changedPixels(neutral, atMaximum), 50) << "the upper end shows no effect";
        }
        img::Image::make(img::Bitmap(atMaximum))->writePNG(test::outputPath("editor-slider-" + name + "-max.png"));
        // Drops this row's change, so that the next row's neutral picture does not carry it.
        menu().btnCancel(nullptr);
        settle();
    }
}

}  // namespace pellix
