/*
 * Drives the zoom between a grid and an editor through a real navigation stack and checks where
 * the moving picture is, how the screens slide and in which order their hooks run. A push or pop
 * asks the supplier for an animator, which reads place, look and picture from the two screens and
 * calls their hooks, and these write to one shared log. Time moves only as the tests run the loop
 * under a manual clock, so a check can stop in the middle of a zoom. A screen has to be shown as
 * root before a test pushes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Window.hpp"
#include "projects/AllProjectsTransitioningAnimator.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"
#include "tests/projects/ProjectTestSupport.hpp"

namespace pellix {
namespace {

// A screen at one end of the zoom: its picture's place and look, and a shared log of its hooks.
class ZoomScreen : public ui::ViewController, public ProjectTransitioningProtocol {
public:
    // The log is held by reference and shared by both screens, so their hooks land in one list and
    // the order between the screens can be checked too.
    ZoomScreen(std::string name, core::Rect2D place, std::vector<std::string>& log) : name_(std::move(name)), place_(place), log_(log) {}
    // No picture is given for the arriving side: the image that moves comes from the screen being
    // left, as the opening test checks against the grid's picture.
    TransitioningProperty getToTransitionView() override { return {look, nullptr, place_}; }
    TransitioningProperty getFromTransitionView() override { return {look, picture, place_}; }
    void actionBeforeFromTransition() override { log_.push_back(name_ + " before from"); }
    void actionAfterFromTransition() override { log_.push_back(name_ + " after from"); }
    void actionBeforeToTransition() override { log_.push_back(name_ + " before to"); }
    void actionAfterToTransition() override { log_.push_back(name_ + " after to"); }

    // Stays null unless a test sets it. The opening test gives the grid a view with rounded
    // corners and a border, and leaves the editor without one.
    std::shared_ptr<ui::View> look;
    img::ImagePtr picture = test::solidPicture(30, 40, {0, 0, 255});

private:
    std::string name_;
    core::Rect2D place_;
    std::vector<std::string>& log_;
};

// Hands out the zoom for pushes (into the editor) and pops (back to the grid).
struct ZoomSupplier : ui::NavigationControllerDelegate {
    // A new animator is made for each transition, so no state carries over from a push to the pop
    // after it. Any operation but a push counts as going back.
    std::shared_ptr<ui::ViewControllerAnimatedTransitioning> animationControllerFor(
        ui::NavigationController&, ui::NavigationOperation operation, ui::ViewController&, ui::ViewController&) override {
        auto animator = std::make_shared<AllProjectsTransitioningAnimator>();
        animator->setIsViewControllerPresenting(operation == ui::NavigationOperation::push);
        return animator;
    }
};

class TransitionAnimatorTest : public ::testing::Test {
protected:
    TransitionAnimatorTest() : window_(ui::test::makeWindow(375, 667)) {}
    ~TransitionAnimatorTest() override {
        // Lets a transition that a test left running come to its end while the window is still
        // registered with the application.
        core::RunLoop::runFor(1);
        ui::Application::shared().removeWindow(window_.get());
    }
    void show(const std::shared_ptr<ui::ViewController>& root) {
        navigation_ = std::make_shared<ui::NavigationController>(root);
        // The delegate is set before anything is pushed, since it is what supplies the zoom.
        // Running until idle at the end settles the first appearance, so that a test's log and
        // frames show its own transition alone.
        navigation_->delegate = supplier_;
        window_->setRootViewController(navigation_);
        window_->makeKeyAndVisible();
        window_->layoutIfNeeded();
        core::RunLoop::runUntilIdle();
    }
    // The moving picture: an image view straight in the stack's view.
    std::shared_ptr<ui::ImageView> movingPicture() const {
        // Looks at direct children only, so an image view inside a screen is not mistaken for the
        // moving one. Null tells that no zoom is on screen: it has ended or never began.
        for (const auto& view : navigation_->view().subviews())
            if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(view)) return picture;
        return nullptr;
    }

    // Declared first, so it is in place before the window is built and is destroyed after it. The
    // destructor's run of the loop therefore still uses the manual clock.
    core::ScopedManualClock clock_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::NavigationController> navigation_;
    std::shared_ptr<ZoomSupplier> supplier_ = std::make_shared<ZoomSupplier>();
    std::vector<std::string> log_;
};

TEST_F(TransitionAnimatorTest, OpeningZoomsThePictureWhileTheScreensSlideAndBackReversesIt) {
    const core::Rect2D cellPlace{{20, 400}, {94, 104}}, canvasPlace{{0, 100}, {375, 500}};
    auto grid = std::make_shared<ZoomScreen>("grid", cellPlace, log_);
    auto editor = std::make_shared<ZoomScreen>("editor", canvasPlace, log_);
    grid->look = std::make_shared<ui::View>();
    grid->look->layer().setCornerRadius(12);
    grid->look->layer().setBorderWidth(2);
    show(grid);

    navigation_->pushViewController(editor, true);
    auto moving = movingPicture();
    ASSERT_TRUE(moving) << "the thumbnail moves above both screens";
    // The presentation frame is what is on screen now, the plain frame is where the animation
    // ends. Right after the push the first is still the cell and the second already the canvas.
    EXPECT_EQ(moving->layer().presentation().frame(), cellPlace);
    EXPECT_EQ(moving->frame(), canvasPlace) << "on its way to the canvas";
    EXPECT_EQ(moving->image(), grid->picture);
    EXPECT_EQ(moving->contentMode(), ui::ContentMode::scaleAspectFill);
    EXPECT_EQ(moving->layer().cornerRadius(), 12) << "it starts with the cell's look";
    // The arriving screen is told before the one being left, and the same order holds for the
    // "after" hooks.
    EXPECT_EQ(log_, (std::vector<std::string>{"editor before to", "grid before from"}));

    // Time 0.25 lies inside the zoom, so the width must be strictly between the cell's 94 and the
    // canvas's 375. The next 0.3 brings the total to 0.55, by which the transition has to be over.
    core::RunLoop::runFor(0.25);
    const core::Rect2D halfway = moving->layer().presentation().frame();
    EXPECT_GT(halfway.size.width, cellPlace.size.width);
    EXPECT_LT(halfway.size.width, canvasPlace.size.width);
    EXPECT_GT(editor->view().layer().presentation().transform.tx, 0) << "the editor comes in from the right";

    core::RunLoop::runFor(0.3);
    EXPECT_EQ(log_, (std::vector<std::string>{"editor before to", "grid before from", "editor after to",
                                              "grid after from"}));
    EXPECT_FALSE(movingPicture());
    EXPECT_EQ(navigation_->topViewController(), editor.get());
    // Both slides must be undone at the end. A shift left on the grid would show when it is next
    // revealed.
    EXPECT_TRUE(editor->view().transform().isIdentity());
    EXPECT_TRUE(grid->view().transform().isIdentity()) << "the grid comes back unshifted";

    log_.clear();
    navigation_->popViewController(true);
    moving = movingPicture();
    ASSERT_TRUE(moving);
    EXPECT_EQ(moving->layer().presentation().frame(), canvasPlace);
    EXPECT_EQ(moving->frame(), cellPlace) << "on its way back to the cell";
    core::RunLoop::runFor(0.25);
    EXPECT_LT(grid->view().layer().presentation().transform.tx, 0) << "the grid comes back from the left";
    core::RunLoop::runFor(0.3);
    EXPECT_EQ(log_, (std::vector<std::string>{"grid before to", "editor before from", "grid after to",
                                              "editor after from"}));
    EXPECT_EQ(navigation_->topViewController(), grid.get());
    EXPECT_TRUE(grid->view().isDescendantOf(&navigation_->view()));
    EXPECT_FALSE(editor->view().superview());
}

TEST_F(TransitionAnimatorTest, GoingBackDuringTheZoomFinishesTheWayInFirst) {
    auto grid = std::make_shared<ZoomScreen>("grid", core::Rect2D{{20, 400}, {94, 104}}, log_);
    auto editor = std::make_shared<ZoomScreen>("editor", core::Rect2D{{0, 100}, {375, 500}}, log_);
    show(grid);
    navigation_->pushViewController(editor, true);
    core::RunLoop::runFor(0.1);
    // The pop is asked for 0.1 into the push and names the editor at once, though the screens are
    // still moving. One more second covers the rest of the way in and the whole way back.
    EXPECT_EQ(navigation_->popViewController(true), editor);
    core::RunLoop::runFor(1);
    EXPECT_EQ(navigation_->topViewController(), grid.get());
    EXPECT_TRUE(grid->isVisible());
    EXPECT_FALSE(editor->view().superview());
    EXPECT_TRUE(grid->view().transform().isIdentity());
    EXPECT_FALSE(movingPicture());
}

TEST_F(TransitionAnimatorTest, AScreenWithoutTheZoomCompletesAtOnce) {
    // A plain view controller does not implement the zoom's protocol, so there is nothing to zoom
    // from. The editor's hooks stay silent as well, and the push completes without the clock being
    // moved forward.
    auto plain = std::make_shared<ui::ViewController>();
    auto editor = std::make_shared<ZoomScreen>("editor", core::Rect2D{{0, 0}, {10, 10}}, log_);
    show(plain);
    navigation_->pushViewController(editor, true);
    EXPECT_FALSE(movingPicture());
    core::RunLoop::runUntilIdle();
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(navigation_->topViewController(), editor.get());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(plain->view().superview());
}

}  // namespace
}  // namespace pellix
