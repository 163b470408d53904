#pragma once
// What the accessory tests share: the accessories layer over a picture-sized canvas inside the
// touch-routing scroll view of a window, fingers through that window, the notifications the layer
// posts, and a picture whose quadrants show which way up it is drawn.
#include <array>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "canvas/MetalCanvasView.hpp"
#include "editor/AccessoriesNotifications.hpp"
#include "panels/AccessoriesContainerView.hpp"
#include "platform/core/Console.hpp"
#include "platform/support/ZVObject.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::test {

using accessories::AccessoriesContainerView;
using accessories::AccessoriesView;
using core::Point2D;

inline const cv::Vec4b kRed{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kBlue{255, 0, 0, 255}, kYellow{0, 255, 255, 255},
    kClear{0, 0, 0, 0};

// 64 × 64: red top left, green top right, blue bottom right, yellow bottom left.
inline img::ImagePtr quadrantPicture() {
    cv::Mat m(64, 64, CV_8UC4);
    m(cv::Rect(0, 0, 32, 32)).setTo(cv::Scalar(kRed));
    m(cv::Rect(32, 0, 32, 32)).setTo(cv::Scalar(kGreen));
    m(cv::Rect(32, 32, 32, 32)).setTo(cv::Scalar(kBlue));
    m(cv::Rect(0, 32, 32, 32)).setTo(cv::Scalar(kYellow));
    return img::Image::make(img::Bitmap(m));
}

inline cv::Vec4b pixelAt(const img::Bitmap& b, double x, double y) {
    return b.mat().at<cv::Vec4b>(static_cast<int>(y), static_cast<int>(x));
}

// One undo/redo update as the layer posts it.
struct Update {
    int code;
    float intensity;
    bool operator==(const Update&) const = default;
};

class AccessoriesFixture : public ::testing::Test {
protected:
    static constexpr double kWidth = 800, kHeight = 600;

    core::ScopedManualClock clock;
    core::ConsoleCapture console;
    std::shared_ptr<ui::Window> window = ui::test::makeWindow(kWidth, kHeight);
    std::shared_ptr<TouchControllableScrollView> scroll =
        std::make_shared<TouchControllableScrollView>(core::Rect2D{{0, 0}, {kWidth, kHeight}});
    std::shared_ptr<AccessoriesContainerView> container =
        AccessoriesContainerView::initWithFrame(core::Rect2D{{0, 0}, {kWidth, kHeight}});
    std::vector<int> selections, sliderShown;
    std::vector<Update> updates;
    std::vector<std::shared_ptr<core::ObserverToken>> observers;

    AccessoriesFixture() {
        scroll->setContentSize({kWidth, kHeight});
        scroll->addSubview(container);
        scroll->accessoriesContainerView = container;
        container->setScrollViewRef(scroll);
        window->addSubview(scroll);
        auto& centre = core::NotificationCenter::defaultCenter();
        const auto flag = [](const core::Notification& n) { return *n.value<int>(kAccessoriesIsSelectedKey); };
        observers.push_back(centre.addObserver(kAccessoriesSelectionChangeNotification,
                                               [this, flag](const core::Notification& n) { selections.push_back(flag(n)); }));
        observers.push_back(centre.addObserver(kSliderHideNotification,
                                               [this, flag](const core::Notification& n) { sliderShown.push_back(flag(n)); }));
        observers.push_back(centre.addObserver(MetalCanvasView::MetalCanvasViewUndoRedoUpdateNotification, [this](const core::Notification& n) {
            const auto& info = **n.value<support::ZVObjectPtr>("info");
            EXPECT_EQ(*info.value<int>("canUndo"), *info.value<int>("canRedo"));
            updates.push_back({*info.value<int>("canUndo"), *info.value<float>("intensity")});
        }));
    }

    // Lets layouts, queued calls and the GPU finish.
    void settle() {
        core::RunLoop::runFor(0.5);
        window->layoutIfNeeded();
        RenderingResources::shared().flushCommandQueue();
    }

    std::shared_ptr<AccessoriesView> place(const img::ImagePtr& picture = quadrantPicture()) {
        EXPECT_TRUE(container->createAccessoryView(picture));
        settle();
        return container->accessoriesView;
    }

    // What the accessory last drew, as the screen shows it.
    static img::Bitmap shown(const AccessoriesView& view) {
        return *RenderingResources::shared().imageFrom(view.presentedDrawable->texture())->pixels();
    }

    void tap(Point2D p) {
        ui::test::Finger(*window).tap(p);
        settle();
    }
    void drag(Point2D from, Point2D to, int steps = 4) {
        ui::test::Finger(*window).drag(from, to, steps);
        settle();
    }
    // Two fingers down together, through the given positions, then lifted together.
    void twoFingers(std::array<Point2D, 2> start, const std::vector<std::array<Point2D, 2>>& moves) {
        const auto send = [&](ui::TouchPhase phase, const std::array<Point2D, 2>& at) {
            window->sendTouches({{11, phase, at[0]}, {12, phase, at[1]}}, core::Clock::current().now());
        };
        send(ui::TouchPhase::began, start);
        for (const auto& at : moves) send(ui::TouchPhase::moved, at);
        send(ui::TouchPhase::ended, moves.empty() ? start : moves.back());
        settle();
    }
    // Two fingers either side of a centre: their distances from it, one position per step.
    void pinch(Point2D centre, const std::vector<double>& spreads) {
        std::vector<std::array<Point2D, 2>> moves;
        for (std::size_t i = 1; i < spreads.size(); ++i)
            moves.push_back({Point2D{centre.x - spreads[i] / 2, centre.y}, Point2D{centre.x + spreads[i] / 2, centre.y}});
        twoFingers({Point2D{centre.x - spreads[0] / 2, centre.y}, Point2D{centre.x + spreads[0] / 2, centre.y}}, moves);
    }
    // Two fingers 100 apart about a centre, turned through the angles (radians) in turn.
    void turn(Point2D centre, const std::vector<double>& angles) {
        const auto at = [&](double a) {
            return std::array<Point2D, 2>{Point2D{centre.x - 50 * std::cos(a), centre.y - 50 * std::sin(a)},
                                          Point2D{centre.x + 50 * std::cos(a), centre.y + 50 * std::sin(a)}};
        };
        std::vector<std::array<Point2D, 2>> moves;
        for (std::size_t i = 1; i < angles.size(); ++i) moves.push_back(at(angles[i]));
        twoFingers(at(angles[0]), moves);
    }
};

// The four corners of an accessory.
inline std::array<Point2D, 4> corners(const AccessoriesView& view) {
    return {view.corner(0), view.corner(1), view.corner(2), view.corner(3)};
}

inline void expectCorners(const AccessoriesView& view, const std::array<Point2D, 4>& expected, double tolerance,
                          const std::string& what) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(view.corner(i).x, expected[i].x, tolerance) << what << ": corner " << i;
        EXPECT_NEAR(view.corner(i).y, expected[i].y, tolerance) << what << ": corner " << i;
    }
}

}  // namespace pellix::test
