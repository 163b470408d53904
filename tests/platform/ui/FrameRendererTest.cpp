// Frames drawn one over another: after any change the kept frame holds exactly what drawing the
// whole view afresh gives, and a small change redraws only around itself.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/ui/Compositor.hpp"
#include "platform/ui/FrameRenderer.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/View.hpp"
#include "platform/ui/VisualEffectView.hpp"

namespace pellix::ui {
namespace {

using core::Rect2D;

std::shared_ptr<View> coloured(Rect2D frame, Color color) {
    auto v = std::make_shared<View>(frame);
    v->setBackgroundColor(color);
    return v;
}

// A picture of stripes, so a blur over it or a move of it shows.
img::ImagePtr stripes(int width, int height) {
    img::Bitmap pixels(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = pixels.row(y) + x * 4;
            const bool dark = (x / 3 + y / 5) % 2 == 0;
            p[0] = dark ? 40 : 220, p[1] = static_cast<std::uint8_t>(x * 4), p[2] = static_cast<std::uint8_t>(y * 3), p[3] = 255;
        }
    return img::Image::make(std::move(pixels));
}

long long area(const std::vector<raster::IRect>& rects) {
    long long sum = 0;
    for (const auto& r : rects) sum += static_cast<long long>(r.width()) * r.height();
    return sum;
}

// A card like the tutorial list's: a picture under a blur, a "video" over it and a translucent
// badge; beside it a rounded clipping view and, beneath the blur's reach, a strip.
struct Scene {
    std::shared_ptr<View> root = coloured({{0, 0}, {120, 100}}, Color::white());
    std::shared_ptr<View> strip = coloured({{2, 20}, {6, 30}}, {0.9, 0.6, 0, 1});
    std::shared_ptr<View> card = coloured({{10, 10}, {80, 70}}, Color::white());
    std::shared_ptr<ImageView> background = std::make_shared<ImageView>(Rect2D{{0, 0}, {80, 50}}, nullptr);
    std::shared_ptr<VisualEffectView> blur = std::make_shared<VisualEffectView>(BlurStyle::light, Rect2D{{0, 0}, {80, 50}});
    std::shared_ptr<View> video = coloured({{10, 10}, {60, 30}}, {0.2, 0.4, 0.6, 1});
    std::shared_ptr<View> badge = coloured({{4, 54}, {30, 12}}, {1, 0, 0, 1});
    std::shared_ptr<View> rounded = coloured({{95, 10}, {20, 40}}, {0, 0.5, 0, 1});

    Scene() {
        card->setClipsToBounds(true);
        background->setImage(stripes(80, 50));
        background->addSubview(blur);
        card->addSubview(background);
        card->addSubview(video);
        badge->setAlpha(0.5);
        badge->addSubview(coloured({{2, 2}, {8, 8}}, {0, 0, 1, 1}));
        card->addSubview(badge);
        rounded->layer().setCornerRadius(6);
        rounded->setClipsToBounds(true);
        rounded->addSubview(coloured({{0, 0}, {20, 40}}, {0.5, 0, 0.5, 1}));
        root->addSubview(strip);
        root->addSubview(card);
        root->addSubview(rounded);
    }
};

::testing::AssertionResult sameBytes(const img::Bitmap& a, const img::Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 4; ++x)
            if (a.row(y)[x] != b.row(y)[x])
                return ::testing::AssertionFailure() << "first difference at (" << x / 4 << ", " << y << ")";
    return ::testing::AssertionSuccess();
}

// Draws the view whole, changes it and draws the next frame, which must equal the view drawn
// afresh; gives how many pixels the next frame redrew (-1 when a frame is missing).
long long redrawnAfter(const View& root, const std::function<void()>& change) {
    FrameRenderer frames;
    if (!frames.render(root, 2)) {
        ADD_FAILURE() << "no first frame";
        return -1;
    }
    EXPECT_EQ(area(frames.drawn()), 240 * 200) << "the first frame is drawn whole";
    change();
    const img::Bitmap* next = frames.render(root, 2);
    const auto afresh = Compositor::render(root, 2, true);
    if (!next || !afresh) {
        ADD_FAILURE() << "no next frame";
        return -1;
    }
    EXPECT_TRUE(sameBytes(*next, *afresh));
    return area(frames.drawn());
}

long long redrawnAfter(Scene& scene, const std::function<void(Scene&)>& change) {
    return redrawnAfter(*scene.root, [&] { change(scene); });
}

TEST(FrameRenderer, EachFrameIsWhatDrawingItAfreshGives) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> change;
        long long mostPixelsDrawn;  // at scale 2; the whole frame is 240 × 200
    };
    // A view's pixels at scale 2 and the ring of pixels its edges may touch.
    const auto around = [](long long width, long long height) { return (2 * width + 2) * (2 * height + 2); };
    const Case cases[] = {
        {"nothing changes", [](Scene&) {}, 0},
        {"the video's next frame, over the blur", [](Scene& s) { s.video->setBackgroundColor(Color{0.7, 0.1, 0.3, 1}); }, around(60, 30)},
        {"a view moves", [](Scene& s) { s.badge->setFrame({{40, 54}, {30, 12}}); }, around(66, 12)},
        {"inside a translucent group", [](Scene& s) { s.badge->subviews()[0]->setBackgroundColor(Color{0, 1, 1, 1}); }, around(8, 8)},
        {"the group's own opacity", [](Scene& s) { s.badge->setAlpha(0.8); }, around(30, 12)},
        {"inside a rounded clipping view", [](Scene& s) { s.rounded->subviews()[0]->setBackgroundColor(Color{1, 1, 0, 1}); }, around(20, 40)},
        {"the picture beneath the blur", [](Scene& s) { s.background->setImage(stripes(80, 50)); }, 240 * 200},
        {"beside the blur, in its reach", [](Scene& s) { s.strip->setBackgroundColor(Color{0, 0.3, 0.9, 1}); }, 240 * 200},
        {"a view appears", [](Scene& s) { s.root->addSubview(coloured({{0, 90}, {10, 10}}, {0, 0, 0, 1})); }, 240 * 200},
        {"a view hides", [](Scene& s) { s.rounded->setHidden(true); }, 240 * 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        EXPECT_LE(redrawnAfter(scene, c.change), c.mostPixelsDrawn);
    }
}

// Without a blur, what appears or goes is redrawn alone, even though the frame then draws other
// kinds of things than the one before.
TEST(FrameRenderer, WhereNothingBlursWhatAppearsOrGoesIsRedrawnAlone) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> change;
        long long mostPixelsDrawn;
    };
    const auto around = [](long long width, long long height) { return (2 * width + 2) * (2 * height + 2); };
    const Case cases[] = {
        {"a view appears", [](Scene& s) { s.root->addSubview(coloured({{0, 90}, {10, 10}}, {0, 0, 0, 1})); }, around(10, 10)},
        {"a clipping view hides", [](Scene& s) { s.rounded->setHidden(true); }, around(20, 40)},
        {"a translucent group appears inside the card",
         [](Scene& s) {
             auto group = coloured({{40, 20}, {20, 20}}, {0, 0, 1, 1});
             group->setAlpha(0.5);
             group->addSubview(coloured({{5, 5}, {10, 10}}, {1, 1, 0, 1}));
             s.card->addSubview(group);
         },
         around(20, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        scene.blur->removeFromSuperview();
        const long long drawn = redrawnAfter(scene, c.change);
        EXPECT_GT(drawn, 0);
        EXPECT_LE(drawn, c.mostPixelsDrawn);
    }
}

// A list like the home screen's: rows of colour, each with a rounded clipped picture and a
// translucent badge, in a scroll view over a picture; a translucent label lies over the list.
struct ScrollScene {
    std::shared_ptr<View> root = coloured({{0, 0}, {120, 100}}, Color::white());
    std::shared_ptr<ImageView> beneath = std::make_shared<ImageView>(Rect2D{{0, 0}, {120, 100}}, nullptr);
    std::shared_ptr<ScrollView> list = std::make_shared<ScrollView>(Rect2D{{10, 10}, {80, 80}});
    std::vector<std::shared_ptr<View>> rows;
    std::shared_ptr<View> label = coloured({{60, 40}, {40, 10}}, {0, 0, 0.5, 0.5});

    ScrollScene() {
        beneath->setImage(stripes(120, 100));
        root->addSubview(beneath);
        list->setClipsToBounds(true);
        list->setBackgroundColor(Color{0.95, 0.95, 0.9, 1});
        list->setContentSize({120, 300});
        for (int n = 0; n < 7; ++n) {
            auto row = coloured({{0, n * 40.0}, {120, 36}}, {0.1 * n, 0.8 - 0.1 * n, 0.5, 1});
            auto cell = coloured({{4, 4.5}, {30, 27}}, Color::white());
            cell->layer().setCornerRadius(5);
            cell->setClipsToBounds(true);
            auto picture = std::make_shared<ImageView>(Rect2D{{0, 0}, {30, 27}}, nullptr);
            picture->setImage(stripes(30, 27));
            cell->addSubview(picture);
            row->addSubview(cell);
            auto badge = coloured({{50, 8}, {20, 20}}, {1, 1, 1, 1});
            badge->setAlpha(0.6);
            badge->addSubview(coloured({{4, 4}, {6, 6}}, {1, 0, 0, 1}));
            row->addSubview(badge);
            list->addSubview(row);
            rows.push_back(row);
        }
        list->setContentOffset({0, 40});
        root->addSubview(list);
        root->addSubview(label);
    }
};

// A scrolled list moves the pixels it already drew and draws what scrolls in; whatever else
// changes or lies over or under it is drawn afresh, so the frame is always the list drawn anew.
TEST(FrameRenderer, AScrolledListMovesWhatItDrewAndDrawsTheRest) {
    struct Case {
        const char* what;
        std::function<void(ScrollScene&)> change;
        long long mostPixelsDrawn;  // at scale 2; the list is 160 × 160, the whole frame 240 × 200
    };
    const long long label = 80 * 20;
    const Case cases[] = {
        {"down by whole pixels", [](ScrollScene& s) { s.list->setContentOffset({0, 52}); }, 160 * 24 + 2 * label},
        {"up by whole pixels", [](ScrollScene& s) { s.list->setContentOffset({0, 31.5}); }, 160 * 17 + 2 * label},
        {"sideways", [](ScrollScene& s) { s.list->setContentOffset({12, 40}); }, 24 * 160 + 2 * label},
        {"by a part of a pixel", [](ScrollScene& s) { s.list->setContentOffset({0, 40.25}); }, 240 * 200},
        {"further than the list is high", [](ScrollScene& s) { s.list->setContentOffset({0, 130}); }, 240 * 200},
        {"while a row changes colour",
         [](ScrollScene& s) {
             s.list->setContentOffset({0, 50});
             s.rows[2]->setBackgroundColor(Color{0, 0, 0, 1});
         },
         240 * 200},
        {"while a row goes and another comes",
         [](ScrollScene& s) {
             s.list->setContentOffset({0, 50});
             s.rows[3]->removeFromSuperview();
             s.list->addSubview(coloured({{60, 100}, {20, 20}}, {0, 0, 0, 1}));
         },
         240 * 200},
        {"with a clear list over a picture",
         [](ScrollScene& s) {
             s.list->setBackgroundColor(Color::clear());
             s.list->setContentOffset({0, 50});
         },
         240 * 200},
        {"while the picture under the list changes",
         [](ScrollScene& s) {
             s.list->setContentOffset({0, 50});
             s.beneath->setImage(stripes(110, 100));
         },
         240 * 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollScene scene;
        const long long drawn = redrawnAfter(*scene.root, [&] { c.change(scene); });
        EXPECT_GT(drawn, 0);
        EXPECT_LE(drawn, c.mostPixelsDrawn);
    }
}

// Frame after frame, down and back up, by steps whole and not, each frame is the list drawn anew:
// nothing moved in one frame is left over in the next.
TEST(FrameRenderer, AListScrolledFrameAfterFrameIsAlwaysDrawnRight) {
    ScrollScene scene;
    FrameRenderer frames;
    ASSERT_TRUE(frames.render(*scene.root, 2));
    const double offsets[] = {52, 64, 88.5, 100, 100.25, 76, 30, 0, 6, 45};
    for (const double offset : offsets) {
        SCOPED_TRACE(offset);
        scene.list->setContentOffset({0, offset});
        const img::Bitmap* next = frames.render(*scene.root, 2);
        ASSERT_TRUE(next);
        EXPECT_TRUE(sameBytes(*next, *Compositor::render(*scene.root, 2, true)));
    }
}

TEST(FrameRenderer, ANewScaleOrSizeIsDrawnWhole) {
    Scene scene;
    FrameRenderer frames;
    ASSERT_TRUE(frames.render(*scene.root, 2));
    const img::Bitmap* larger = frames.render(*scene.root, 3);
    ASSERT_TRUE(larger);
    EXPECT_EQ(larger->width(), 360);
    EXPECT_EQ(area(frames.drawn()), 360 * 300);
    scene.root->setFrame({{0, 0}, {100, 100}});
    const img::Bitmap* narrower = frames.render(*scene.root, 3);
    ASSERT_TRUE(narrower);
    EXPECT_TRUE(sameBytes(*narrower, *Compositor::render(*scene.root, 3, true)));
    scene.root->setFrame({{0, 0}, {0, 100}});
    EXPECT_EQ(frames.render(*scene.root, 3), nullptr) << "a view of no area has no frame";
}

}  // namespace
}  // namespace pellix::ui
