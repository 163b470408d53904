// The canvas host by itself: its layers, where a touch goes, strokes that switch the zoom off,
// "SliderHide" around zooms and drags, a fresh project's first render, and the progress bursts.
#include <cmath>

#include "canvas/CanvasNotifications.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/PinchGestureRecognizer.hpp"
#include "platform/ui/TapGestureRecognizer.hpp"
#include "projects/MakeupProject.hpp"
#include "projects/ProjectManager.hpp"
#include "projects/ProjectType.hpp"
#include "tests/canvas/CanvasHostTestSupport.hpp"
#include "tests/projects/ProjectTestSupport.hpp"

using namespace pellix;
using core::Point2D;
using core::Rect2D;
using test::HostOnScreen;

namespace {

// Gives null when the picture can't be loaded, so a caller has to check the result; the burst test
// does so for each of its cases before using the photo.
img::ImagePtr photoOf(const std::string& name) {
    auto loaded = img::Image::load(test::dataPath(name));
    return loaded ? *loaded : nullptr;
}

// The values of "SliderHide" posted while it lives.
struct SliderHides {
    // The callback stores into this very object through the captured pointer, so an instance has
    // to stay where it was built; a copy would share the token while the values kept going to the
    // first one.
    SliderHides()
        : token(core::NotificationCenter::defaultCenter().addObserver(kSliderHideNotification, [this](const core::Notification& n) {
              seen.push_back(*n.value<bool>(kAccessoriesIsSelectedKey));
          })) {}
    // Declared before the token on purpose: members are destroyed in reverse order, so the token
    // goes first and the list that the callback appends to outlives it.
    std::vector<bool> seen;
    std::shared_ptr<core::ObserverToken> token;
};

}  // namespace

// Subviews are listed back to front, so the indices checked here are the stacking order:
// accessories, canvas, comparison view. The second half swaps the picture on the same host to see
// which of them are replaced.
TEST(CanvasHost, HoldsTheCanvasTheComparisonViewAndTheAccessoriesLayerBehindTheCanvas) {
    HostOnScreen s(test::portraitImage());
    const auto& layers = s.host->subViewsContainerView->subviews();
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0], s.host->accessoriesContainerView()) << "behind the canvas";
    EXPECT_EQ(layers[1], s.host->metalView);
    EXPECT_EQ(layers[2], s.host->imageView);
    EXPECT_TRUE(s.host->imageView->isHidden());
    EXPECT_EQ(s.accessories().frame(), s.canvas().frame());
    EXPECT_EQ(s.scroll().viewToReceiveTouch, s.host->metalView);
    EXPECT_EQ(s.accessories().scrollViewRef(), s.host->scrollView);
    EXPECT_FALSE(s.accessories().isAccessoriesViewEnabled());
    EXPECT_EQ(test::bytesOf(s.canvas().currentModifiedTexture), test::bytesOf(test::portraitBitmap()));

    // A new picture brings a new canvas and comparison view, and keeps the accessories layer.
    const auto layer = s.host->accessoriesContainerView();
    // Holding the old canvas keeps it alive through the swap. Its address can't be reused by the
    // new one, which makes the inequality below meaningful, and its superview can still be asked
    // for.
    const auto canvas = s.host->metalView;
    s.host->setEditingImage(img::Image::make(img::Bitmap(300, 200)), nullptr, false);
    s.window->layoutIfNeeded();
    EXPECT_NE(s.host->metalView, canvas);
    EXPECT_EQ(canvas->superview(), nullptr);
    EXPECT_EQ(s.host->accessoriesContainerView(), layer);
    // The layer takes the new picture's own size, 300 by 200, whatever the zoom, so accessories
    // are placed in the picture's coordinates and not in screen points.
    EXPECT_EQ(layer->frame(), (Rect2D{{0, 0}, {300, 200}}));
    EXPECT_EQ(s.host->subViewsContainerView->subviews().front(), layer);
}

// Hit-tests fixed points in the window under different tool settings, then calls the host's touch
// handlers directly to see whether the accessories layer or the canvas takes them.
TEST(CanvasHost, ATouchGoesToTheCanvasTheAccessoryOrTheMenuAsTheToolSays) {
    HostOnScreen s(test::portraitImage());
    // The menu over the lower edge of the screen, with a button.
    auto menu = std::make_shared<ui::View>(Rect2D{{0, 700}, {390, 144}});
    auto button = std::make_shared<ui::Button>(ui::ButtonType::custom, Rect2D{{20, 20}, {80, 60}});
    menu->addSubview(button);
    s.window->addSubview(menu);
    auto sticker = std::make_shared<test::StandInAccessory>(Rect2D{{100, 100}, {120, 120}});
    s.accessories().addSubview(sticker);

    const Point2D onPicture = s.onScreen({256, 256});
    const Point2D besidePicture{195, 60};  // in the scroll view, above the fitted picture
    const Point2D onSticker = s.onScreen({160, 160});
    // The button spans 20 to 100 across and, with the menu starting at 700, 720 to 780 down, so
    // this is its centre.
    const Point2D onButton{60, 750};
    // Guards the case table: if the fitted picture reached up to y 60, the cases beside the
    // picture would be hitting the picture itself.
    ASSERT_LT(besidePicture.y, s.onScreen({0, 0}).y);

    struct Case {
        const char* name;
        bool handOver, accessories, accessorySelected;
        Point2D at;
        const ui::View* expected;
    };
    // The expected views are raw pointers read once, before the loop. They hold because the host,
    // the sticker and the button outlive the table and no case loads another picture, which would
    // replace the canvas.
    const Case cases[] = {
        {"the picture, no brush", false, false, false, onPicture, s.host->metalView.get()},
        {"beside the picture, no brush", false, false, false, besidePicture, s.host->scrollView.get()},
        {"beside the picture, a brush", true, false, false, besidePicture, s.host->metalView.get()},
        {"the accessories tool, none selected", true, true, false, onPicture, &s.accessories()},
        {"the accessories tool, on the selected one", false, true, true, onSticker, sticker.get()},
        {"the menu, a brush", true, false, false, onButton, button.get()},
        {"the menu, the accessories tool", false, true, true, onButton, button.get()},
    };
    // Each case sets all three switches again, the selection to null where there is none, so
    // nothing carries over from the case before. Attaching or detaching may thus be repeated in
    // the same state and has to allow it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.host->setShouldControlTouch(c.handOver);
        if (c.accessories) s.host->attachAccessories();
        else s.host->detachAccessories();
        s.scroll().accessoriesView = c.accessorySelected ? std::shared_ptr<AccessoriesView>(sticker) : nullptr;
        EXPECT_EQ(s.window->hitTest(c.at, nullptr), c.expected);
    }

    // While the layer is enabled, touches that reach the canvas are the layer's and draw nothing.
    s.host->attachAccessories();
    // An event with no touches is enough here, as the checks look at who takes the call and not at
    // what is drawn. True means the accessories layer took it, false that it was left to the
    // canvas.
    const ui::TouchEvent event({}, 0);
    EXPECT_TRUE(s.host->handleTouchesBegan({}, event));
    EXPECT_TRUE(s.host->handleTouchesMoved({}, event));
    EXPECT_TRUE(s.host->handleTouchesEnded({}, event));
    EXPECT_TRUE(s.accessories().called("touchesBegan") && s.accessories().called("touchesMoved") &&
                s.accessories().called("touchesEnded"));
    EXPECT_FALSE(s.host->isCanvasEditingEnabled());
    EXPECT_FALSE(s.host->isCanvasSlidingEnabled());
    s.host->detachAccessories();
    EXPECT_FALSE(s.host->handleTouchesBegan({}, event));
    EXPECT_TRUE(s.host->isCanvasEditingEnabled());
}

// The state is checked while the finger is down and before it moves, so the switching off has to
// happen at touch-down and not at the first movement.
TEST(CanvasHost, AStrokeOnAToolSwitchesZoomingOffUntilItEnds) {
    HostOnScreen s(test::portraitImage());
    const auto& pinch = s.scroll().pinchGestureRecognizer();
    ASSERT_NE(pinch, nullptr);
    const Point2D at = s.onScreen({200, 200});
    struct Case {
        const char* name;
        bool tool;
    };
    // The order matters: both cases share one host and nothing turns the reshape tool off again,
    // so the case without a tool has to run first.
    for (const Case& c : {Case{"no tool", false}, Case{"the reshape tool", true}}) {
        SCOPED_TRACE(c.name);
        if (c.tool) s.host->activateReshape();
        s.finger.down(at);
        EXPECT_EQ(s.host->isUserInteractionEnabled(), !c.tool);
        EXPECT_EQ(pinch->isEnabled(), !c.tool);
        EXPECT_EQ(s.scroll().doubleTapGestureRecognizer()->isEnabled(), !c.tool);
        s.finger.move({at.x + 30, at.y + 10});
        s.finger.up({at.x + 30, at.y + 10});
        // Lets queued work run first, so the switches may come back after the finger's lift and
        // need not do so within it.
        core::RunLoop::runUntilIdle();
        EXPECT_TRUE(s.host->isUserInteractionEnabled());
        EXPECT_TRUE(pinch->isEnabled());
        EXPECT_TRUE(s.scroll().doubleTapGestureRecognizer()->isEnabled());
    }
}

// In the cases that post, the first value is false as the movement starts, and the second tells at
// its end whether an accessory is selected. With the tool closed nothing is posted, even with an
// accessory selected.
TEST(CanvasHost, ZoomsAndDragsTellTheMenuWhetherToShowTheSliderWhileTheAccessoriesToolIsOpen) {
    struct Case {
        const char* name;
        bool attached, selected, drag;
        std::vector<bool> posted;
    };
    const Case cases[] = {
        {"a zoom, an accessory selected", true, true, false, {false, true}},
        {"a zoom, none selected", true, false, false, {false, false}},
        {"a drag, an accessory selected", true, true, true, {false, true}},
        {"the tool closed", false, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostOnScreen s(test::portraitImage());
        // At the smallest zoom the picture is fitted and a drag would have nothing to scroll;
        // twice that scale makes it overflow.
        s.host->scrollView->setZoomScale(2 * s.scroll().minimumZoomScale());  // room to drag
        auto sticker = std::make_shared<test::StandInAccessory>(Rect2D{{0, 0}, {40, 40}});
        s.accessories().addSubview(sticker);
        if (c.attached) s.host->attachAccessories();
        if (c.selected) {
            s.accessories().current = sticker;
            s.scroll().accessoriesView = sticker;
        }
        // Created after the zoom and the tool are set up, so that anything posted by those steps
        // isn't counted with the gesture's own values.
        SliderHides hides;
        if (c.drag) s.finger.drag({250, 400}, {150, 300});
        else test::pinch(*s.window, {250, 400}, 60, 120);
        s.settle();
        EXPECT_EQ(hides.seen, c.posted);
        // The optional tells "never asked" from "asked to hide". The check in the other branch
        // wants it empty; one holding false would fail there.
        if (c.attached) EXPECT_EQ(s.accessories().controls, std::optional<bool>(true)) << "controls shown again";
        else EXPECT_FALSE(s.accessories().controls);
    }
}

class CanvasHostProject : public test::ProjectStoreFixture {
protected:
    void TearDown() override {
        // Pending picture writes finish before the projects are let go. The manager is shared by
        // the whole process, so its current project and its list are emptied for the next test.
        test::settlePictureWrites();
        ProjectManager::shared().editProject(nullptr);
        ProjectManager::shared().setProjects({});
    }
};

// A fresh project takes what the canvas first loaded as its original and as the comparison
// picture. With an edited picture stored, that one is shown, the original stays as it was and no
// comparison picture is set.
TEST_F(CanvasHostProject, AFreshProjectsFirstRenderBecomesItsOriginalAndAnEditedOneKeepsBoth) {
    auto& manager = ProjectManager::shared();
    // Stored turned a quarter: the canvas loads it upright.
    const auto turned = test::portraitImage()->withOrientation(img::Orientation::right);
    struct Case {
        const char* name;
        bool edited;
    };
    for (const Case& c : {Case{"fresh", false}, Case{"reopened with an edited picture", true}}) {
        SCOPED_TRACE(c.name);
        auto project = std::dynamic_pointer_cast<MakeupProject>(manager.createProjectForType(ProjectTypeMakeup).value());
        ASSERT_NE(project, nullptr);
        project->setOriginalImage(turned);
        const auto edited = test::solidPicture(256, 320, {40, 90, 200});
        if (c.edited) {
            ASSERT_TRUE(project->setEditedImage(edited).ok());
        }
        test::settlePictureWrites();
        // These are the stored pixels, still turned, not the upright ones. Finding the same bytes
        // later shows that the original wasn't rewritten upright.
        const auto originalBefore = test::bytesOf(*project->originalImage()->pixels());

        // No picture is handed over, so what the canvas shows has to come from the project made
        // above.
        HostOnScreen s(nullptr);
        test::settlePictureWrites();
        const auto loaded = test::bytesOf(s.canvas().currentModifiedTexture);
        if (c.edited) {
            EXPECT_EQ(s.host->targetImage->size(), edited->size()) << "the edited picture is shown";
            EXPECT_EQ(s.host->compareImageRef, nullptr);
            EXPECT_EQ(test::bytesOf(*project->originalImage()->pixels()), originalBefore);
            EXPECT_TRUE(project->editedImage());
        } else {
            ASSERT_NE(s.host->compareImageRef, nullptr);
            EXPECT_EQ(test::bytesOf(*s.host->compareImageRef->pixels()), loaded);
            EXPECT_EQ(s.host->imageView->image(), s.host->compareImageRef);
            EXPECT_EQ(project->originalImage()->orientation(), img::Orientation::up);
            EXPECT_EQ(test::bytesOf(project->originalImage()->uprightBitmap()), loaded) << "what the canvas loaded";
        }
    }
}

// Follows the bursts from being shown, through a zoom, to their removal after playing, once with a
// burst for each face and once with the single one used when no face is found.
TEST(CanvasHostProgress, OneBurstPerFaceOrOneInTheMiddleShownOverTheFacesAndGoneWhenPlayed) {
    struct Case {
        const char* name;
        img::ImagePtr photo;
        int bursts;
    };
    const Case cases[] = {
        {"two faces", photoOf("faces/2008_001009.jpg"), 2},
        {"no face", img::Image::make(img::Bitmap(400, 300)), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.photo, nullptr);
        // Has to come before the host is built, since the canvas is expected to know its faces as
        // soon as it is on screen.
        test::analyseFaces(c.photo);
        HostOnScreen s(c.photo);
        // One burst stands for the case without faces. A photo with a single face would also give
        // one burst, so adding it to the table needs a separate face count.
        ASSERT_EQ(s.canvas().faceCount(), c.bursts == 1 ? 0 : c.bursts);
        s.host->showProgressAnimation();  // as the automatic retouch asks
        s.host->showProgressViews();      // and the editor again: no second set
        ASSERT_EQ(int(s.host->animateViewList.size()), c.bursts);
        const double zoom = s.scroll().zoomScale();
        for (int i = 0; i < c.bursts; ++i) {
            const auto& burst = *s.host->animateViewList[i];
            EXPECT_EQ(burst.superview(), s.host->subViewsContainerView.get());
            const Rect2D onScreen = burst.convertRectTo(burst.bounds(), nullptr);
            if (c.bursts == 1) {
                EXPECT_EQ(burst.bounds().size, (core::Size2D{200, 200}));
                // The burst lies inside the zoomed container, so keeping 200 points on screen
                // means its own scale cancels the zoom: at a zoom of 0.5 it has to be doubled.
                EXPECT_NEAR(onScreen.width(), 200, 1e-9) << "its own size on screen";
                EXPECT_NEAR(burst.center().x, 200, 1e-9);
                EXPECT_NEAR(burst.center().y, 150, 1e-9);
            } else {
                const Rect2D face = s.canvas().faceRect(i);
                EXPECT_EQ(burst.bounds().size, face.size);
                EXPECT_NEAR(burst.center().x, face.midX(), 1e-9);
                // Here the burst follows the zoom: a face 100 wide at a zoom of 0.5 gives 100 *
                // 1.25 * 0.5 = 62.5 points. The bounds stay the size of the face, so the
                // enlargement comes from the scale.
                EXPECT_NEAR(onScreen.width(), face.width() * 1.25 * zoom, 1e-9) << "1.25 times the face box";
            }
        }
        // Zooming redraws them at the new resolution.
        test::pinch(*s.window, {195, 350}, 60, 120);
        // The layer's resolution grows with the zoom since the burst was made: on a screen of
        // scale 3, a burst made at 0.5 and now seen at 1 needs 3 * 1 / 0.5 = 6.
        for (const auto& burst : s.host->animateViewList)
            EXPECT_NEAR(burst->layer().contentsScale, ui::Screen::main().scale() * s.scroll().zoomScale() / burst->initalZoomScale, 1e-9);

        // Weak references, so the test itself doesn't keep the bursts alive; their expiry at the
        // end shows that neither the list nor the view tree nor a finished animation still holds
        // one.
        std::vector<std::weak_ptr<AnimateView>> played(s.host->animateViewList.begin(), s.host->animateViewList.end());
        s.host->animateProgressViews();
        s.settle(0.5);
        EXPECT_EQ(int(s.host->animateViewList.size()), c.bursts) << "still playing";
        // Together with the wait before, 1.1 seconds have passed: the bursts must still be listed
        // at 0.5 and be gone by now, so a change to their length has to stay between the two.
        s.settle(0.6);
        EXPECT_TRUE(s.host->animateViewList.empty());
        for (const auto& view : played) EXPECT_TRUE(view.expired()) << "removed when done";
    }
}
