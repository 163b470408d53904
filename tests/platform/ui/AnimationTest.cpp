/*
 * Checks animation by comparing two states of a layer: the model, which takes the end value at
 * once, and the presentation, which shows the value at a given moment. Tests start an animation
 * through the view's block calls or by adding animation objects to a layer, move a manual clock
 * forward by running the loop, and read the presentation and the completion calls. Since the clock
 * is manual, values in mid-flight can be worked out exactly.
 */
#include <gtest/gtest.h>

#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/View.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"

using namespace pellix;
using namespace pellix::ui;
using core::Point2D;
using core::Rect2D;

namespace {

class Animations : public ::testing::Test {
protected:
    // Reads the presentation, since the model already holds the end value while an animation runs.
    double shownAlpha(const View& v) { return v.layer().presentation().opacity; }
    Point2D shownCentre(const View& v) { return v.layer().presentation().position; }
    // Runs the loop as well as moving time, so ended animations are removed and their completions
    // called.
    void step(double seconds) { core::RunLoop::runFor(seconds); }
    core::ScopedManualClock clock;
};

}  // namespace

TEST_F(Animations, ViewAnimationReachesItsEndAndCompletesOnce) {
    View v({{0, 0}, {100, 100}});
    int completions = 0;
    bool finishedFlag = false;
    View::animate(
        1.0, 0, animationCurveLinear, [&] {
            v.setAlpha(0);
            v.setCenter({150, 50});
        },
        [&](bool finished) {
            ++completions;
            finishedFlag = finished;
        });
    EXPECT_EQ(v.alpha(), 0) << "the model holds the end value at once";
    EXPECT_DOUBLE_EQ(shownAlpha(v), 1);
    // A quarter of the way: alpha is 1 - 0.25 = 0.75, and the centre has gone from x 50 towards
    // 150, so 50 + 0.25 * 100 = 75.
    step(0.25);
    EXPECT_NEAR(shownAlpha(v), 0.75, 1e-9);
    EXPECT_NEAR(shownCentre(v).x, 75, 1e-9);
    EXPECT_EQ(completions, 0);
    step(0.75);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(finishedFlag);
    EXPECT_DOUBLE_EQ(shownAlpha(v), 0);
    EXPECT_EQ(shownCentre(v), (Point2D{150, 50}));
    EXPECT_FALSE(v.layer().hasAnimations());
    // Runs well past the end to show that the completion is not called a second time.
    step(5);
    EXPECT_EQ(completions, 1);
}

TEST_F(Animations, DelayShowsTheStartValueUntilTheAnimationBegins) {
    View v;
    View::animate(0.5, 1.0, animationCurveLinear, [&] { v.setAlpha(0.2); });
    step(0.5);
    EXPECT_DOUBLE_EQ(shownAlpha(v), 1);
    // Now at 1.25 s, which is 0.25 s into the 0.5 s that follow the 1 s delay: 1 - 0.5 * 0.8 =
    // 0.6.
    step(0.75);
    EXPECT_NEAR(shownAlpha(v), 0.6, 1e-9);
}

TEST_F(Animations, RemovingAnimationsCompletesWithFinishedFalse) {
    View v;
    std::vector<bool> results;
    View::animate(1.0, [&] { v.setTransform(core::Affine::scale(0.5, 0.5)); }, [&](bool f) { results.push_back(f); });
    step(0.3);
    // The completion runs inside this call, and the presentation falls back to the model, which
    // already holds the end transform.
    v.layer().removeAllAnimations();
    EXPECT_EQ(results, (std::vector<bool>{false})) << "at once, when removed";
    EXPECT_EQ(v.layer().presentation().transform, core::Affine::scale(0.5, 0.5));
    step(2);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(Animations, ABlockThatChangesNothingCompletesOnTheNextTurn) {
    bool done = false;
    View::animate(1.0, [] {}, [&](bool f) { done = f; });
    // With nothing to animate the 1 s is not waited for, but the completion still comes from the
    // run loop and not from within the call.
    EXPECT_FALSE(done);
    core::RunLoop::runUntilIdle();
    EXPECT_TRUE(done);
}

TEST_F(Animations, AnimationStartsFromWhatIsShownWhenInterrupted) {
    View v;
    View::animate(1.0, 0, animationCurveLinear, [&] { v.setAlpha(0); });
    step(0.5);
    // The model is at 0 by now, yet the new animation must start from the shown 0.5. It then takes
    // a full second to reach 1, so it shows 0.75 halfway.
    View::animate(1.0, 0, animationCurveLinear, [&] { v.setAlpha(1); });
    EXPECT_NEAR(shownAlpha(v), 0.5, 1e-9) << "no jump";
    step(0.5);
    EXPECT_NEAR(shownAlpha(v), 0.75, 1e-9);
    step(0.5);
    EXPECT_DOUBLE_EQ(shownAlpha(v), 1);
}

TEST_F(Animations, SpringOvershootsAndSettlesOnTheEndValue) {
    View v({{0, 0}, {10, 10}});
    bool done = false;
    View::animateWithSpring(0.5, 0, 0.3, 0, 0, [&] { v.setCenter({105, 5}); }, [&](bool) { done = true; });
    double furthest = 0;
    // Samples every 0.01 s to catch the peak. The 55 steps make 0.55 s, just past the 0.5 s
    // duration, so the completion has run as well.
    for (int i = 0; i < 55; ++i) {
        step(0.01);
        furthest = std::max(furthest, shownCentre(v).x);
    }
    // The way is 100 points, from 5 to 105, so 106 asks for an overshoot of more than one percent.
    EXPECT_GT(furthest, 106) << "a lightly damped spring overshoots";
    EXPECT_TRUE(done);
    EXPECT_EQ(shownCentre(v).x, 105);
}

TEST_F(Animations, TimingCurvesKeepTheirEndsAndShape) {
    struct Case {
        TimingFunction f;
        double atQuarter;
    };
    // Progress after a quarter of the time: easing in lags behind the linear 0.25, easing out runs
    // ahead of it.
    const Case cases[] = {{TimingFunction::linear(), 0.25},
                          {TimingFunction::easeIn(), 0.0935},
                          {TimingFunction::easeOut(), 0.3781},
                          {TimingFunction::easeInEaseOut(), 0.1291}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.f.evaluate(0), 0);
        EXPECT_EQ(c.f.evaluate(1), 1);
        EXPECT_NEAR(c.f.evaluate(0.25), c.atQuarter, 2e-3);
    }
    EXPECT_NEAR(TimingFunction::easeInEaseOut().evaluate(0.5), 0.5, 1e-6);
}

TEST_F(Animations, LayerAnimationRepeatsReversesAndLeavesTheModelAlone) {
    auto shake = std::make_shared<BasicAnimation>("position");
    shake->fromValue = Point2D{85, 50};
    shake->toValue = Point2D{115, 50};
    shake->duration = 0.07;
    shake->repeatCount = 2;
    shake->autoreverses = true;
    // Shared with the callback, which the animation may keep for longer than this scope.
    auto stops = std::make_shared<int>(0);
    auto keep = std::make_shared<Layer>();
    keep->setPosition({100, 50});
    shake->didStop = [stops](bool) { ++*stops; };
    keep->addAnimation(shake, "position");
    EXPECT_EQ(keep->animationKeys(), (std::vector<std::string>{"position"}));
    const double start = core::Clock::current().now();
    // Asks for the presentation at a chosen time without moving the clock, so the animation stays
    // on the layer while it is sampled.
    auto xAt = [&](double t) { return keep->presentation(start + t).position.x; };
    EXPECT_NEAR(xAt(0), 85, 1e-9);
    EXPECT_NEAR(xAt(0.07), 115, 1e-9);
    // The layer moves 30 points in 0.07 s, so 1e-9 s before the turn it is about 4e-7 points from
    // 85; hence the wider tolerance.
    EXPECT_NEAR(xAt(0.14 - 1e-9), 85, 1e-6);
    // Out and back takes 0.14 s and runs twice, 0.28 s in all. At 0.21 s the second way out has
    // just ended.
    EXPECT_NEAR(xAt(0.21), 115, 1e-9);
    EXPECT_NEAR(xAt(0.3), 100, 1e-9) << "removed after 0.28 s: the model shows again";
    step(0.3);
    EXPECT_EQ(*stops, 1);
    EXPECT_TRUE(keep->animationKeys().empty());
    EXPECT_EQ(keep->position(), (Point2D{100, 50}));
}

TEST_F(Animations, GroupBeginsLaterAndAnimatesCustomProperties) {
    auto layer = std::make_shared<Layer>();
    layer->setValue("progress", 1);
    auto progress = std::make_shared<BasicAnimation>("progress");
    progress->fromValue = 0.0;
    progress->toValue = 1.0;
    progress->duration = 0.5;
    auto fade = std::make_shared<BasicAnimation>("opacity");
    fade->fromValue = 1.0;
    fade->toValue = 0.0;
    fade->duration = 0.5;
    auto group = std::make_shared<AnimationGroup>();
    group->animations = {progress, fade};
    group->duration = 0.5;
    // The begin time is a moment on the clock, not a delay, so the current time has to be added.
    group->beginTime = core::Clock::current().now() + 0.5;
    layer->addAnimation(group, "group");
    step(0.25);
    EXPECT_EQ(*layer->presentation().value("progress"), AnimatedValue(1.0)) << "not begun: the model shows";
    // Now at 0.75 s, 0.25 s into the group's 0.5 s. Both children are halfway, one rising from 0
    // and one falling from 1, so both show 0.5.
    step(0.5);
    EXPECT_NEAR(std::get<double>(*layer->presentation().value("progress")), 0.5, 1e-9);
    EXPECT_NEAR(layer->presentation().opacity, 0.5, 1e-9);
    step(0.5);
    EXPECT_FALSE(layer->hasAnimations());
}

TEST_F(Animations, TransformsInterpolateThroughTheirParts) {
    const core::Affine from = core::Affine::identity();
    const core::Affine to = core::Affine::rotation(3.0).concat(core::Affine::scale(2, 2));
    // Halfway, the angle is 3 / 2 = 1.5 and the scale (1 + 2) / 2 = 1.5. Blending the matrix
    // entries one by one would give neither, as a turn of nearly half a circle would almost cancel
    // out.
    const core::Affine half = std::get<core::Affine>(interpolate(from, to, 0.5));
    EXPECT_NEAR(half.angle(), 1.5, 1e-9);
    EXPECT_NEAR(AffineParts::decompose(half).scaleX, 1.5, 1e-9);
    const core::Affine back = AffineParts::decompose(to).compose();
    EXPECT_NEAR(back.a, to.a, 1e-12);
    EXPECT_NEAR(back.c, to.c, 1e-12);
}

TEST_F(Animations, CrossDissolveFadesTheOldLookOutAboveTheView) {
    auto parent = std::make_shared<View>(Rect2D{{0, 0}, {50, 50}});
    auto child = std::make_shared<View>(Rect2D{{0, 0}, {50, 50}});
    child->setBackgroundColor(Color::white());
    parent->addSubview(child);
    bool done = false;
    View::transition(*child, 0.2, animationTransitionCrossDissolve | animationCurveLinear,
                     [&] { child->setBackgroundColor(Color::black()); }, [&](bool) { done = true; });
    // The picture is added to the parent's layer, so the child must have a superview before the
    // transition starts.
    ASSERT_EQ(parent->layer().sublayers().size(), 2u) << "the picture of the old look";
    step(0.1);
    // Index 1 lies above the child at index 0. The fade is linear, so halfway through the 0.2 s it
    // shows 0.5.
    EXPECT_NEAR(parent->layer().sublayers()[1]->presentation().opacity, 0.5, 1e-9);
    step(0.1);
    EXPECT_TRUE(done);
    EXPECT_EQ(parent->layer().sublayers().size(), 1u);
}
