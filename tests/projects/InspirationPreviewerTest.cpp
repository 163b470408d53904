/*
 * Opens a picture viewer over a window, closes it in different ways and compares its geometry
 * before and after, then checks the spacing of a two-line header. The fixture runs on a manual
 * clock: touches are stamped with its time, and each animation is given its spring duration plus a
 * margin before anything is checked. A counter raised by the viewer's closing callback tells
 * whether a gesture really closed it.
 */
#include <gtest/gtest.h>

#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "projects/InspirationHeader.hpp"
#include "projects/InspirationPreviewer.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"
#include "tests/projects/ProjectTestSupport.hpp"

namespace pellix {
namespace {

class Previewer : public ::testing::Test {
protected:
    void SetUp() override {
        viewer = std::make_shared<InspirationPreviewer>(window->bounds());
        window->addSubview(viewer);
        window->layoutIfNeeded();
    }
    void advance(double seconds) { core::RunLoop::runFor(seconds); }
    // Returns only after the opening spring has had time to finish, so callers see the final
    // frames. The rectangle named from is where the picture starts and where it must be again
    // after closing.
    void open() {
        viewer->presentInspirationViewerWithImage(test::solidPicture(200, 100, {0, 0, 255}), "Soft curls", from,
                                                  [this] { ++closed; });
        advance(InspirationPreviewer::springDuration + 0.1);
    }
    // Tests name points in the viewer's coordinates, but touches are sent to the window, so each
    // point is converted first.
    core::Point2D onScreen(core::Point2D p) { return viewer->convertPointTo(p, nullptr); }
    // A quick stroke down: 120 points in a fifth of a second.
    void swipeDown() {
        // Six moves of 20 points, a thirtieth of a second apart, make about 600 points a second.
        // The finger lifts at the last point with no pause, so the stroke still has its speed when
        // it ends.
        window->sendTouches({{1, ui::TouchPhase::began, onScreen({200, 300})}}, core::Clock::current().now());
        for (int i = 1; i <= 6; ++i) {
            clock.clock().advance(0.2 / 6);
            window->sendTouches({{1, ui::TouchPhase::moved, onScreen({200, 300 + 20.0 * i})}}, core::Clock::current().now());
        }
        window->sendTouches({{1, ui::TouchPhase::ended, onScreen({200, 420})}}, core::Clock::current().now());
    }

    // Declared first, so the manual clock is destroyed after the window and the viewer that run on
    // it.
    core::ScopedManualClock clock;
    std::shared_ptr<ui::Window> window = ui::test::makeWindow(375, 667);
    std::shared_ptr<InspirationPreviewer> viewer;
    const core::Rect2D from{{20, 100}, {80, 40}};
    int closed = 0;
};

TEST_F(Previewer, GrowsThePictureFromWhereItWasToTheFittedSize) {
    // The longer side becomes the width less 20 and the other keeps the proportion. With a width
    // of 375, a 200 by 100 picture becomes 355 by 177.5, and a 50 by 100 one 177.5 by 355. An
    // empty size must give an empty size, not a division by zero.
    const double width = viewer->bounds().width();
    EXPECT_EQ(viewer->fittedSize({200, 100}), (core::Size2D{width - 20, (width - 20) / 2}));
    EXPECT_EQ(viewer->fittedSize({50, 100}), (core::Size2D{(width - 20) / 2, width - 20}));
    EXPECT_EQ(viewer->fittedSize({0, 0}), (core::Size2D{0, 0}));

    open();
    EXPECT_FALSE(viewer->isHidden());
    EXPECT_EQ(viewer->imgVIew->bounds().size, viewer->fittedSize({200, 100}));
    EXPECT_EQ(viewer->imgVIew->center(), (core::Point2D{viewer->bounds().midX(), viewer->bounds().midY()}));
    EXPECT_DOUBLE_EQ(viewer->viewBlurBackground->alpha(), 1);
    EXPECT_DOUBLE_EQ(viewer->viewBottomBar->frame().maxY(), viewer->bounds().height());
    EXPECT_EQ(viewer->lblDescrioption->text(), "Soft curls");
}

TEST_F(Previewer, ClosesByTheButtonASwipeDownOrATapBesideThePictureButNotOnIt) {
    struct Case {
        const char* name;
        std::function<void()> act;
        bool closes;
    };
    // The lambdas read the picture's position when they run, after open has placed it. The tap
    // beside the picture is off it by its height: the fitted 2:1 picture reaches about 89 points
    // below the middle at a width of 375, and the tap lands 150 below.
    const std::vector<Case> cases{
        {"tap on the picture", [&] { ui::test::Finger(*window).tap(onScreen(viewer->imgVIew->center())); }, false},
        {"tap beside it", [&] { ui::test::Finger(*window).tap(onScreen({10, viewer->bounds().midY() + 150})); }, true},
        {"swipe down", [&] { swipeDown(); }, true},
        {"close button", [&] { viewer->btnClossPressed(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one viewer and one counter, so the count starts again for each.
        closed = 0;
        open();
        c.act();
        advance(InspirationPreviewer::springDuration + 0.1);
        EXPECT_EQ(closed, c.closes ? 1 : 0);
        EXPECT_EQ(viewer->isHidden(), c.closes);
        if (c.closes) {
            EXPECT_EQ(viewer->imgVIew->frame(), from);
            EXPECT_EQ(viewer->imgVIew->layer().cornerRadius(), 5);
        } else {
            // The tap on the picture leaves the viewer open. It is closed here so that the next
            // case starts from a closed viewer.
            viewer->btnClossPressed();
            advance(InspirationPreviewer::springDuration + 0.1);
        }
    }
}

TEST(InspirationHeaderLayout, SpacesTheTwoLinesEvenly) {
    InspirationHeader header({{0, 0}, {320, 80}});
    header.lblTitle->setText("Inspiration");
    header.lblSubTitle->setText("Looks to try");
    header.layoutSubviews();
    // The height left over by the two labels is split into three equal gaps: above, between and
    // below. The title then sits 2 points higher and the subtitle 4. With label heights of 30 and
    // 20 the gap is 10, so the title starts at 8 and the subtitle at 30 + 20 - 4 = 46.
    const double th = header.lblTitle->bounds().height(), sh = header.lblSubTitle->bounds().height();
    const double g = (80 - th - sh) / 3;
    EXPECT_EQ(header.lblTitle->frame().minX(), 10);
    EXPECT_NEAR(header.lblTitle->frame().minY(), g - 2, 1e-9);
    EXPECT_EQ(header.lblSubTitle->frame().minX(), 10);
    EXPECT_NEAR(header.lblSubTitle->frame().minY(), th + 2 * g - 4, 1e-9);
}

}  // namespace
}  // namespace pellix
