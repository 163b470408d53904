// The storyboards of the application, the route record's counter, the storyboard route, and the
// application information they read.
#include <gtest/gtest.h>

#include "foundation/AppInfo.hpp"
#include "foundation/AppStoryboard.hpp"
#include "foundation/Router.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/TabBarController.hpp"
#include "tests/foundation/MediaTestSupport.hpp"

namespace pellix {
namespace {

// A screen that says which storyboard identifier made it.
class NamedScreen : public ui::ViewController {
public:
    // The name is taken by value and moved in, so both literals and strings can be passed.
    explicit NamedScreen(std::string name) : name(std::move(name)) {}
    std::string name;
};

class Storyboards : public ::testing::Test {
protected:
    // Registers the storyboard afresh for each test, because the loader refers to this fixture's
    // own counter. It must therefore run only while that fixture is alive.
    void SetUp() override {
        AppStoryboard::registerStoryboard("Counted", [this] {
            ++loads;
            Storyboard board;
            board.initialIdentifier = "first";
            // `id` points to a string literal, which lasts as long as the program, so the stored
            // maker can keep the pointer after the loop has ended.
            for (const char* id : {"first", "second"})
                board.screens[id] = [id] { return std::make_shared<NamedScreen>(id); };
            return board;
        });
    }
    // A null screen and one of another class both give "?", so a wrong screen shows up as a
    // readable mismatch instead of a crash.
    static std::string nameOf(const std::shared_ptr<ui::ViewController>& screen) {
        auto* named = dynamic_cast<NamedScreen*>(screen.get());
        return named ? named->name : "?";
    }
    // Counts how often the loader really ran, which is how the caching test tells a cached
    // storyboard from a reloaded one.
    int loads = 0;
    test::TempRoot root;
    core::ScopedManualClock clock;
};

TEST_F(Storyboards, EachCacheLoadsAStoryboardOnceAndMakesANewScreenEachTime) {
    const auto first = AppStoryboard::load("Counted").viewControllerByStoryboardID("second");
    const auto again = AppStoryboard::load("Counted").viewControllerByStoryboardID("second");
    EXPECT_EQ(loads, 1);
    // The storyboard is cached but its screens are not: asking twice for the same identifier gives
    // two separate objects.
    EXPECT_NE(first, again);
    EXPECT_EQ(nameOf(AppStoryboard::load("Counted").initialViewController()), "first");
    // The instances of `create` keep a cache of their own.
    EXPECT_EQ(nameOf(AppStoryboard::create("Counted")->viewControllerByStoryboardID("second")), "second");
    EXPECT_EQ(nameOf(AppStoryboard::create("Counted")->initialViewController()), "first");
    // Two calls of `create` add a single load, so its instances share one cache, apart from the
    // one behind `load`.
    EXPECT_EQ(loads, 2);
}

// Each statement runs in a child process, so the tests after it still run. The pattern demands
// that the message name the storyboard or the identifier that could not be found.
TEST_F(Storyboards, AnUnknownNameOrIdentifierEndsTheProgram) {
    EXPECT_DEATH(AppStoryboard::load("Nowhere"), "Nowhere");
    EXPECT_DEATH(AppStoryboard::load("Counted").viewControllerByStoryboardID("third"), "third");
}

// A count is honoured only from 1 up to one less than the height of the stack. With three screens,
// 2 leaves "a" beneath and gives a, new; 3 would leave nothing beneath, so like 0 and -1 it
// replaces none and the new screen is simply pushed.
TEST_F(Storyboards, PushToLastReplacesTheCountOfTopScreensWhenSomeStayBeneath) {
    struct Case {
        long long replacing;
        std::vector<std::string> expected;
    } cases[] = {{0, {"a", "b", "c", "new"}}, {1, {"a", "b", "new"}}, {2, {"a", "new"}},
                 {3, {"a", "b", "c", "new"}}, {-1, {"a", "b", "c", "new"}}};
    for (const auto& c : cases) {
        // A scene of its own for each case, so every count meets the same stack of three.
        // `pushToLast` is given no stack and has to find the one in use.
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

// The identifier is derived from the C++ type with its namespaces removed, so the key in the
// storyboard must equal the bare class name. Renaming a screen class breaks its lookup unless the
// key is changed too.
TEST_F(Storyboards, ByTypeMakesTheScreenWhoseIdentifierIsTheClassName) {
    AppStoryboard::registerStoryboard("Typed", [] {
        Storyboard board;
        board.initialIdentifier = "NamedScreen";
        board.screens["NamedScreen"] = [] { return std::make_shared<NamedScreen>("typed"); };
        return board;
    });
    const auto screen = AppStoryboard::load("Typed").viewControllerByType<NamedScreen>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->name, "typed");
    EXPECT_EQ(AppStoryboard::className(typeid(ui::NavigationController)), "NavigationController");
    // "Counted" holds only "first" and "second", so a lookup by type finds no match and ends the
    // program just as an unknown identifier does.
    EXPECT_DEATH(AppStoryboard::load("Counted").viewControllerByType<NamedScreen>(), "NamedScreen");
}

// Goes through the three kinds of root in turn. The result is a plain pointer, so the test holds
// its screens in shared pointers and compares addresses.
TEST_F(Storyboards, TheVisibleScreenIsTheStacksTopTheSelectedTabOrTheRoot) {
    test::Scene scene;
    auto pushed = std::make_shared<NamedScreen>("pushed");
    scene.navigation->pushViewController(pushed, false);
    EXPECT_EQ(AppStoryboard::visibleViewController(), pushed.get());

    auto tabs = std::make_shared<ui::TabBarController>();
    auto first = std::make_shared<NamedScreen>("first"), second = std::make_shared<NamedScreen>("second");
    tabs->setViewControllers({first, second});
    scene.window->setRootViewController(tabs);
    EXPECT_EQ(AppStoryboard::visibleViewController(), first.get());
    // The answer follows the selection at the time of the call, so nothing has to be told when the
    // tab changes.
    tabs->setSelectedIndex(1);
    EXPECT_EQ(AppStoryboard::visibleViewController(), second.get());

    auto alone = std::make_shared<NamedScreen>("alone");
    scene.window->setRootViewController(alone);
    EXPECT_EQ(AppStoryboard::visibleViewController(), alone.get());
}

TEST_F(Storyboards, ShowPushesFromTheVisibleScreenAndModalPresentsOverItsContext) {
    test::Scene scene;
    // With no sender given, the push starts from the visible screen. The stack then holds two: the
    // scene's own screen and the new one.
    AppStoryboard::showViewController(std::make_shared<NamedScreen>("shown"), nullptr);
    scene.settle();
    ASSERT_EQ(scene.navigation->viewControllers().size(), 2u);
    EXPECT_EQ(nameOf(scene.navigation->viewControllers().back()), "shown");

    auto sheet = std::make_shared<NamedScreen>("sheet");
    bool completed = false;
    AppStoryboard::showModalViewController(sheet, [&] { completed = true; });
    scene.settle();
    EXPECT_TRUE(completed);
    EXPECT_EQ(sheet->modalPresentationStyle, ui::ModalPresentationStyle::overCurrentContext);
    // The navigation controller presents the sheet, not the screen on top of it, so it is also the
    // one asked to dismiss it below.
    EXPECT_EQ(sheet->presentingViewController(), scene.navigation.get());
    EXPECT_TRUE(scene.navigation->view().window()) << "what lies beneath stays in sight";
    scene.navigation->dismiss(false);
}

TEST_F(Storyboards, PushToLastPutsTheScreenInTheTopScreensPlace) {
    // Tried with a single screen too: here even the only one is replaced, so {a} becomes {new},
    // whereas the version taking a count wants at least one screen to stay beneath. {a, b, c}
    // becomes {a, b, new}.
    for (const std::vector<std::string>& before : {std::vector<std::string>{"a"}, std::vector<std::string>{"a", "b", "c"}}) {
        test::Scene scene;
        std::vector<std::shared_ptr<ui::ViewController>> stack;
        for (const auto& name : before) stack.push_back(std::make_shared<NamedScreen>(name));
        scene.navigation->setViewControllers(stack, false);
        scene.settle();
        // The cast picks the version that takes a responder. A null one is allowed, and the stack
        // in use is then found without it.
        AppStoryboard::pushToLast(std::make_shared<NamedScreen>("new"), static_cast<const ui::Responder*>(nullptr));
        scene.settle();
        std::vector<std::string> names;
        for (const auto& screen : scene.navigation->viewControllers()) names.push_back(nameOf(screen));
        auto expected = before;
        expected.back() = "new";
        EXPECT_EQ(names, expected);
    }
}

TEST_F(Storyboards, TheStoryboardRouteShowsTheScreenARouterInfoNames) {
    test::Scene scene;
    Router router;
    // Holds a storyboard name under a key, but is not a `RouterInfo`. The route goes by the type
    // of the record, so nothing is pushed.
    router.routingViewController(*scene.screen, support::ZVObject::initWithInfo({{"storyboard", std::string("Counted")}}));
    scene.settle();
    EXPECT_EQ(scene.navigation->viewControllers().size(), 1u) << "a plain record routes nowhere";

    auto info = std::make_shared<RouterInfo>();
    info->storyboard = "Counted";
    // The two identifiers differ on purpose: ending at "second" shows that the phone's field is
    // read, as the idiom here is not pad.
    info->viewControllerID = "second";
    info->viewControllerIPadID = "first";
    router.routingViewController(*scene.screen, info);
    scene.settle();
    ASSERT_EQ(scene.navigation->viewControllers().size(), 2u);
    EXPECT_EQ(nameOf(scene.navigation->viewControllers().back()), "second");
}

// A route the user takes to a screen the application does not hold is an alert over the screen
// it started from, told first to whoever keeps unsaved work; the program goes on.
TEST_F(Storyboards, TheStoryboardRouteToAMissingScreenAlertsInsteadOfEnding) {
    const struct {
        const char *storyboard, *identifier, *reason;
    } cases[] = {{"Nowhere", "second", "Could not find a storyboard named 'Nowhere'"},
                 {"Counted", "third", "Storyboard doesn't contain a view controller with identifier 'third'"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storyboard);
        // Unlike `load`, which ends the program, this lookup hands back an error whose text says
        // whether the storyboard or the screen in it is missing.
        EXPECT_EQ(AppStoryboard::screen(c.storyboard, c.identifier).error(), c.reason);
        test::Scene scene;
        int told = 0;
        const auto observer = core::NotificationCenter::defaultCenter().addObserver(
            screenMissingNotification, [&](const core::Notification&) {
                // Checked inside the callback, since the order cannot be seen afterwards: once the
                // scene has settled, the alert is up either way.
                EXPECT_FALSE(scene.screen->presentedViewController()) << "told before the alert";
                ++told;
            });
        auto info = std::make_shared<RouterInfo>();
        info->storyboard = c.storyboard;
        // Both identifiers are set to the missing one, so the outcome does not depend on the
        // device idiom.
        info->viewControllerID = info->viewControllerIPadID = c.identifier;
        Router().routingViewController(*scene.screen, info);
        scene.settle();
        EXPECT_EQ(told, 1);
        EXPECT_EQ(scene.navigation->viewControllers().size(), 1u);
        const auto alert = std::dynamic_pointer_cast<ui::AlertController>(scene.screen->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitle(), "Could Not Open");
        scene.screen->dismiss(false);
    }
}

// A null record produces a new one with a count of 0. An existing record is changed in place and
// returned: the first call adds the missing count as 0, the second raises it to 1, and its other
// entries stay.
TEST(RouteRecord, TheRoutingCountStartsAtZeroAndGrowsByOne) {
    Router router;
    const auto made = router.updateRoutingCount(nullptr);
    ASSERT_TRUE(made);
    // `value` returns a pointer that is null when the entry is missing, so it is checked before
    // being read.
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

TEST(RouteRecord, TheHomeScreensRecordKeepsItsSourceAsATypedTextAndTheRestInItsBase) {
    const auto record = support::ZVObject::initWithInfo<AttributeInfo>(
        {{RouteKey::type, std::string("START_NEW_PROJECT")}, {RouteKey::source, std::string("start new project")}});
    EXPECT_EQ(record->source, "start new project");
    // The lookup by type sees only the base's entries, while `routeText` and the serialised form
    // also include the typed field. Code that needs the source must use one of those or the field
    // itself.
    EXPECT_EQ(record->value<std::string>(RouteKey::source), nullptr) << "not an entry of the base";
    EXPECT_EQ(routeText(record.get(), RouteKey::source), "start new project") << "read by key like any other";
    EXPECT_EQ(routeText(record.get(), RouteKey::type), "START_NEW_PROJECT");
    const auto serialised = record->serializeIntoInfo();
    ASSERT_EQ(serialised.count(RouteKey::source), 1u);
    EXPECT_EQ(std::any_cast<std::string>(serialised.at(RouteKey::source)), "start new project");

    const auto edit = support::ZVObject::initWithInfo<AttributeInfo>({{RouteKey::type, std::string("EDIT")}});
    EXPECT_EQ(edit->source, std::nullopt);
    EXPECT_EQ(routeText(edit.get(), RouteKey::source), std::nullopt);
    // A value that is not a text is not kept anywhere as a source: the field is still empty after
    // this call.
    edit->setValue(42LL, RouteKey::source);
    EXPECT_EQ(edit->source, std::nullopt) << "a source is a text or nothing";
    edit->setValue(std::string("create new"), RouteKey::source);
    EXPECT_EQ(routeText(edit.get(), RouteKey::source), "create new");
    edit->setValue(std::any(), RouteKey::source);
    EXPECT_EQ(edit->source, std::nullopt) << "an empty value removes it";
}

// Indexes 6 and -1 have no key and give an empty key, an empty text and no number, without
// failing. A number is given only where the text reads as one: "1" becomes 1.0, while "Main" gives
// none.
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
    // The same text that index 0 gives in the table above.
    EXPECT_EQ(AppInfo::defaultStoryboardName(), "Main");
}

}  // namespace
}  // namespace pellix
