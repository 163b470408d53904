// The display target: the rotation table, held frames, and a display frame that keeps its size.
#include <gtest/gtest.h>

#include "platform/filters/DisplayTarget.hpp"
#include "tests/platform/filters/FilterTestSupport.hpp"

namespace pellix::filters {
namespace {

using test::pixel;

// Drives DisplayTarget through a subclass whose view size the tests can change and which keeps the
// last presented picture and a count. A frame is shown in two steps: setInputFramebuffer hands it
// over to be held, and newFrameReady draws it at the display's size, presents it and lets it go.
// The display's own size is fixed by the first frame drawn while the view has an area. Helpers
// make small frames with known colours, so that single pixels tell how a frame was turned,
// stretched or kept.
class Display : public DisplayTarget {
public:
    core::Size2D view{4, 2};
    img::ImagePtr last;
    int presented = 0;

protected:
    core::Size2D viewSizeInPixels() const override { return view; }
    void present(img::ImagePtr frame) override {
        last = std::move(frame);
        ++presented;
    }
};

// A 2 × 2 frame: top left red, top right green, bottom left blue, bottom right white.
FramebufferPtr quadrants() {
    // at takes the row before the column, so (0, 1) is the top right pixel. Colours are in BGRA
    // order.
    cv::Mat m(2, 2, CV_8UC4);
    m.at<cv::Vec4b>(0, 0) = {0, 0, 255, 255};
    m.at<cv::Vec4b>(0, 1) = {0, 255, 0, 255};
    m.at<cv::Vec4b>(1, 0) = {255, 0, 0, 255};
    m.at<cv::Vec4b>(1, 1) = {255, 255, 255, 255};
    auto bitmap = std::make_shared<img::Bitmap>(m);
    // The shared pointer goes along with the bitmap so that the pixels can outlive this function's
    // local one.
    return Framebuffer::wrap(*bitmap, bitmap);
}

TEST(DisplayTarget, RotationModesTurnTheFrameAsTheirTableSays) {
    // The colour at the display's top left corner for each mode, and whether sizes trade places.
    const cv::Vec4b red{0, 0, 255, 255}, green{0, 255, 0, 255}, blue{255, 0, 0, 255}, white{255, 255, 255, 255};
    struct Case {
        int mode;
        cv::Vec4b topLeft;
        bool swaps;
    };
    const Case cases[] = {{0, red, false},  {1, green, true},  {2, blue, true},  {3, blue, false},
                          {4, green, false}, {5, red, true}, {6, white, true}, {7, white, false},
                          {9, red, false},  {-2, red, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Display display;
        // As large as the frame, so each display pixel shows exactly one frame pixel and the
        // corner colour is not a blend.
        display.view = {2, 2};
        // The cast lets numbers outside the table through; 9 and −2 have to act like mode 0.
        display.setInputRotation(static_cast<Rotation>(c.mode), 0);
        // Unequal sides make a swap of width and height visible.
        display.setInputSize({6, 4}, 0);
        EXPECT_EQ(display.inputImageSize(), c.swaps ? (core::Size2D{4, 6}) : (core::Size2D{6, 4}));
        display.setInputFramebuffer(quadrants(), 0);
        display.newFrameReady(0);
        ASSERT_NE(display.last, nullptr);
        EXPECT_EQ(pixel(*display.last->pixels(), 0, 0), c.topLeft);
    }
    EXPECT_EQ(textureCoordinatesForRotation(static_cast<Rotation>(8)), textureCoordinatesForRotation(Rotation::none));
}

TEST(DisplayTarget, HoldsAFrameUntilItIsDrawnAndStretchesItOverTheView) {
    Display display;
    auto frame = quadrants();
    display.setInputFramebuffer(frame, 0);
    EXPECT_TRUE(display.holdsFrame());
    // The local pointer is one owner; a count above 1 shows that the display shares the frame
    // rather than borrowing it.
    EXPECT_GT(frame.use_count(), 1);
    display.newFrameReady(0);
    EXPECT_FALSE(display.holdsFrame());
    EXPECT_EQ(frame.use_count(), 1) << "unlocked once drawn";
    ASSERT_EQ(display.last->size(), (core::Size2D{4, 2}));
    // Two columns are stretched over four, so the opposite corners still show the frame's red and
    // white corners.
    EXPECT_EQ(pixel(*display.last->pixels(), 0, 0), (cv::Vec4b{0, 0, 255, 255}));
    EXPECT_EQ(pixel(*display.last->pixels(), 3, 1), (cv::Vec4b{255, 255, 255, 255}));
}

TEST(DisplayTarget, AViewWithoutAreaGetsNoFramebufferUntilItHasOne) {
    Display display;
    display.view = {0, 30};
    display.setInputFramebuffer(quadrants(), 0);
    display.newFrameReady(0);
    EXPECT_FALSE(display.hasDisplayFramebuffer());
    EXPECT_EQ(display.presented, 0);
    // The frame is let go although nothing was drawn, so a view without an area does not pile up
    // held frames.
    EXPECT_FALSE(display.holdsFrame());

    display.view = {6, 4};
    display.setInputFramebuffer(quadrants(), 0);
    display.newFrameReady(0);
    EXPECT_EQ(display.presented, 1);
    // Later size changes of the view are not followed.
    display.view = {10, 10};
    display.setInputFramebuffer(quadrants(), 0);
    display.newFrameReady(0);
    EXPECT_EQ(display.last->size(), (core::Size2D{6, 4}));
    EXPECT_EQ(display.sizeInPixels(), (core::Size2D{6, 4}));
    EXPECT_EQ(display.backgroundColorComponents(), (std::array<float, 4>{1, 0, 0, 1}));
}

// A frame of the display's own size, shown as it is.
FramebufferPtr filled(cv::Vec4b bgra) {
    // Two rows of four columns match the display's default view of 4 × 2.
    auto bitmap = std::make_shared<img::Bitmap>(cv::Mat(2, 4, CV_8UC4, cv::Scalar(bgra[0], bgra[1], bgra[2], bgra[3])));
    return Framebuffer::wrap(*bitmap, bitmap);
}

TEST(DisplayTarget, AShownPictureKeepsItsPixelsWhileAnythingHoldsThem) {
    const cv::Vec4b red{0, 0, 255, 255}, blue{255, 0, 0, 255};
    struct Case {
        const char* name;
        bool keepPicture;  // the first picture itself stays held
        bool keepMatrix;   // a matrix sharing its pixels stays held
        bool drawnIntoAgain;
    };
    const Case cases[] = {
        {"the picture held", true, false, false},
        {"its pixels held by a matrix", false, true, false},
        {"let go", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Display display;
        display.setInputFramebuffer(filled(red), 0);
        display.newFrameReady(0);
        ASSERT_NE(display.last, nullptr);
        // Kept only to compare addresses. While a case holds the old pixels their memory cannot be
        // given out again, so an equal address means the display drew into the same buffer.
        const std::uint8_t* firstPixels = display.last->pixels()->row(0);
        img::ImagePtr picture = c.keepPicture ? display.last : nullptr;
        // Copying a cv::Mat copies only its header and shares the pixels, so this holds them
        // without holding the picture.
        cv::Mat matrix = c.keepMatrix ? display.last->pixels()->mat() : cv::Mat();
        // The test display's own reference has to go as well, or the pixels would still be held in
        // the "let go" case.
        display.last.reset();

        display.setInputFramebuffer(filled(blue), 0);
        display.newFrameReady(0);
        ASSERT_NE(display.last, nullptr);
        EXPECT_EQ(pixel(*display.last->pixels(), 3, 1), blue);
        // Equal addresses are expected only when nothing was held; otherwise the blue frame needs
        // a buffer of its own, and the held red pixels are checked below.
        EXPECT_EQ(display.last->pixels()->row(0) == firstPixels, c.drawnIntoAgain);
        if (picture) {
            EXPECT_EQ(pixel(*picture->pixels(), 3, 1), red);
        }
        if (!matrix.empty()) {
            EXPECT_EQ(matrix.at<cv::Vec4b>(1, 3), red);
        }
    }
}

}  // namespace
}  // namespace pellix::filters
