/*
 * Checks which view receives a touch, and whether panning and zooming stay enabled, for
 * combinations of accessory layer, brush, canvas and menu bar. The fixture builds a small editing
 * screen, apply() puts one combination into the scroll view and the bar, and a hit test on the
 * window then runs the routing. That hit test has side effects: besides returning a view it may
 * switch the scroll view's recognisers and hand the accessory its first touch. The state therefore
 * has to be applied, and the recognisers set, before the point is tested.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "editor/MenuTopBarView.hpp"
#include "canvas/TouchControllableScrollView.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/PanGestureRecognizer.hpp"
#include "platform/ui/PinchGestureRecognizer.hpp"
#include "platform/ui/Slider.hpp"
#include "tests/editor/EditorTestSupport.hpp"

using namespace pellix;
using core::Point2D;
using core::Rect2D;

namespace {

// An accessory whose body is a rectangle; its corners count as handles within 20 points.
struct Sticker : AccessoriesView {
    // Covers x 100 to 250 and y 200 to 700 in the sticker's own coordinates, so its lower end
    // reaches under the menu bar.
    Rect2D body{{100, 200}, {150, 500}};
    bool erase = false, restore = false;
    // One entry for each time the routing hands over a touch, which lets a test count the calls as
    // well as check the point.
    std::vector<Point2D> firstTouches;

    using AccessoriesView::AccessoriesView;
    void setFirstTouch(Point2D p) override { firstTouches.push_back(p); }
    bool isInsideControlPoint(Point2D p) override { return body.contains(p); }
    // Returns the first corner within reach, not the nearest, or -1 when there is none. For (95,
    // 195) the corner at (100, 200) is about 7 points away, so the result is 0 although the point
    // lies outside the body.
    int findClosestPoint(Point2D p) override {
        const Point2D corners[4] = {{body.minX(), body.minY()}, {body.maxX(), body.minY()}, {body.maxX(), body.maxY()},
                                    {body.minX(), body.maxY()}};
        for (int i = 0; i < 4; ++i)
            if (std::hypot(p.x - corners[i].x, p.y - corners[i].y) <= 20) return i;
        return -1;
    }
    bool isEraseEnable() const override { return erase; }
    bool isRestoreEnable() const override { return restore; }
};

// A scroll view that zooms, so it has a pinch recogniser.
struct ZoomingScrollView : TouchControllableScrollView {
    using TouchControllableScrollView::TouchControllableScrollView;
    using TouchControllableScrollView::setPinchGestureRecognizer;
};

// Names the views so that a case table can refer to them; expected() turns a name into the
// fixture's object.
enum class Receiver { canvas, container, accessory, scroll, undo, slider, topBar, none };

// The defaults describe a screen with nothing active but with a canvas and an undo area present,
// so a case states just what differs.
struct State {
    bool layer = false, accessory = false, erase = false, restore = false;
    bool brush = false, canvasSet = true, undoFrame = true;
};

struct TouchRouting : ::testing::Test {
    core::ScopedManualClock clock;
    std::shared_ptr<ui::Window> window = test::makeWindow(390, 844);
    std::shared_ptr<ZoomingScrollView> scroll = std::make_shared<ZoomingScrollView>(Rect2D{{0, 0}, {390, 700}});
    std::shared_ptr<ui::View> canvas = std::make_shared<ui::View>(Rect2D{{0, 100}, {390, 500}});
    std::shared_ptr<AccessoriesContainerView> container = std::make_shared<AccessoriesContainerView>(Rect2D{{0, 0}, {390, 700}});
    std::shared_ptr<Sticker> sticker = std::make_shared<Sticker>(Rect2D{{0, 0}, {390, 700}});
    // The menu lies over the canvas's lower edge; its top strip asks nothing about bounds, the menu does.
    std::shared_ptr<ui::View> menu = std::make_shared<ui::View>(Rect2D{{0, 640}, {390, 204}});
    // With the menu at y 640, the bar covers window y 640 to 700, which is where the menu overlaps
    // the scroll view. A window point becomes a bar point by taking 640 from y.
    std::shared_ptr<MenuTopBarView> topBar = std::make_shared<MenuTopBarView>(Rect2D{{0, 0}, {390, 60}});
    std::shared_ptr<ui::Button> undo = std::make_shared<ui::Button>(ui::ButtonType::custom, Rect2D{{10, 10}, {40, 40}});
    std::shared_ptr<ui::Button> redo = std::make_shared<ui::Button>(ui::ButtonType::custom, Rect2D{{60, 10}, {40, 40}});
    std::shared_ptr<ui::Slider> slider = std::make_shared<ui::Slider>(Rect2D{{150, 15}, {200, 30}});

    // The order of adding decides what lies in front: the container over the canvas, and the menu
    // over the scroll view. A touch at y 690 therefore meets the bar first, and has to be passed
    // on from there.
    TouchRouting() {
        scroll->setContentSize({390, 700});
        scroll->setPinchGestureRecognizer(std::make_shared<ui::PinchGestureRecognizer>());
        scroll->addSubview(canvas);
        scroll->addSubview(container);
        container->addSubview(sticker);
        topBar->addSubview(undo);
        topBar->addSubview(redo);
        topBar->addSubview(slider);
        // Gives the bar access to the scroll view's state; without this link it cannot send
        // touches to the layer or the canvas.
        topBar->scrollViewRef = scroll;
        menu->addSubview(topBar);
        window->addSubview(scroll);
        window->addSubview(menu);
    }

    void apply(const State& s) {
        // The layer is brought to the front while active and is out of the way otherwise.
        container->setHidden(!s.layer);
        // Each field is written on every call, with null for what is off, so nothing remains from
        // the case before.
        scroll->accessoriesContainerView = s.layer ? container : nullptr;
        scroll->accessoriesView = s.accessory ? sticker : nullptr;
        sticker->erase = s.erase;
        sticker->restore = s.restore;
        scroll->shouldControlTouch = s.brush;
        scroll->viewToReceiveTouch = s.canvasSet ? canvas : nullptr;
        // The area is 110 points wide and reaches past the redo button, which ends at x 100. That
        // leaves a gap where a touch is in the undo area but on no button.
        topBar->undoRedoButtonFrame = s.undoFrame ? std::optional(Rect2D{{0, 0}, {110, 60}}) : std::nullopt;
    }
    ui::View* expected(Receiver r) {
        switch (r) {
        case Receiver::canvas: return canvas.get();
        case Receiver::container: return container.get();
        case Receiver::accessory: return sticker.get();
        case Receiver::scroll: return scroll.get();
        case Receiver::undo: return undo.get();
        case Receiver::slider: return slider.get();
        case Receiver::topBar: return topBar.get();
        case Receiver::none: return nullptr;
        }
        return nullptr;
    }
    bool panOn() const { return scroll->panGestureRecognizer()->isEnabled(); }
    bool pinchOn() const { return scroll->pinchGestureRecognizer()->isEnabled(); }
};

}  // namespace

TEST_F(TouchRouting, EachTouchGoesWhereTheCanvasStateSends) {
    // The first three points miss the bar; awayFromBody is also above the canvas, which begins at
    // y 100. The bar points at y 690 are 50 down in the bar, below the slider's end at 45. Of
    // these, x 105 is inside the undo area, x 130 is past it and over the sticker's body, and x
    // 300 is beside the body.
    const Point2D onBody{200, 300}, nearCorner{95, 195}, awayFromBody{350, 50};
    const Point2D barUndo{30, 670}, barSlider{250, 670}, barInUndoArea{105, 690}, barOnBody{130, 690},
        barAwayFromBody{300, 690}, outsideAll{500, 900};
    State layer{.layer = true}, accessory{.layer = true, .accessory = true};
    State erasing = accessory, restoring = accessory, brush{.brush = true};
    erasing.erase = true;
    restoring.restore = true;
    // Each copy changes one field of its base state, so a different receiver in the table can be
    // traced to that field.
    State brushNoCanvas = brush, brushNoUndoFrame = brush, layerOverBrush = layer;
    brushNoCanvas.canvasSet = false;
    brushNoUndoFrame.undoFrame = false;
    layerOverBrush.brush = true;

    struct Case {
        const char* name;
        State state;
        Point2D point;
        Receiver receiver;
        // An empty value still asserts something: the routing must not touch that recogniser.
        std::optional<bool> pan, pinch;  // none: left as they were
    };
    const Case cases[] = {
        {"nothing active: the normal hit test", {}, onBody, Receiver::canvas, {}, {}},
        {"brush: the canvas, also where no picture is", brush, awayFromBody, Receiver::canvas, {}, {}},
        {"brush without a canvas: the normal hit test", brushNoCanvas, awayFromBody, Receiver::scroll, {}, {}},
        {"layer without an accessory", layer, onBody, Receiver::container, true, true},
        {"the layer comes before the brush", layerOverBrush, awayFromBody, Receiver::container, true, true},
        {"inside the accessory", accessory, onBody, Receiver::accessory, false, false},
        {"on a corner handle", accessory, nearCorner, Receiver::accessory, false, false},
        {"outside it, moving", accessory, awayFromBody, Receiver::accessory, true, true},
        {"outside it, erasing", erasing, awayFromBody, Receiver::accessory, false, true},
        {"outside it, restoring", restoring, awayFromBody, Receiver::accessory, false, true},
        {"bar: a button whatever the state", accessory, barUndo, Receiver::undo, {}, {}},
        {"bar: a slider whatever the state", brush, barSlider, Receiver::slider, {}, {}},
        {"bar: layer without an accessory", layer, barOnBody, Receiver::container, true, true},
        {"bar: over the accessory", accessory, barOnBody, Receiver::accessory, false, false},
        {"bar: beside the accessory, erasing", erasing, barAwayFromBody, Receiver::accessory, false, true},
        {"bar: the undo area does not keep touches from the layer", layer, barInUndoArea, Receiver::container, true, true},
        {"bar: brush, outside the undo area", brush, barOnBody, Receiver::canvas, {}, {}},
        {"bar: brush, inside the undo area", brush, barInUndoArea, Receiver::topBar, {}, {}},
        {"bar: brush, no undo area", brushNoUndoFrame, barInUndoArea, Receiver::canvas, {}, {}},
        {"bar: nothing active", {}, barOnBody, Receiver::topBar, {}, {}},
        {"outside every view", accessory, outsideAll, Receiver::none, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apply(c.state);
        // Start from the opposite of what is expected, to see the switch.
        const bool panBefore = c.pan ? !*c.pan : true, pinchBefore = c.pinch ? !*c.pinch : false;
        // Where no switch is expected, pan starts on and pinch off. Code that wrongly set both to
        // one value would change one of them and be noticed, whichever value it was.
        scroll->panGestureRecognizer()->setEnabled(panBefore);
        scroll->pinchGestureRecognizer()->setEnabled(pinchBefore);
        // The routing happens inside this call, so the recogniser checks have to come after it.
        EXPECT_EQ(window->hitTest(c.point, nullptr), expected(c.receiver));
        EXPECT_EQ(panOn(), c.pan.value_or(panBefore));
        EXPECT_EQ(pinchOn(), c.pinch.value_or(pinchBefore));
    }
}

// A drag of six steps must hand over one first touch, not one per move. The point arrives in the
// sticker's coordinates: with its frame moved to (20, 30), window (200, 300) becomes (180, 270),
// and the tap at (120, 680) becomes (100, 650). That tap falls between the redo button and the
// slider, so no control takes it.
TEST_F(TouchRouting, TheAccessoryIsAskedOncePerTouchInItsOwnCoordinates) {
    apply({.layer = true, .accessory = true});
    sticker->setFrame({{20, 30}, {390, 700}});
    test::Finger(*window).drag({200, 300}, {260, 420}, 6);
    ASSERT_EQ(sticker->firstTouches.size(), 1u);
    EXPECT_EQ(sticker->firstTouches[0], (Point2D{180, 270}));
    test::Finger(*window).tap({120, 680});  // through the bar
    ASSERT_EQ(sticker->firstTouches.size(), 2u);
    EXPECT_EQ(sticker->firstTouches[1], (Point2D{100, 650}));
}

// The fixture and the container are made to let go of the sticker, and the expired pointer shows
// that the scroll view does not keep it alive. From then on the state equals a layer without an
// accessory: the container receives the touch.
TEST_F(TouchRouting, AnAccessoryThatWentAwayCountsAsNone) {
    apply({.layer = true, .accessory = true});
    std::weak_ptr<Sticker> gone = sticker;
    sticker->removeFromSuperview();
    sticker.reset();
    ASSERT_TRUE(gone.expired());
    // Switched off beforehand, so that finding it on afterwards proves the routing did it.
    scroll->panGestureRecognizer()->setEnabled(false);
    EXPECT_EQ(window->hitTest({200, 300}, nullptr), container.get());
    EXPECT_TRUE(panOn());
}

// Covers two missing parts: a scroll view without a pinch recogniser, and a bar without a scroll
// view.
TEST_F(TouchRouting, WithoutAPinchOrAScrollViewTheRulesStillHold) {
    auto plain = std::make_shared<TouchControllableScrollView>(Rect2D{{0, 0}, {390, 700}});
    ASSERT_EQ(plain->pinchGestureRecognizer(), nullptr);
    plain->accessoriesContainerView = container;
    plain->accessoriesView = sticker;
    container->setHidden(false);
    // Calls the routing directly, since this scroll view is in no window. The point is on the
    // body, so panning goes off and the absent pinch recogniser must be skipped.
    EXPECT_EQ(routeToAccessories(*plain, *plain, {200, 300}), sticker.get());
    EXPECT_FALSE(plain->panGestureRecognizer()->isEnabled());

    // Before the editing screen hands over its scroll view the bar is a plain view.
    topBar->scrollViewRef = nullptr;
    // Layer and brush are both on, yet the bar keeps the touch, because it has no link through
    // which to learn of them. Its buttons still answer.
    apply({.layer = true, .brush = true});
    EXPECT_EQ(window->hitTest({130, 690}, nullptr), topBar.get());
    EXPECT_EQ(window->hitTest({30, 670}, nullptr), undo.get());
}
