// The storyboards of the application, the route record's counter, the storyboard route, and the
// application information they read.
#include <gtest/gtest.h>

#include "foundation/AppInfo.hpp"
#include "foundation/AppStoryboard.hpp"
#include "foundation/Router.hpp"
#include "platform/core/Clock.hpp"
#include "platform/ui/NavigationController.hpp"
#include "tests/foundation/MediaTestSupport.hpp"

namespace pellix {
namespace {

// A screen that says which storyboard identifier made it.
class NamedScreen : public ui::ViewController {
public:
    explicit NamedScreen(std::string name) : name(std::move(name)) {}
    std::string name;
};

class Storyboards : public ::testing::Test {
protected:
    void SetUp() override {
        AppStoryboard::registerStoryboard("Counted", [this] {
            ++loads;
            Storyboard board;
            board.initialIdentifier = "first";
            for (const char* id : {"first", "second"})
                board.screens[id] = [id] { return std::make_shared<NamedScreen>(id); };
            return board;
        });
    }
    static std::string nameOf(const std::shared_ptr<ui::ViewController>& screen) {
        auto* named = dynamic_cast<NamedScreen*>(screen.get());
        return named ? named->name : "?";
    }
    int loads = 0;
    test::TempRoot root;
    core::ScopedManualClock clock;
};

TEST_F(Storyboards, EachCacheLoadsAStoryboardOnceAndMakesANewScreenEachTime) {
    const auto first = AppStoryboard::load("Counted").viewControllerByStoryboardID("second");
    const auto again = AppStoryboard::load("Counted").viewControllerByStoryboardID("second");
    EXPECT_EQ(loads, 1);
    EXPECT_NE(first, again);
    EXPECT_EQ(nameOf(AppStoryboard::load("Counted").initialViewController()), "first");
    // The instances of `create` keep a cache of their own.
    EXPECT_EQ(nameOf(AppStoryboard::create("Counted")->viewControllerByStoryboardID("second")), "second");
    EXPECT_EQ(nameOf(AppStoryboard::create("Counted")->initialViewController()), "first");
    EXPECT_EQ(loads, 2);
}

TEST_F(Storyboards, AnUnknownNameOrIdentifierEndsTheProgram) {
    EXPECT_DEATH(AppStoryboard::load("Nowhere"), "Nowhere");
    EXPECT_DEATH(AppStoryboard::load("Counted").viewControllerByStoryboardID("third"), "third");
}

TEST_F(Storyboards, PushToLastReplacesTheCountOfTopScreensWhenSomeStayBeneath) {
    struct Case {
        long long replacing;
        std::vector<std::string> expected;
    } cases[] = {{0, {"a", "b", "c", "new"}}, {1, {"a", "b", "new"}}, {2, {"a", "new"}},
                 {3, {"a", "b", "c", "new"}}, {-1, {"a", "b", "c", "new"}}};
    for (const auto& c : cases) {
        test::Scene scene;
        std::vector<std::shared_ptr<ui::ViewController>> stack;
        for (const char* name : {"a", "b", "c"}) stack.push_back(std::make_shared<NamedScreen>(name));
        scene.navigation->setViewControllers(stack, false);
        scene.settle();
        AppStoryboard::pushToLast(std::make_shared<NamedScreen>("new"), c.replacing);
        scene.settle();
        std::vector<std::string> names;
        for (const auto& screen : scene.navigation->viewControllers()) names.push_back(nameOf(screen));
        EXPECT_EQ(names, c.expected) << "replacing " << c.replacing;
    }
}

TEST_F(Storyboards, TheStoryboardRouteShowsTheScreenARouterInfoNames) {
    test::Scene scene;
    Router router;
    router.routingViewController(*scene.screen, support::ZVObject::initWithInfo({{"storyboard", std::string("Counted")}}));
    scene.settle();
    EXPECT_EQ(scene.navigation->viewControllers().size(), 1u) << "a plain record routes nowhere";

    auto info = std::make_shared<RouterInfo>();
    info->storyboard = "Counted";
    info->viewControllerID = "second";
    info->viewControllerIPadID = "first";
    router.routingViewController(*scene.screen, info);
    scene.settle();
    ASSERT_EQ(scene.navigation->viewControllers().size(), 2u);
    EXPECT_EQ(nameOf(scene.navigation->viewControllers().back()), "second");
}

TEST(RouteRecord, TheRoutingCountStartsAtZeroAndGrowsByOne) {
    Router router;
    const auto made = router.updateRoutingCount(nullptr);
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->value<long long>(RouteKey::routeCount));
    EXPECT_EQ(*made->value<long long>(RouteKey::routeCount), 0);

    auto record = support::ZVObject::initWithInfo({{RouteKey::type, std::string("EDIT")}});
    EXPECT_EQ(router.updateRoutingCount(record), record);
    EXPECT_EQ(*record->value<long long>(RouteKey::routeCount), 0);
    router.updateRoutingCount(record);
    EXPECT_EQ(*record->value<long long>(RouteKey::routeCount), 1);
    EXPECT_EQ(routeText(record.get(), RouteKey::type), "EDIT");
    EXPECT_EQ(routeText(record.get(), RouteKey::routeCount), std::nullopt) << "a number is not a text";
}

TEST(ApplicationInformation, KeysByIndexAndTheirValues) {
    test::TempRoot root;
    struct Case {
        long long index;
        std::string key, text;
        std::optional<double> number;
    } cases[] = {
        {0, "UIMainStoryboardFile", "Main", std::nullopt},
        {2, "CFBundleDisplayName", "Pellix", std::nullopt},
        {5, "CFBundleVersion", "1", 1.0},
        {6, "", "", std::nullopt},
        {-1, "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppInfo::keyMapper(c.index), c.key) << c.index;
        EXPECT_EQ(AppInfo::stringValueForKey(c.index), c.text) << c.index;
        EXPECT_EQ(AppInfo::numberValueForKey(c.index), c.number) << c.index;
    }
    EXPECT_EQ(AppInfo::defaultStoryboardName(), "Main");
}

}  // namespace
}  // namespace pellix
