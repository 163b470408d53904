/*
 * Lays out small buttons and container views and compares their frames with numbers worked out by
 * hand. The tests ask for layout themselves, through layoutIfNeeded or applyResizedSafeArea, and
 * read the frames afterwards. Code that depends on the application's window or the device idiom is
 * fed by a scoped Device, which has to live as long as the layout calls under test. The last tests
 * cover gesture recognisers, a log of elapsed time and a rendered screenshot.
 */
#include <gtest/gtest.h>

#include "foundation/ImageContainerView.hpp"
#include "foundation/LayoutButtons.hpp"
#include "foundation/SafeAreaViews.hpp"
#include "foundation/ScreenShot.hpp"
#include "foundation/SessionLog.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/Console.hpp"
#include "platform/image/DrawContext.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/TapGestureRecognizer.hpp"
#include "platform/ui/Window.hpp"
#include "tests/support/ScopedScreenScale.hpp"

using namespace pellix;
using core::Rect2D;

namespace {

img::ImagePtr picture(int w, int h) { return img::Image::make(img::Bitmap(w, h)); }

// The application delegate's window, with or without a notch, for the scope of a test.
class Device {
public:
    // Reads the current idiom before changing it, so that the destructor can put it back. A notch
    // is modelled as insets of 47 above and 34 below; without one only a 20 point top inset
    // remains.
    Device(bool notch, ui::UserInterfaceIdiom idiom) : idiom_(ui::Device::current().userInterfaceIdiom()) {
        auto delegate = std::make_shared<Delegate>();
        delegate->window_ = std::make_shared<ui::Window>(Rect2D{{0, 0}, {390, 844}});
        delegate->window_->setSafeAreaInsets(notch ? ui::EdgeInsets{47, 0, 34, 0} : ui::EdgeInsets{20, 0, 0, 0});
        window = delegate->window_;
        ui::Application::shared().setDelegate(delegate);
        ui::Device::current().setUserInterfaceIdiom(idiom);
    }
    // Clears the delegate instead of restoring an earlier one, so two Devices must not overlap:
    // the first to end would leave the other without its delegate.
    ~Device() {
        ui::Application::shared().setDelegate(nullptr);
        ui::Device::current().setUserInterfaceIdiom(idiom_);
    }
    std::shared_ptr<ui::Window> window;

private:
    struct Delegate : ui::ApplicationDelegate {
        std::shared_ptr<ui::Window> window() const override { return window_; }
        std::shared_ptr<ui::Window> window_;
    };
    ui::UserInterfaceIdiom idiom_;
};

}  // namespace

TEST(TutorialButton, PutsTheTitleLeftOfThePictureAndCentresThePair) {
    TutorialButton button(ui::ButtonType::custom, {{0, 0}, {200, 50}});
    button.setTitle("Watch", ui::controlStateNormal);
    button.setImage(picture(20, 30), ui::controlStateNormal);
    button.awakeFromNib();
    EXPECT_EQ(button.titleLabel().textAlignment(), ui::TextAlignment::center);
    button.layoutIfNeeded();
    const Rect2D title = button.titleLabel().frame(), image = button.imageView().frame();
    const double tw = title.size.width;
    // The 5 is the gap. With a title 75 wide the pair takes 75 + 5 + 20 = 100 of 200, so the title
    // starts at 50 and the picture at 130.
    EXPECT_NEAR(title.minX(), (200 - (tw + 20 + 5)) / 2, 1e-9);
    EXPECT_NEAR(image.minX(), title.maxX() + 5, 1e-9);
    EXPECT_EQ(image.origin.y, 10);

    TutorialButton plain(ui::ButtonType::custom, {{0, 0}, {200, 50}});
    plain.setTitle("Watch", ui::controlStateNormal);
    plain.layoutIfNeeded();
    EXPECT_NEAR(plain.titleLabel().frame().midX(), 100, 1e-9) << "no picture: the title alone is centred, no gap";
}

TEST(ToolBarButton, PutsThePictureAboveTheTitle) {
    ToolBarButton button(ui::ButtonType::custom, {{0, 0}, {80, 100}});
    button.setTitle("Lips", ui::controlStateNormal);
    button.setImage(picture(30, 30), ui::controlStateNormal);
    button.layoutIfNeeded();
    const Rect2D title = button.titleLabel().frame(), image = button.imageView().frame();
    const double th = title.size.height;
    // With a title 20 high the stack is 30 + 10 + 20 = 60 of 100, so the picture starts at 20 and
    // the title at 60.
    EXPECT_NEAR(image.minY(), (100 - (th + 30 + 10)) / 2, 1e-9);
    EXPECT_EQ(image.minX(), 25);
    EXPECT_NEAR(title.minY(), image.maxY() + 10, 1e-9);
    EXPECT_EQ(title.size.width, 80);
    EXPECT_EQ(title.minX(), 0);

    ToolBarButton untitled(ui::ButtonType::custom, {{0, 0}, {80, 100}});
    untitled.setImage(picture(30, 30), ui::controlStateNormal);
    untitled.layoutIfNeeded();
    // (100 - 30) / 2 = 35, where keeping the 10 point gap would give 30.
    EXPECT_EQ(untitled.imageView().frame().minY(), 35) << "centred with no gap";
}

TEST(ZVRFeatureButton, TakesItsPhoneRatioOnce) {
    {
        Device phone(false, ui::UserInterfaceIdiom::phone);
        ZVRFeatureButton button(ui::ButtonType::custom, {{0, 0}, {300, 100}});
        const core::Point2D centre = button.center();
        button.layoutIfNeeded();
        // The height grows from 100 to 140 about a fixed centre at y = 50, so the top edge moves
        // to -20.
        EXPECT_EQ(button.frame().size, (core::Size2D{300, 140}));
        EXPECT_NEAR(button.center().y, centre.y, 1e-9);
        EXPECT_TRUE(button.boolViewAdjusted);
        // The flag is set by now, so layout must respect a height given later instead of forcing
        // the ratio again.
        button.setFrame({{0, 0}, {300, 60}});
        button.layoutIfNeeded();
        EXPECT_EQ(button.frame().size.height, 60) << "once only";
    }
    {
        // Built in its own block, after the phone Device has been destroyed and its idiom undone.
        Device pad(false, ui::UserInterfaceIdiom::pad);
        ZVRFeatureButton button(ui::ButtonType::custom, {{0, 0}, {300, 100}});
        button.layoutIfNeeded();
        EXPECT_EQ(button.frame().size.height, 100);
    }
}

TEST(SafeAreaViews, MakeRoomOnlyOnANotchedDevice) {
    for (bool notch : {true, false}) {
        Device device(notch, ui::UserInterfaceIdiom::phone);
        auto parent = std::make_shared<ui::View>(Rect2D{{0, 0}, {390, 844}});
        auto resize = std::make_shared<ZVRResizeParentView>(Rect2D{{0, 0}, {100, 100}});
        auto bar = std::make_shared<ZVRTopBar>(Rect2D{{0, 0}, {100, 40}});
        parent->addSubview(resize);
        parent->addSubview(bar);
        resize->applyResizedSafeArea();
        bar->applyResizedSafeArea();
        if (!notch) {
            EXPECT_EQ(resize->frame(), (Rect2D{{0, 0}, {100, 100}}));
            EXPECT_EQ(bar->frame(), (Rect2D{{0, 0}, {100, 40}}));
            EXPECT_EQ(parent->subviews().size(), 2u);
            continue;
        }
        // The room is 44 above and 34 below, although the window's own top inset is 47. That
        // leaves 844 - 78 = 766, and the bottom area starts at 844 - 34 = 810.
        EXPECT_EQ(resize->frame(), (Rect2D{{0, 44}, {390, 844 - 78}}));
        ASSERT_TRUE(resize->viewTopArea && resize->viewBottomArea);
        EXPECT_EQ(resize->viewTopArea->frame(), (Rect2D{{0, 0}, {390, 44}}));
        EXPECT_EQ(resize->viewBottomArea->frame(), (Rect2D{{0, 810}, {390, 34}}));
        EXPECT_FALSE(resize->viewTopArea->isUserInteractionEnabled());
        // The bar stays at the top edge but takes the parent's width, and a height of 88 in place
        // of its 40.
        EXPECT_EQ(bar->frame(), (Rect2D{{0, 0}, {390, 88}}));
    }
}

TEST(SafeAreaViews, ParentViewKeepsToTheSafeAreaWithColouredAreas) {
    Device device(true, ui::UserInterfaceIdiom::phone);
    auto parentView = std::make_shared<ZVRParentView>(Rect2D{{0, 0}, {10, 10}});
    device.window->addSubview(parentView);
    parentView->awakeFromNib();
    device.window->layoutIfNeeded();
    // Nothing is left of the initial 10 by 10 frame after the layout pass: pinned 47 from the top
    // and 34 from the bottom, the view is 763 high.
    EXPECT_EQ(parentView->frame(), (Rect2D{{0, 47}, {390, 844 - 47 - 34}}));
    ASSERT_TRUE(parentView->viewTopArea && parentView->viewBottomArea);
    EXPECT_EQ(parentView->viewTopArea->frame(), (Rect2D{{0, 0}, {390, 47}}));
    EXPECT_EQ(parentView->viewTopArea->backgroundColor(), (ui::Color{1, 0, 0, 1}));
    EXPECT_EQ(parentView->viewBottomArea->frame(), (Rect2D{{0, 810}, {390, 34}}));
    EXPECT_EQ(parentView->viewBottomArea->backgroundColor(), (ui::Color{0, 1, 0, 1}));
    // The pinning follows the window's safe area.
    device.window->setSafeAreaInsets({44, 0, 20, 0});
    device.window->layoutIfNeeded();
    // A layout pass was enough, without a second awakeFromNib: 844 - 44 - 20 = 780.
    EXPECT_EQ(parentView->frame(), (Rect2D{{0, 44}, {390, 844 - 64}}));
}

TEST(ImageContainerView, KeepsItsPanPinchAndRotationRecognisers) {
    ImageContainerView view;
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    auto pinch = std::make_shared<ui::PinchGestureRecognizer>();
    auto rotation = std::make_shared<ui::RotationGestureRecognizer>();
    view.addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>());
    EXPECT_FALSE(view.panGesture || view.pinchGesture || view.rotationGesture);
    // Each recogniser is added through a base class pointer, so the view has to tell its kind at
    // run time. The tap added before fills none of the three fields, yet counts among the four
    // recognisers below.
    for (const std::shared_ptr<ui::GestureRecognizer>& r :
         std::initializer_list<std::shared_ptr<ui::GestureRecognizer>>{pan, pinch, rotation})
        view.addGestureRecognizer(r);
    EXPECT_EQ(view.panGesture, pan);
    EXPECT_EQ(view.pinchGesture, pinch);
    EXPECT_EQ(view.rotationGesture, rotation);
    EXPECT_EQ(view.gestureRecognizers().size(), 4u);
}

TEST(SessionLog, PrintsMillisecondsSinceTheSessionStarted) {
    core::ScopedManualClock clock;
    core::ConsoleCapture console;
    SessionLog log;
    log.startSession().printLog("Undo");
    clock.clock().advance(1);
    // Printing ends a session, so the next print needs a new one. The second that passed in
    // between does not count: the log shows only the 0.25 s that follow, as 250 ms.
    log.startSession();
    clock.clock().advance(0.25);
    log.printLog("Replay");
    EXPECT_FALSE(log.session);
    log.printLog("Nothing timed");
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"Undo :: 0.000 milisec", "Replay :: 250.000 milisec"}));
}

TEST(ScreenShot, RendersTheViewOpaqueAtTheScreenScaleFromItsTopLeft) {
    test::ScopedScreenScale scale(2);
    auto view = std::make_shared<ui::View>(Rect2D{{30, 30}, {40, 20}});
    auto corner = std::make_shared<ui::View>(Rect2D{{0, 0}, {4, 4}});
    corner->setBackgroundColor(ui::Color{0, 0, 1, 1});
    view->addSubview(corner);
    ScreenShot& shots = ScreenShot::sharedInstance();
    EXPECT_EQ(&shots, &ScreenShot::sharedInstance());
    const auto picture = shots.renderImageFromView(*view, {{100, 100}, {10, 5}});
    ASSERT_TRUE(picture);
    // The size is in points; at scale 2 the bitmap behind it has 20 by 10 pixels.
    EXPECT_EQ(picture->size(), (core::Size2D{10, 5}));
    EXPECT_EQ(picture->scale(), 2);
    EXPECT_TRUE(picture->pixels()->isOpaque());
    // The corner is pure blue and the blue byte comes first in a pixel. It lands at pixel 0
    // because drawing starts at the view's own top left and not at (100, 100).
    EXPECT_EQ(picture->pixels()->row(0)[0], 255) << "the corner, whatever the rectangle's origin";
}
