/*
 * Draws small view trees into bitmaps and checks single pixels against values worked out by hand,
 * or whole bitmaps against a second drawing of the same thing. The usual path is to build views
 * with box, draw them through the local render, pick pixels with at and compare them with near,
 * which leaves room for rounding. Where two drawings must agree exactly, their absolute difference
 * is taken and the bytes that are not zero are counted. Frames are in points and pixels are read
 * after scaling, so coordinates double at scale 2. The last test calls raster::drawTransformed
 * directly, without views.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <numbers>

#include "platform/gpu/Drawable.hpp"
#include "platform/ui/Compositor.hpp"
#include "platform/ui/GradientLayer.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/View.hpp"
#include "platform/ui/VisualEffectView.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;
using namespace pellix::ui;
using core::Rect2D;

namespace {

using Pixel = std::array<int, 4>;  // B, G, R, A premultiplied

// A pixel takes four bytes, so column x starts x * 4 bytes into its row. Nothing is checked here:
// x and y must lie inside the bitmap.
Pixel at(const img::Bitmap& b, int x, int y) {
    const std::uint8_t* p = b.row(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult near(const Pixel& actual, const Pixel& expected, int tolerance = 2) {
    // The first channel that is off by more than the tolerance ends the comparison, and the
    // message shows both pixels whole. The limit itself still passes: with a tolerance of 2, 126
    // is near 128 and 125 is not.
    for (int k = 0; k < 4; ++k)
        if (std::abs(actual[k] - expected[k]) > tolerance)
            return ::testing::AssertionFailure() << "pixel (" << actual[0] << "," << actual[1] << "," << actual[2] << ","
                                                 << actual[3] << ") expected (" << expected[0] << "," << expected[1]
                                                 << "," << expected[2] << "," << expected[3] << ")";
    return ::testing::AssertionSuccess();
}

// These are written blue first, while Color literals start with red: the colour {1, 0, 0, 1} is
// drawn as the pixel {0, 0, 255, 255}. none is what stays where nothing was drawn, which shows
// only when the root view has no background colour.
const Pixel red{0, 0, 255, 255}, blue{255, 0, 0, 255}, white{255, 255, 255, 255}, none{0, 0, 0, 0};

std::shared_ptr<View> box(Rect2D frame, Color color) {
    auto v = std::make_shared<View>(frame);
    v->setBackgroundColor(color);
    return v;
}

// A missing picture is recorded as a failure but does not stop the test, so an empty bitmap is
// returned in its place. A test that depends on the size can assert it before reading pixels.
img::Bitmap render(const View& v, double scale = 1) {
    auto b = Compositor::render(v, scale);
    EXPECT_TRUE(b.has_value());
    return b ? std::move(*b) : img::Bitmap();
}

}  // namespace

TEST(Compositor, DrawsSubviewsInOrderAtTheScale) {
    auto root = box({{0, 0}, {20, 10}}, Color::white());
    root->addSubview(box({{2, 2}, {4, 4}}, {1, 0, 0, 1}));
    root->addSubview(box({{4, 4}, {4, 4}}, {0, 0, 1, 1}));
    // At scale 2 the 20 by 10 points become 40 by 20 pixels. The red box covers pixels 4 to 11
    // both ways and the blue one 8 to 15, so (5, 5) is red alone, (9, 9) lies in the overlap and
    // (15, 15) is the last blue pixel.
    const img::Bitmap b = render(*root, 2);
    ASSERT_EQ(b.width(), 40);
    ASSERT_EQ(b.height(), 20);
    EXPECT_TRUE(near(at(b, 1, 1), white));
    EXPECT_TRUE(near(at(b, 5, 5), red));
    EXPECT_TRUE(near(at(b, 9, 9), blue)) << "the later subview is on top";
    EXPECT_TRUE(near(at(b, 15, 15), blue));
    EXPECT_FALSE(Compositor::render(View(), 1).has_value()) << "no area, no picture";
}

TEST(Compositor, APictureKeptByItsCallerIsNotDrawnOverByTheNextRender) {
    const auto redBox = box({{0, 0}, {8, 8}}, {1, 0, 0, 1});
    const auto blueBox = box({{0, 0}, {8, 8}}, {0, 0, 1, 1});
    const img::Bitmap kept = render(*redBox);
    // The bitmap drawn here is a temporary that dies at the end of the statement, so the next
    // render may take over its pixels. kept is still alive through both renders, and its pixels
    // must not be taken.
    EXPECT_TRUE(near(at(render(*blueBox), 3, 3), blue));
    EXPECT_TRUE(near(at(render(*blueBox), 3, 3), blue)) << "the pixels let go of are drawn into again";
    EXPECT_TRUE(near(at(kept, 3, 3), red)) << "the kept picture was drawn over";
}

TEST(Compositor, TranslucentViewsFadeAsAGroup) {
    auto root = std::make_shared<View>(Rect2D{{0, 0}, {10, 10}});
    auto faded = box({{0, 0}, {10, 10}}, {1, 0, 0, 1});
    faded->addSubview(box({{0, 0}, {5, 10}}, {0, 0, 1, 1}));
    // The alpha belongs to the box together with its subview. Were each of the two faded alone,
    // the left half would come out near {128, 0, 64, 191}, with red showing through the blue,
    // instead of {128, 0, 0, 128}.
    faded->setAlpha(0.5);
    root->addSubview(faded);
    const img::Bitmap b = render(*root);
    // Blue over red, then the whole at half: no red shows through the blue.
    EXPECT_TRUE(near(at(b, 2, 5), {128, 0, 0, 128}));
    EXPECT_TRUE(near(at(b, 7, 5), {0, 0, 128, 128}));
    // Hiding a view takes its subviews with it: the blue box is not hidden itself, yet its place
    // is empty too. The root has no background, so what is left is a clear pixel.
    faded->setHidden(true);
    EXPECT_TRUE(near(at(render(*root), 2, 5), none));
}

TEST(Compositor, RotatedViewsAreDrawnTurned) {
    auto root = box({{0, 0}, {40, 40}}, Color::white());
    auto bar = box({{10, 18}, {20, 4}}, {1, 0, 0, 1});
    // The turn is about the middle of the view, here (20, 20). A bar from x 10 to 30 and y 18 to
    // 22 becomes one from x 18 to 22 and y 10 to 30, so (20, 12) is gained and (12, 20) is lost.
    bar->setTransform(core::Affine::rotation(std::numbers::pi / 2));
    root->addSubview(bar);
    const img::Bitmap b = render(*root);
    EXPECT_TRUE(near(at(b, 20, 12), red)) << "now vertical";
    EXPECT_TRUE(near(at(b, 12, 20), white));
}

TEST(Compositor, RoundedCornersClipTheSubviewsOfAClippingView) {
    auto root = std::make_shared<View>(Rect2D{{0, 0}, {40, 40}});
    auto card = box({{0, 0}, {40, 40}}, Color::white());
    // The radius alone does not cut subviews; the clipping flag set next does, as the end of this
    // test shows. The centre of pixel (0, 0) is about 13.4 from the corner circle's centre at (10,
    // 10), more than the radius of 10, so the pixel stays clear.
    card->layer().setCornerRadius(10);
    card->setClipsToBounds(true);
    card->addSubview(box({{0, 0}, {40, 40}}, {1, 0, 0, 1}));
    root->addSubview(card);
    const img::Bitmap b = render(*root);
    EXPECT_TRUE(near(at(b, 0, 0), none)) << "outside the rounded corner";
    EXPECT_TRUE(near(at(b, 1, 20), red));
    EXPECT_TRUE(near(at(b, 20, 20), red));
    // Clipped and faded together: the fade applies once to what the rounded shape lets through.
    card->setAlpha(0.5);
    // Half of opaque red is {0, 0, 128, 128}. A fade applied both to the subview and to the
    // clipped group would leave only about 64 in red and alpha.
    const img::Bitmap faded = render(*root);
    EXPECT_TRUE(near(at(faded, 0, 0), none));
    EXPECT_TRUE(near(at(faded, 20, 20), {0, 0, 128, 128}));
    card->setAlpha(1);
    card->setClipsToBounds(false);
    EXPECT_TRUE(near(at(render(*root), 0, 0), red)) << "without clipping the subview shows whole";
}

TEST(Compositor, BordersLieInsideTheBounds) {
    auto v = box({{0, 0}, {20, 20}}, Color::white());
    // A border of 2 takes columns 0 and 1 of the view's own 20, and the background begins at
    // column 2. A border centred on the edge would already show white at column 1.
    v->layer().setBorderWidth(2);
    v->layer().setBorderColor({0, 0, 1, 1});
    const img::Bitmap b = render(*v);
    EXPECT_TRUE(near(at(b, 0, 10), blue));
    EXPECT_TRUE(near(at(b, 1, 10), blue));
    EXPECT_TRUE(near(at(b, 2, 10), white));
}

TEST(Compositor, ShadowsFallOutsideThePathBlurred) {
    auto root = box({{0, 0}, {60, 60}}, Color::white());
    auto card = box({{20, 20}, {20, 20}}, Color::white());
    card->layer().setShadowOpacity(1);
    card->layer().setShadowRadius(2);
    card->layer().setShadowOffset({4, 4});
    // The path is in the card's own coordinates, hence its bounds and not its frame. Moved by the
    // offset, the shadow lies from 24 to 44 in the root, so column 42 is beside the card but still
    // in the shadow, while column 48 is 4 pixels past its edge.
    card->layer().setShadowPath(ShadowPath{card->bounds()});
    root->addSubview(card);
    const img::Bitmap b = render(*root);
    // On a white ground any channel tells how dark the shadow is, so the blue one is enough: 255
    // means no shadow, and lower values mean more of it.
    EXPECT_LT(at(b, 42, 30)[0], 200) << "shadow to the right, within the offset";
    EXPECT_TRUE(near(at(b, 30, 30), white)) << "the card covers its own shadow";
    EXPECT_TRUE(near(at(b, 10, 30), white)) << "nothing on the far side";
    EXPECT_GT(at(b, 48, 30)[0], at(b, 42, 30)[0]) << "fading out";
    // Without a path the shadow follows what is drawn: the same here.
    card->layer().setShadowPath(std::nullopt);
    const img::Bitmap c = render(*root);
    EXPECT_TRUE(near(at(c, 42, 30), at(b, 42, 30), 3));
}

TEST(Compositor, AShadowCastFromWhatALayerDrawsFollowsEveryChangeToIt) {
    // A translucent picture, so the shadow takes its pixels' alpha.
    const auto dots = [](int seed) {
        cv::Mat pixels(12, 12, CV_8UC4, cv::Scalar::all(0));
        // The seed shifts the pattern from row to row, so dots(1) and dots(2) differ in where
        // their pixels lie, not in colour. Green is 80 under an alpha of 200, which keeps the
        // pixel valid as a premultiplied one.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                if ((x * 3 + y * seed) % 5 < 2) pixels.at<cv::Vec4b>(y, x) = {0, 80, 0, 200};
        return img::Image::make(img::Bitmap(pixels));
    };
    // Keeps a handle to each part of the tree, so that a case can change one part after the tree
    // has been built and drawn.
    struct Scene {
        std::shared_ptr<View> root, card, child;
        std::shared_ptr<ImageView> picture;
    };
    // Each call makes new views and a new picture, so two scenes share nothing that a drawing of
    // one could leave behind for the other. No shadow path is set: the shadow has to come from
    // what the card and its subviews draw.
    const auto build = [&] {
        Scene s{box({{0, 0}, {90, 60}}, Color::white()), box({{20, 16}, {30, 20}}, Color(0.9, 0.2, 0.1, 0.6)),
                box({{4, 4}, {6, 6}}, Color::black()), std::make_shared<ImageView>(Rect2D{{14, 4}, {12, 12}}, dots(1))};
        s.card->layer().setShadowOpacity(1);
        s.card->layer().setShadowRadius(2);
        s.card->layer().setShadowOffset({3, 3});
        s.card->addSubview(s.child);
        s.card->addSubview(s.picture);
        s.root->addSubview(s.card);
        return s;
    };
    struct Case {
        const char* name;
        std::function<void(Scene&)> change;
    };
    // Some changes alter the shadow's shape, some its reach and some only its place. The moved and
    // the added subview stick out of the 30 by 20 card, so the shadow must grow past the card's
    // frame. At scale 2, moving from x 20 to 20.25 is half a pixel, which a shift of finished
    // pixels by whole steps cannot give.
    const Case cases[] = {
        {"nothing", [](Scene&) {}},
        {"the card's colour", [](Scene& s) { s.card->setBackgroundColor(Color(0.9, 0.2, 0.1, 0.2)); }},
        {"a subview moved out of the card", [](Scene& s) { s.child->setFrame({{-8, 22}, {6, 6}}); }},
        {"a subview hidden", [](Scene& s) { s.child->setHidden(true); }},
        {"a subview added", [](Scene& s) { s.card->addSubview(box({{26, -6}, {8, 8}}, Color::black())); }},
        {"another picture", [&](Scene& s) { s.picture->setImage(dots(2)); }},
        {"the card moved by whole points", [](Scene& s) { s.card->setFrame({{30, 20}, {30, 20}}); }},
        {"the card moved by part of a pixel", [](Scene& s) { s.card->setFrame({{20.25, 16.5}, {30, 20}}); }},
        {"a wider shadow", [](Scene& s) { s.card->layer().setShadowRadius(4); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene shown = build();
        render(*shown.root, 2);  // what a frame before the change keeps
        c.change(shown);
        // The same change is made to a scene that has not been drawn yet, so its picture cannot
        // hold anything from before the change. It is the reference for the scene that was drawn
        // first and changed later.
        Scene fresh = build();
        c.change(fresh);
        const img::Bitmap after = render(*shown.root, 2), expected = render(*fresh.root, 2);
        cv::Mat difference;
        cv::absdiff(after.mat(), expected.mat(), difference);
        // countNonZero takes a single channel only, so reshape(1) lays the four channels out side
        // by side first. Zero means that every byte agrees; no rounding is allowed here.
        EXPECT_EQ(cv::countNonZero(difference.reshape(1)), 0);
    }
}

TEST(Compositor, GradientLayersRunFromStartToEnd) {
    // The height of 101 is odd so that row 50 lies exactly in the middle: its centre is at 50.5 of
    // 101, where both colours weigh half.
    auto v = std::make_shared<View>(Rect2D{{0, 0}, {10, 101}});
    auto gradient = std::make_shared<GradientLayer>();
    gradient->setFrame(v->bounds());
    gradient->setColors({{1, 0, 0, 1}, {0, 0, 1, 1}});
    v->layer().addSublayer(gradient);
    const img::Bitmap b = render(*v);
    EXPECT_TRUE(near(at(b, 5, 0), red, 4));
    EXPECT_TRUE(near(at(b, 5, 50), {128, 0, 127, 255}, 4));
    EXPECT_TRUE(near(at(b, 5, 100), blue, 4));
    // Start and end points are fractions of the layer's size, so these two run the gradient from
    // left to right at mid height. With 10 columns the centre of the first is already 0.05 along,
    // about 13 of 255 away from pure red, hence the wider tolerance of 15.
    gradient->setStartPoint({0, 0.5});
    gradient->setEndPoint({1, 0.5});
    const img::Bitmap h = render(*v);
    EXPECT_TRUE(near(at(h, 0, 50), red, 15));
    EXPECT_TRUE(near(at(h, 9, 50), blue, 15));
}

TEST(Compositor, PicturesKeepEveryPixelAtTheirSizeAndFollowGravity) {
    img::Bitmap pixels(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = pixels.row(y) + x * 4;
            // Blue tells the column and green the row, so a pixel that is shifted, swapped or
            // blended with a neighbour shows. The largest values, 210 and 180, still fit a byte.
            p[0] = static_cast<std::uint8_t>(x * 30);
            p[1] = static_cast<std::uint8_t>(y * 60);
            p[2] = 7;
            p[3] = 255;
        }
    auto picture = img::Image::make(pixels);
    ImageView exact(picture);
    const img::Bitmap b = render(exact);
    ASSERT_EQ(b.width(), 8);
    // NORM_INF is the largest difference in any channel, so 0 means that the picture went through
    // unchanged to the last byte.
    EXPECT_EQ(cv::norm(b.mat(), pixels.mat(), cv::NORM_INF), 0);

    // An 8 by 4 picture fits the 8 by 8 view at its own size, which leaves two clear rows above
    // and two below. Row 2 is therefore the first one of the picture.
    ImageView fitted({{0, 0}, {8, 8}}, picture);
    fitted.setContentMode(ContentMode::scaleAspectFit);
    const img::Bitmap f = render(fitted);
    EXPECT_TRUE(near(at(f, 4, 0), none)) << "letterboxed above";
    EXPECT_EQ(at(f, 4, 2)[3], 255);
    EXPECT_TRUE(near(at(f, 4, 7), none)) << "and below";
}

// A photo shrunk a lot into its view is averaged, not sampled: one-pixel stripes of black and white
// become grey (a block of an odd side holds one more of one kind), at fractional and whole shrink
// factors alike.
TEST(Compositor, PicturesShrunkALotAreAveraged) {
    img::Bitmap stripes(300, 200);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x) {
            std::uint8_t* p = stripes.row(y) + x * 4;
            p[0] = p[1] = p[2] = (x + y) % 2 ? 255 : 0;
            p[3] = 255;
        }
    const auto picture = img::Image::make(stripes);
    // The 300 pixel width shrinks by about 3.3, by 3 and by 5. At 3, a block of nine pixels holds
    // five of one kind, giving about 142 or 113, and both lie within 20 of 128. Picking single
    // pixels would give 0 or 255.
    for (const double side : {91.0, 100.0, 60.0}) {
        SCOPED_TRACE(side);
        ImageView fitted({{0, 0}, {side, side}}, picture);
        fitted.setContentMode(ContentMode::scaleAspectFit);
        const img::Bitmap f = render(fitted);
        const int middle = int(side / 2);
        for (const int x : {2, middle, int(side) - 3})
            EXPECT_TRUE(near(at(f, x, middle), Pixel{128, 128, 128, 255}, 20)) << x;
    }
}

// What lies beneath an opaque picture is left undrawn only where the picture hides all of it: a
// margin, a translucent view or a transparent pixel still shows the box below.
TEST(Compositor, WhatAPictureHidesIsShownWhereverItIsNotHidden) {
    struct Case {
        const char* name;
        Rect2D frame;
        double alpha;
        bool holed;
        Pixel corner;  // at (0, 0)
    };
    const Pixel pictured{0, 255, 0, 255};
    // In each case only the pixel at (0, 0) tells whether the red box was wrongly left out;
    // without it the white root would show there. Half green over red gives {0, 128, 128, 255}.
    const Case cases[] = {
        {"covering all", {{0, 0}, {10, 10}}, 1, false, pictured},
        {"a column short", {{1, 0}, {9, 10}}, 1, false, red},
        {"translucent", {{0, 0}, {10, 10}}, 0.5, false, {0, 128, 128, 255}},
        {"with a transparent pixel", {{0, 0}, {10, 10}}, 1, true, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bitmap is made as wide as the frame, 9 pixels in the short case, so the picture is
        // drawn one to one and no resampling blurs its edge or its hole.
        img::Bitmap pixels(static_cast<int>(c.frame.width()), 10);
        pixels.mat().setTo(cv::Scalar(0, 255, 0, 255));
        if (c.holed) pixels.mat().at<cv::Vec4b>(0, 0) = cv::Vec4b(0, 0, 0, 0);
        auto root = box({{0, 0}, {10, 10}}, Color::white());
        root->addSubview(box({{0, 0}, {10, 10}}, {1, 0, 0, 1}));
        auto picture = std::make_shared<ImageView>(c.frame, img::Image::make(pixels));
        picture->setAlpha(c.alpha);
        root->addSubview(picture);
        const img::Bitmap b = render(*root);
        EXPECT_TRUE(near(at(b, 0, 0), c.corner));
        EXPECT_TRUE(near(at(b, 5, 5), c.alpha < 1 ? c.corner : pictured));
    }
}

// A layer composited plus-lighter adds its pixels, with what it holds, to what lies beneath, each
// channel at most full: an opaque picture covering everything still hides nothing, a transparent
// pixel adds nothing, and its opacity weighs what it adds.
TEST(Compositor, ALayerThatAddsIsAddedToWhatLiesBeneathAndHidesNothing) {
    struct Case {
        const char* name;
        double alpha;
        Pixel lit;  // at (5, 5)
    };
    // The ground is {40, 85, 100} and the picture {0, 170, 40}. Whole, green reaches 85 + 170 =
    // 255 and red 100 + 40 = 140; at half, they reach 85 + 85 = 170 and 100 + 20 = 120. Alpha is
    // full already and stays so.
    const Case cases[] = {{"whole", 1, {40, 255, 140, 255}}, {"at half", 0.5, {40, 170, 120, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        img::Bitmap pixels(10, 10);
        pixels.mat().setTo(cv::Scalar(0, 170, 40, 255));
        pixels.mat().at<cv::Vec4b>(0, 0) = cv::Vec4b(0, 0, 0, 0);
        auto root = box({{0, 0}, {10, 10}}, {100 / 255.0, 85 / 255.0, 40 / 255.0, 1});
        auto picture = std::make_shared<ImageView>(Rect2D{{0, 0}, {10, 10}}, img::Image::make(pixels));
        picture->addSubview(box({{8, 8}, {2, 2}}, {0, 0, 1, 1}));
        picture->layer().setCompositingFilter(CompositingFilter::plusLighter);
        picture->setAlpha(c.alpha);
        root->addSubview(picture);
        const img::Bitmap b = render(*root);
        EXPECT_TRUE(near(at(b, 5, 5), c.lit));
        EXPECT_TRUE(near(at(b, 0, 0), {40, 85, 100, 255})) << "nothing added";
        // The blue box covers the picture inside the layer before anything is added, so green and
        // red gain nothing here. Blue goes from 40 to 295, held at 255, or at half to about 168.
        EXPECT_TRUE(near(at(b, 9, 9), c.alpha < 1 ? Pixel{168, 85, 100, 255} : Pixel{255, 85, 100, 255}))
            << "what it holds added with it";
    }
}

TEST(Compositor, ShowsWhatAGpuDrawableLastPresented) {
    View v({{0, 0}, {4, 4}});
    auto drawable = std::make_shared<gpu::DrawableLayer>();
    drawable->setDrawableSize(4, 4);
    v.layer().setDrawableLayer(drawable);
    EXPECT_TRUE(near(at(render(v), 1, 1), none)) << "nothing presented yet";
    // The order matters: take a drawable, fill its texture, then present it. The view shows a
    // frame from present on. Sixteen is the length of a row in bytes, four pixels of four bytes.
    auto frame = drawable->nextDrawable();
    std::vector<std::uint8_t> green(4 * 4 * 4);
    for (std::size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
    frame->texture()->replaceRegion({0, 0, 4, 4}, green.data(), 16);
    frame->present();
    EXPECT_TRUE(near(at(render(v), 1, 1), {0, 255, 0, 255}));
    EXPECT_TRUE(near(at(render(v, 3), 11, 11), {0, 255, 0, 255})) << "stretched to the scale";
}

TEST(Compositor, BackdropBlursWhatLiesBeneath) {
    auto root = std::make_shared<View>(Rect2D{{0, 0}, {80, 40}});
    root->addSubview(box({{0, 0}, {40, 40}}, Color::black()));
    root->addSubview(box({{40, 0}, {40, 40}}, Color::white()));
    auto blur = std::make_shared<VisualEffectView>(BlurStyle::light, Rect2D{{20, 0}, {40, 40}});
    root->addSubview(blur);
    const img::Bitmap b = render(*root);
    // The black and white boxes meet at x 40, in the middle of the blurred view. Unblurred, column
    // 38 would be 0 and column 41 would be 255, so both limits fail if the backdrop is drawn
    // without blur.
    const int edgeLeft = at(b, 38, 20)[0], edgeRight = at(b, 41, 20)[0];
    EXPECT_GT(edgeLeft, 80) << "black lightened by its white neighbour";
    EXPECT_LT(edgeRight, 240) << "white darkened by its black neighbour";
    EXPECT_TRUE(near(at(b, 5, 20), {0, 0, 0, 255})) << "outside the view nothing changes";
}

TEST(Compositor, LabelsDrawTheirTextCentredInQuicksand) {
    auto font = Font::named("Quicksand-Bold", 20);
    ASSERT_TRUE(font) << "Quicksand is installed with fonts-quicksand";
    auto root = box({{0, 0}, {200, 40}}, Color::white());
    auto label = std::make_shared<Label>(Rect2D{{0, 0}, {200, 40}}, "Pellix");
    label->setFont(*font);
    label->setTextAlignment(TextAlignment::center);
    root->addSubview(label);
    img::Bitmap b = render(*root, 2);
    // The ink lies in the middle of the label, none near its ends.
    int left = b.width(), right = 0, top = b.height(), bottom = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (at(b, x, y)[0] < 128) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_LT(left, right);
    EXPECT_NEAR((left + right) / 2.0, 200, 6);
    EXPECT_NEAR((top + bottom) / 2.0, 40, 8);
    // The ink is measured in pixels at scale 2 and the font's width is in points, so the span is
    // halved before the two are compared.
    const double inkWidth = (right - left) / 2.0;
    EXPECT_NEAR(inkWidth, font->width("Pellix"), 4);
    EXPECT_TRUE(img::Image::make(std::move(b))->writePNG(pellix::test::outputPath("label-quicksand.png")));
}

TEST(Compositor, AZoomedPictureIsSampledExactlyAsUnderAnyOtherTransform) {
    // A picture of every kind of pixel, premultiplied, translucent ones included.
    img::Bitmap source(37, 23);
    // The fixed seed gives the same picture on every run. The upper bound of uniform is excluded,
    // hence the + 1: a colour may reach its alpha but not pass it, as premultiplied pixels
    // require.
    cv::RNG random(7);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            std::uint8_t* p = source.row(y) + 4 * x;
            p[3] = (x + y) % 5 == 0 ? static_cast<std::uint8_t>(random.uniform(0, 256)) : 255;
            for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(random.uniform(0, p[3] + 1));
        }
    struct Case {
        const char* name;
        core::Affine zoom;
        int opacity;
    };
    // The scale is applied first and the translation after it. In the flipped case, columns 0 to
    // 37 map to 0 to -62.9, and adding 70 brings them back to between 7.1 and 70, inside the
    // target.
    const Case cases[] = {
        {"shrunk", core::Affine::scale(0.57, 0.61).concat(core::Affine::translation(3.3, 5.7)), 255},
        {"enlarged, its last column clamped", core::Affine::scale(2.3, 2.3).concat(core::Affine::translation(5.25, 1.5)), 255},
        {"flipped, translucent", core::Affine::scale(-1.7, 1.2).concat(core::Affine::translation(70, 2)), 140},
        {"one to one, half a pixel off", core::Affine::translation(10.5, 8.5), 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same map with a shear too small to move any sample takes the general way.
        core::Affine sheared = c.zoom;
        // The value must not be zero, or both drawings would use the same kind of transform.
        // Multiplied by a coordinate below 100 it stays under 1e-298, far too little to change a
        // sum such as 5.7 in a double.
        sheared.c = 1e-300;
        img::Bitmap zoomed(100, 80), general(100, 80);
        for (img::Bitmap* target : {&zoomed, &general}) {
            target->mat().setTo(cv::Scalar(30, 60, 90, 255));
            raster::drawTransformed(raster::Surface::of(*target), {0, 0, 100, 80}, source,
                                    target == &zoomed ? c.zoom : sheared, c.opacity);
        }
        cv::Mat difference, drawn;
        cv::absdiff(zoomed.mat(), general.mat(), difference);
        EXPECT_EQ(cv::countNonZero(difference.reshape(1)), 0);
        cv::absdiff(zoomed.mat(), cv::Scalar(30, 60, 90, 255), drawn);
        // Two targets left untouched would also be equal, so this makes sure that something was
        // drawn. It counts bytes that changed, not pixels.
        EXPECT_GT(cv::countNonZero(drawn.reshape(1)), 500) << "the picture landed";
    }
}
