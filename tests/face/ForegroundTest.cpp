// The foreground picture of a class map, and what the person model's wrapper does with bad
// pictures. (The foreground of real photos is measured with the skin tools, tests/effects.)
#include <gtest/gtest.h>

#include <cstring>

#include "face/DrawingSegmentationView.hpp"
#include "face/ImageSegmentationMLModel.hpp"
#include "face/SegmentationResultMLMultiArray.hpp"
#include "platform/core/Console.hpp"
#include "platform/ui/GraphicsContext.hpp"

namespace pellix {
namespace {

// Copies the labels' raw bytes into fresh storage, and the count comes from the vector alone. T
// must therefore have the element size that type names, and labels must not outnumber the elements
// of shape. The result of of() is dereferenced unchecked, so the shape has to be one it accepts:
// rows and columns.
template <class T>
SegmentationResultMLMultiArray mapOf(std::vector<std::int64_t> shape, const std::vector<T>& labels, MultiArrayDataType type) {
    auto storage = MultiArrayStorage::create(std::move(shape), type).value();
    std::memcpy(storage->dataPointer(), labels.data(), labels.size() * sizeof(T));
    return *SegmentationResultMLMultiArray::of(storage);
}

SegmentationResultMLMultiArray labels(std::vector<std::int64_t> shape, const std::vector<std::int32_t>& values) {
    return mapOf(std::move(shape), values, MultiArrayDataType::int32);
}

// Takes x before y, while OpenCV's at wants the row first. The four bytes come back as blue,
// green, red, alpha, so index 3 is the opacity.
cv::Vec4b at(const img::Bitmap& b, int x, int y) { return b.mat().at<cv::Vec4b>(y, x); }

TEST(Foreground, EachLabelPaintsItsCellGreyAndOpaqueByLabelOverFifteen) {
    struct Case {
        std::int32_t label;
        cv::Vec4b expected;
    };
    // Premultiplied: grey l/15 at opacity l/15.
    const Case cases[] = {{0, {0, 0, 0, 0}}, {15, {255, 255, 255, 255}}, {5, {28, 28, 28, 85}}, {40, {255, 255, 255, 255}}, {-3, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        // All four cells hold the same label, so one pixel speaks for the whole picture. Label 5
        // has opacity 5/15, byte 85, and its premultiplied grey is 85/3, about 28. Labels 40 and
        // -3 are held to the ends of the range, 15 and 0.
        const img::Bitmap painted = paintedSegmentation(labels({2, 2}, std::vector<std::int32_t>(4, c.label)), 6, 4);
        EXPECT_EQ(at(painted, 5, 3), c.expected) << c.label;
    }
    const img::Bitmap floats = paintedSegmentation(mapOf<float>({1, 1}, {15.0f}, MultiArrayDataType::float32), 3, 3);
    EXPECT_EQ(at(floats, 1, 1), (cv::Vec4b{255, 255, 255, 255}));
}

TEST(Foreground, CellsStretchOverThePictureAndMapsAreReadRowByRow) {
    // 1000 × 750 over a 2 × 2 map: each cell is 500 × 375.
    const img::Bitmap quarters = paintedSegmentation(labels({2, 2}, {0, 15, 15, 0}), 1000, 750);
    // The four pixels around the point where the cells meet: column 499 still belongs to the first
    // cell and 500 to the second, likewise rows 374 and 375.
    EXPECT_EQ(at(quarters, 499, 374)[3], 0);
    EXPECT_EQ(at(quarters, 500, 374)[3], 255);
    EXPECT_EQ(at(quarters, 499, 375)[3], 255);
    EXPECT_EQ(at(quarters, 500, 375)[3], 0);
    // Two rows of three: the second row's last element is the bottom-right cell.
    const auto wide = labels({2, 3}, {0, 0, 0, 0, 0, 15});
    // Row 1, column 2 is element 1 × 3 + 2 = 5, the sixth value.
    EXPECT_EQ(wide.label(1, 2), 15);
    const img::Bitmap painted = paintedSegmentation(wide, 30, 20);
    EXPECT_EQ(at(painted, 29, 19)[3], 255);
    EXPECT_EQ(at(painted, 29, 0)[3], 0);
    EXPECT_FALSE(SegmentationResultMLMultiArray::of(MultiArrayStorage::create({5}, MultiArrayDataType::int32).value()));
}

TEST(Foreground, TheViewPaintsItsMapOverItsBounds) {
    DrawingSegmentationView view({{0, 0}, {8, 4}});
    img::Bitmap canvas(8, 4);
    auto context = ui::GraphicsContext::forBitmap(canvas, 1);
    view.draw(context, view.bounds());
    EXPECT_EQ(at(canvas, 7, 3)[3], 0) << "no map, nothing painted";
    view.setSegmentationmap(labels({1, 2}, {0, 15}));
    view.draw(context, view.bounds());
    EXPECT_EQ(at(canvas, 1, 1)[3], 0);
    EXPECT_EQ(at(canvas, 6, 2), (cv::Vec4b{255, 255, 255, 255}));
}

TEST(Foreground, BadPicturesCompleteOnceWithNoForeground) {
    struct Case {
        const char* what;
        img::ImagePtr picture;
    };
    const Case cases[] = {{"no picture", nullptr},
                          {"a picture without pixels", img::Image::make(img::Bitmap())},
                          {"a picture less than a point wide", img::Image::make(img::Bitmap(1, 10), 4)}};
    for (const Case& c : cases) {
        core::ConsoleCapture console;
        int calls = 0;
        // Starts as a real picture, so that finding null afterwards proves the callback handed
        // over null.
        img::ImagePtr got = img::Image::make(img::Bitmap(1, 1));
        // The callback writes to locals of this loop pass and calls is checked straight after, so
        // the completion has to run before predictWith returns.
        ImageSegmentationMLModel().predictWith(c.picture, {}, [&](const img::ImagePtr& f) { got = f, ++calls; });
        EXPECT_EQ(calls, 1) << c.what;
        EXPECT_EQ(got, nullptr) << c.what;
        EXPECT_TRUE(console.contains("no foreground")) << c.what;
    }
}

TEST(Foreground, AFractionalPointSizeGivesTheFlooredSize) {
    // 9 × 6 pixels at scale 2: 4.5 × 3 points, a foreground of 4 × 3 pixels.
    int calls = 0;
    img::ImagePtr got;
    ImageSegmentationMLModel().predictWith(img::Image::make(img::Bitmap(cv::Mat(6, 9, CV_8UC4, cv::Scalar(90, 120, 200, 255))), 2), {},
                                           [&](const img::ImagePtr& f) { got = f, ++calls; });
    // Both checks stop the test on failure, since got is dereferenced below.
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->pixelWidth(), 4);
    EXPECT_EQ(got->pixelHeight(), 3);
}

}  // namespace
}  // namespace pellix
