/*
 * Checks the geometry, tree handling, hit testing and layout of plain views. Most tests build a
 * small tree, change one property and compare against coordinates worked out by hand. The same few
 * relations recur: a frame follows from centre, bounds and transform; a subview's coordinates
 * start at its superview's bounds origin; and layers mirror the order of subviews. Conversions and
 * hit tests take window coordinates where null stands for the window.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "platform/ui/View.hpp"
#include "platform/ui/Window.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"

using namespace pellix;
using namespace pellix::ui;
using core::Affine;
using core::Point2D;
using core::Rect2D;

namespace {

// Compares with a tolerance, since rotations and divisions leave small rounding errors that an
// exact comparison would trip over.
void expectPointNear(Point2D actual, Point2D expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

}  // namespace

TEST(View, FrameCentreAndBoundsStayConsistent) {
    View v({{10, 20}, {100, 50}});
    // The centre is the origin plus half the size: (10 + 50, 20 + 25).
    EXPECT_EQ(v.center(), (Point2D{60, 45}));
    EXPECT_EQ(v.bounds(), (Rect2D{{0, 0}, {100, 50}}));
    // Moving the centre keeps the size, so the frame's origin follows to minus half of it.
    v.setCenter({0, 0});
    EXPECT_EQ(v.frame(), (Rect2D{{-50, -25}, {100, 50}}));
    // A transform turns about the centre: the frame becomes the turned bounds' box, the bounds stay.
    v.setTransform(Affine::rotation(std::numbers::pi / 2));
    // Width and height change places for a quarter turn. The comparison is approximate because the
    // cosine of a rounded π / 2 is not exactly 0.
    EXPECT_NEAR(v.frame().size.width, 50, 1e-9);
    EXPECT_NEAR(v.frame().size.height, 100, 1e-9);
    EXPECT_EQ(v.bounds().size, (core::Size2D{100, 50}));
    EXPECT_EQ(v.center(), (Point2D{0, 0}));
}

TEST(View, SubviewOrderOperationsKeepLayersInStep) {
    auto parent = std::make_shared<View>();
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
    parent->addSubview(a);
    parent->addSubview(b);
    parent->addSubview(c);
    // Returns the subviews from back to front and on the way checks that the layers stand in the
    // same order, so every call below tests both lists.
    auto order = [&] {
        std::vector<View*> views;
        for (auto& v : parent->subviews()) views.push_back(v.get());
        std::vector<Layer*> layers;
        for (auto& l : parent->layer().sublayers()) layers.push_back(l.get());
        std::vector<Layer*> expected;
        for (auto* v : views) expected.push_back(&v->layer());
        EXPECT_EQ(layers, expected);
        return views;
    };
    EXPECT_EQ(order(), (std::vector<View*>{a.get(), b.get(), c.get()}));
    parent->bringSubviewToFront(a.get());
    EXPECT_EQ(order(), (std::vector<View*>{b.get(), c.get(), a.get()}));
    parent->sendSubviewToBack(c.get());
    EXPECT_EQ(order(), (std::vector<View*>{c.get(), b.get(), a.get()}));
    // The view is already a subview here, so the insertion moves it instead of adding it twice:
    // from c, b, a it is taken out and put after b.
    parent->insertSubviewAbove(c, b.get());
    EXPECT_EQ(order(), (std::vector<View*>{b.get(), c.get(), a.get()}));
    parent->insertSubviewBelow(a, b.get());
    EXPECT_EQ(order(), (std::vector<View*>{a.get(), b.get(), c.get()}));
    // Index 0 is the back.
    parent->insertSubview(c, 0);
    EXPECT_EQ(order(), (std::vector<View*>{c.get(), a.get(), b.get()}));
    b->removeFromSuperview();
    EXPECT_EQ(order(), (std::vector<View*>{c.get(), a.get()}));
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_EQ(b->layer().superlayer(), nullptr);
    // A view cannot become its own ancestor.
    a->addSubview(parent);
    EXPECT_EQ(parent->superview(), nullptr);
}

TEST(View, MovingASubviewToAnotherParentNotifiesBoth) {
    struct Recording : View {
        int added = 0, removed = 0;
        void didAddSubview(View&) override { ++added; }
        void willRemoveSubview(View&) override { ++removed; }
    };
    auto first = std::make_shared<Recording>(), second = std::make_shared<Recording>();
    auto child = std::make_shared<View>();
    first->addSubview(child);
    // Adding to a second parent takes the child from the first without an explicit removal, and
    // the first parent is told of it.
    second->addSubview(child);
    EXPECT_EQ(first->added, 1);
    EXPECT_EQ(first->removed, 1);
    EXPECT_EQ(second->added, 1);
    EXPECT_TRUE(first->subviews().empty());
    EXPECT_EQ(child->superview(), second.get());
}

TEST(View, ConvertsPointsThroughTransformsBothWays) {
    auto window = ui::test::makeWindow();
    auto outer = std::make_shared<View>(Rect2D{{50, 50}, {200, 200}});
    auto inner = std::make_shared<View>(Rect2D{{20, 30}, {40, 40}});
    window->addSubview(outer);
    outer->addSubview(inner);
    outer->setTransform(Affine::scale(2, 2));  // about its centre (150, 150)
    outer->setBounds({{10, 0}, {200, 200}});    // scrolled 10 points right
    // inner's origin in outer coordinates is (20 − 10, 30) = (10, 30); from the centre (100, 100):
    // (−90, −70), doubled (−180, −140), in the window (−30, 10).
    expectPointNear(inner->convertPointTo({0, 0}, nullptr), {-30, 10});
    expectPointNear(inner->convertPointFrom({-30, 10}, nullptr), {0, 0});
    // The same conversion asked from either end must agree: window to inner, and inner from
    // window.
    expectPointNear(window->convertPointTo({5, 5}, inner.get()), inner->convertPointFrom({5, 5}, window.get()));
    const Rect2D r = inner->convertRectTo(inner->bounds(), nullptr);
    // The scale of 2 on the outer view doubles the inner view's width of 40.
    EXPECT_NEAR(r.size.width, 80, 1e-9);
}

TEST(View, HitTestFindsTheFrontmostInteractiveViewThroughTransforms) {
    auto window = ui::test::makeWindow();
    auto back = std::make_shared<View>(Rect2D{{0, 0}, {320, 480}});
    auto turned = std::make_shared<View>(Rect2D{{100, 100}, {100, 20}});
    turned->setTransform(Affine::rotation(std::numbers::pi / 2));  // now a vertical bar about (150, 110)
    auto front = std::make_shared<View>(Rect2D{{0, 0}, {50, 50}});
    window->addSubview(back);
    back->addSubview(turned);
    back->addSubview(front);

    struct Case {
        Point2D point;
        View* expected;
    };
    // The turned bar covers x 140 to 160 and y 60 to 160, while its untransformed frame was x 100
    // to 200 and y 100 to 120. The last point is beyond the window's width of 320, so no view
    // answers.
    const Case cases[] = {
        {{150, 150}, turned.get()},  // inside the turned bar, outside its untransformed frame
        {{190, 110}, back.get()},    // inside the untransformed frame only
        {{10, 10}, front.get()},
        {{400, 10}, nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(window->hitTest(c.point, nullptr), c.expected) << c.point.x << "," << c.point.y;

    // Interaction, hiding and transparency are tried one at a time; the earlier one is undone
    // before the next, so that a single cause explains each miss.
    front->setUserInteractionEnabled(false);
    EXPECT_EQ(window->hitTest({10, 10}, nullptr), back.get());
    front->setUserInteractionEnabled(true);
    front->setHidden(true);
    EXPECT_EQ(window->hitTest({10, 10}, nullptr), back.get());
    front->setHidden(false);
    front->setAlpha(0);
    EXPECT_EQ(window->hitTest({10, 10}, nullptr), back.get());
    // A subview standing outside its superview's bounds is not hit there.
    auto outside = std::make_shared<View>(Rect2D{{40, 40}, {30, 30}});
    front->setAlpha(1);
    front->addSubview(outside);
    // The subview covers 40 to 70, but its superview ends at 50, so (60, 60) is inside the subview
    // and still falls through to the view behind.
    EXPECT_EQ(window->hitTest({60, 60}, nullptr), back.get());
    // A view squashed to nothing covers no point.
    front->setTransform(Affine::scale(0, 0));
    // A zero scale cannot be inverted, so a point cannot be brought into the view's coordinates.
    // Even the centre, (25, 25), must miss without dividing by zero.
    EXPECT_EQ(window->hitTest({25, 25}, nullptr), back.get());
}

TEST(View, HitTestsMayAnswerAViewOutsideThemselvesOncePerTouchDown) {
    core::ScopedManualClock clock;
    auto window = ui::test::makeWindow();
    auto elsewhere = std::make_shared<View>(Rect2D{{200, 200}, {50, 50}});
    struct Forwarding : View {
        using View::View;
        View* target = nullptr;
        int asked = 0;
        // Ignores the point and answers a fixed view, which need not be a subview of this one.
        View* hitTest(Point2D, const TouchEvent*) override {
            ++asked;
            return target;
        }
    };
    auto forwarding = std::make_shared<Forwarding>(Rect2D{{0, 0}, {100, 100}});
    forwarding->target = elsewhere.get();
    window->addSubview(elsewhere);
    window->addSubview(forwarding);
    struct Seen : View {
        using View::View;
        int began = 0;
        void touchesBegan(const TouchSet&, const TouchEvent&) override { ++began; }
    };
    // Uses the bounds of the superview as its frame, so it covers the superview completely.
    auto seen = std::make_shared<Seen>(elsewhere->bounds());
    elsewhere->addSubview(seen);
    // Replaces the target set above with the nested view, so that the touch must reach a view deep
    // in another branch.
    forwarding->target = seen.get();
    // This makes one touch-down, five moves and one lift, of which just the first may ask for a
    // hit test.
    ui::test::Finger(*window).drag({10, 10}, {60, 60}, 5);
    EXPECT_EQ(forwarding->asked, 1) << "one hit test per touch-down, none for moves";
    EXPECT_EQ(seen->began, 1);
}

TEST(View, AutoresizingSharesASizeChangeAmongTheFlexibleParts) {
    struct Case {
        const char* name;
        unsigned mask;
        Rect2D after;
    };
    // A 100 × 100 superview holds a 60 × 40 view at (10, 20); it grows to 200 × 150.
    const Case cases[] = {
        {"fixed", autoresizingNone, {{10, 20}, {60, 40}}},
        {"flexible width and height", autoresizingFlexibleWidth | autoresizingFlexibleHeight, {{10, 20}, {160, 90}}},
        {"flexible left margin", autoresizingFlexibleLeftMargin, {{110, 20}, {60, 40}}},
        {"flexible margins", autoresizingFlexibleLeftMargin | autoresizingFlexibleRightMargin |
                                 autoresizingFlexibleTopMargin | autoresizingFlexibleBottomMargin,
         {{10 + 100 * 10.0 / 40, 20 + 50 * 20.0 / 60}, {60, 40}}},
        {"flexible width and right margin", autoresizingFlexibleWidth | autoresizingFlexibleRightMargin,
         {{10, 20}, {60 + 100 * 60.0 / 90, 40}}},
    };
    for (const Case& c : cases) {
        auto parent = std::make_shared<View>(Rect2D{{0, 0}, {100, 100}});
        auto child = std::make_shared<View>(Rect2D{{10, 20}, {60, 40}});
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // The child must already be in the tree with its mask set, because the sharing happens as
        // the superview changes size.
        parent->setFrame({{0, 0}, {200, 150}});
        // Failures are reported from inside the helper, so this trace is what tells the cases
        // apart.
        SCOPED_TRACE(c.name);
        expectPointNear(child->frame().origin, c.after.origin);
        // The size is passed as a point to reuse the tolerant comparison.
        expectPointNear({child->frame().width(), child->frame().height()}, {c.after.width(), c.after.height()});
    }
}

TEST(View, LayoutRunsTopDownForViewsThatNeedIt) {
    struct Counting : View {
        using View::View;
        int passes = 0;
        void layoutSubviews() override { ++passes; }
    };
    auto root = std::make_shared<Counting>(Rect2D{{0, 0}, {100, 100}});
    auto child = std::make_shared<Counting>(Rect2D{{0, 0}, {10, 10}});
    root->addSubview(child);
    // The rule derives the frame from the superview: bounds of 100 × 100 inset by 10 give an
    // origin of (10, 10) and a size of 80 × 80.
    child->setLayoutRule([](const View& superview) { return superview.bounds().insetBy(10, 10); });
    root->layoutIfNeeded();
    EXPECT_EQ(root->passes, 1);
    // The rule changes the child's size during this very pass, yet the child is laid out once, so
    // the rule must have been applied before the child's own layout.
    EXPECT_EQ(child->passes, 1);
    EXPECT_EQ(child->frame(), (Rect2D{{10, 10}, {80, 80}}));
    root->layoutIfNeeded();
    EXPECT_EQ(root->passes, 1) << "nothing changed";
    root->setFrame({{0, 0}, {200, 100}});
    root->layoutIfNeeded();
    EXPECT_EQ(root->passes, 2);
    EXPECT_EQ(child->frame(), (Rect2D{{10, 10}, {180, 80}}));
    EXPECT_EQ(child->passes, 2) << "its size changed";
    // Changes the position but not the size of the root, so neither its own layout nor the child's
    // rule has anything new to work out.
    root->setCenter({5, 5});
    root->layoutIfNeeded();
    EXPECT_EQ(root->passes, 2) << "moving is no reason to lay out";
}

TEST(View, SafeAreaInsetsAreTheWindowsUnsafeEdgesTheViewCovers) {
    auto window = ui::test::makeWindow(390, 844);
    window->setSafeAreaInsets({47, 0, 34, 0});
    auto full = std::make_shared<View>(window->bounds());
    auto middle = std::make_shared<View>(Rect2D{{0, 100}, {390, 600}});
    auto top = std::make_shared<View>(Rect2D{{0, 20}, {390, 100}});
    window->addSubview(full);
    window->addSubview(middle);
    window->addSubview(top);
    // Covers the window exactly and so receives its insets unchanged: 47 at the top and 34 at the
    // bottom.
    EXPECT_EQ(full->safeAreaInsets(), (EdgeInsets{47, 0, 34, 0}));
    // Spans y 100 to 700, clear of the top 47 points and of the bottom strip, which begins at 844
    // − 34 = 810.
    EXPECT_EQ(middle->safeAreaInsets(), EdgeInsets{});
    // Starts 20 points down, so 47 − 20 = 27 points of the top strip still cover it.
    EXPECT_EQ(top->safeAreaInsets(), (EdgeInsets{27, 0, 0, 0}));
    // The height is what both strips leave: 844 − 47 − 34 = 763.
    EXPECT_EQ(full->safeAreaFrame(), (Rect2D{{0, 47}, {390, 763}}));
    auto loose = std::make_shared<View>(window->bounds());
    EXPECT_EQ(loose->safeAreaInsets(), EdgeInsets{}) << "not in a window";
}

TEST(View, ViewWithTagSearchesDepthFirst) {
    auto root = std::make_shared<View>();
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), deep = std::make_shared<View>();
    a->setTag(7);
    deep->setTag(9);
    root->addSubview(a);
    root->addSubview(b);
    b->addSubview(deep);
    EXPECT_EQ(root->viewWithTag(9), deep.get());
    EXPECT_EQ(root->viewWithTag(7), a.get());
    // The search begins with the view itself, and untouched tags are 0, so the root answers before
    // its subviews are looked at.
    EXPECT_EQ(root->viewWithTag(0), root.get());
    EXPECT_EQ(root->viewWithTag(5), nullptr);
}
