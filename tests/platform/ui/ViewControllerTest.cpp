/*
 * Checks which loading and appearance callbacks screens receive, and in what order, as window
 * roots, children, presented sheets, members of a navigation stack and tabs. Screens write into
 * one journal owned by the fixture, and taking its lines empties it, so a comparison covers just
 * what happened since the last take. Transitions run on the fixture's manual clock: an animated
 * one is begun by a call and finished by stepping time. The window has to be made visible before
 * its root appears.
 */
#include <gtest/gtest.h>

#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/TabBarController.hpp"
#include "platform/ui/ViewController.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"

using namespace pellix;
using namespace pellix::ui;

namespace {

// Writes every callback into a shared journal as "<name>.<callback>".
struct Journal {
    std::vector<std::string> lines;
    // Moves the lines out and leaves an empty list in one step, so no entry is reported twice.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

// Holds the journal by reference, so several screens write into the same list and the order
// between them can be checked, not just the order within one.
struct Screen : ViewController {
    Screen(std::string name, Journal& journal) : name(std::move(name)), journal(journal) {}
    void viewDidLoad() override { note("load"); }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }
    void note(const char* what) { journal.lines.push_back(name + "." + what); }
    std::string name;
    Journal& journal;
};

class Controllers : public ::testing::Test {
protected:
    void step(double seconds) { core::RunLoop::runFor(seconds); }
    // Declared first, so the manual clock is in place before the window is made and is taken away
    // after the window is destroyed.
    core::ScopedManualClock clock;
    std::shared_ptr<Window> window = ui::test::makeWindow();
    Journal journal;
};

}  // namespace

TEST_F(Controllers, RootAppearsWhenTheWindowIsShownAndForwardsToChildren) {
    auto root = std::make_shared<Screen>("root", journal);
    auto child = std::make_shared<Screen>("child", journal);
    root->addChild(child);
    // Asking for a view loads it. The parent's view is evaluated before the argument, so the root
    // loads ahead of the child.
    root->view().addSubview(child->viewPtr());
    child->didMoveToParent(root.get());
    window->setRootViewController(root);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"root.load", "child.load"}));
    window->makeKeyAndVisible();
    // The whole tree gets its will-callbacks before the first did-callback, parent before child in
    // both rounds.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"root.willAppear", "child.willAppear", "root.didAppear",
                                                        "child.didAppear"}));
    EXPECT_EQ(root->view().frame(), window->bounds());
    // A child added while the parent shows appears as its view joins the window.
    auto late = std::make_shared<Screen>("late", journal);
    root->addChild(late);
    // The window is already showing, so this one call brings loading, willAppear and didAppear
    // together.
    root->view().addSubview(late->viewPtr());
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"late.load", "late.willAppear", "late.didAppear"}));
    // Taking the view out is enough for the disappearance callbacks; the controller has not been
    // removed from its parent.
    late->view().removeFromSuperview();
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"late.willDisappear", "late.didDisappear"}));
}

TEST_F(Controllers, PresentAndDismissAnimateOnTheClock) {
    auto root = std::make_shared<Screen>("root", journal);
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    journal.take();
    auto sheet = std::make_shared<Screen>("sheet", journal);
    bool presented = false;
    root->present(sheet, true, [&] { presented = true; });
    // The will-callbacks come within the call, the arriving screen first; the did-callbacks wait
    // for the end of the slide.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"sheet.load", "sheet.willAppear", "root.willDisappear"}));
    EXPECT_EQ(root->presentedViewController(), sheet);
    EXPECT_EQ(sheet->presentingViewController(), root.get());
    step(0.15);
    // Position is the layer's centre and y grows downwards, so a greater y than the middle means
    // the sheet is still below its final place.
    EXPECT_GT(sheet->view().layer().presentation().position.y, window->bounds().midY()) << "still rising";
    // Together with the first step this makes 0.35 seconds, enough for the slide to finish.
    step(0.2);
    EXPECT_TRUE(presented);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"sheet.didAppear", "root.didDisappear"}));
    EXPECT_EQ(root->view().window(), nullptr) << "a full-screen presentation hides what is beneath";

    // A second presentation from the same screen is refused.
    auto other = std::make_shared<Screen>("other", journal);
    root->present(other, false);
    EXPECT_EQ(root->presentedViewController(), sheet);

    bool dismissed = false;
    sheet->dismiss(true, [&] { dismissed = true; });
    // On dismissal the leaving screen is told first, the reverse of the order when presenting.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"sheet.willDisappear", "root.willAppear"}));
    step(0.35);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"sheet.didDisappear", "root.didAppear"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(sheet->view().window(), nullptr);
    EXPECT_EQ(root->view().window(), window.get());
}

TEST_F(Controllers, OverFullScreenKeepsThePresenterShowing) {
    auto root = std::make_shared<Screen>("root", journal);
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto overlay = std::make_shared<Screen>("overlay", journal);
    overlay->modalPresentationStyle = ModalPresentationStyle::overFullScreen;
    overlay->modalTransitionStyle = ModalTransitionStyle::crossDissolve;
    // Drops the root's own loading and appearance, so that the next comparison would show any
    // callback the root gets from the presentation.
    journal.take();
    root->present(overlay, false);
    // The root is missing from the list: it stays in the window and so receives no disappearance
    // callbacks.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"overlay.load", "overlay.willAppear", "overlay.didAppear"}));
    EXPECT_EQ(root->view().window(), window.get());
    // Called on the presenter here, while the earlier test calls it on the presented screen; both
    // take the presented screen away.
    root->dismiss(false);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"overlay.willDisappear", "overlay.didDisappear"}));
}

TEST_F(Controllers, NavigationPushesAndPopsWithAppearanceCallbacks) {
    auto home = std::make_shared<Screen>("home", journal);
    auto nav = std::make_shared<NavigationController>(home);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // The navigation controller is not a journalling screen, so just the callbacks it forwards to
    // its root show up.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"home.load", "home.willAppear", "home.didAppear"}));
    auto editor = std::make_shared<Screen>("editor", journal);
    nav->pushViewController(editor, true);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"editor.load", "editor.willAppear", "home.willDisappear"}));
    EXPECT_EQ(editor->navigationController(), nav.get());
    EXPECT_EQ(nav->topViewController(), editor.get());
    step(0.4);
    // After a push the leaving screen finishes first, unlike after presenting a sheet, where the
    // arriving one does.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"home.didDisappear", "editor.didAppear"}));
    // The covered screen stays on the stack, but its view is taken out of the view tree.
    EXPECT_EQ(home->view().superview(), nullptr);
    EXPECT_EQ(editor->view().frame(), nav->view().bounds());

    // The popped screen is returned at once, while its slide has yet to run.
    auto popped = nav->popViewController(true);
    EXPECT_EQ(popped, editor);
    step(0.4);
    // Nothing was taken between the pop and the step, so this list holds the callbacks from both
    // ends of the slide.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"home.willAppear", "editor.willDisappear",
                                                        "editor.didDisappear", "home.didAppear"}));
    EXPECT_EQ(editor->parent(), nullptr);
    EXPECT_EQ(nav->popViewController(true), nullptr) << "the root stays";
}

TEST_F(Controllers, ARootThatPushesAsItsViewLoadsLeavesThePushedScreenShown) {
    struct Launcher : Screen {
        using Screen::Screen;
        void viewDidLoad() override {
            Screen::viewDidLoad();
            // This push arrives while the stack is still putting its root in place, so the stack
            // must cope with being called from within its own work. The launcher must also know
            // its navigation controller before its view loads, or this would go through a null
            // pointer.
            navigationController()->pushViewController(next, false);
        }
        // Must be set before the launcher's view loads, since viewDidLoad pushes it.
        std::shared_ptr<Screen> next;
    };
    auto launcher = std::make_shared<Launcher>("launcher", journal);
    launcher->next = std::make_shared<Screen>("home", journal);
    auto nav = std::make_shared<NavigationController>(launcher);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    step(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    // An assertion that stops the test, because front() on an empty list below would be undefined.
    ASSERT_EQ(nav->view().subviews().size(), 1u) << "only the top screen's view is in the stack's view";
    EXPECT_EQ(nav->view().subviews().front().get(), &launcher->next->view());
    EXPECT_TRUE(launcher->next->isVisible());
    EXPECT_FALSE(launcher->isVisible());
}

TEST_F(Controllers, APushDuringASlideCompletesTheSlideFirst) {
    auto home = std::make_shared<Screen>("home", journal);
    auto nav = std::make_shared<NavigationController>(home);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto first = std::make_shared<Screen>("first", journal), second = std::make_shared<Screen>("second", journal);
    nav->pushViewController(first, true);
    // Short of the slide's end, so the next push meets a transition still under way.
    step(0.1);
    nav->pushViewController(second, true);
    step(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    // Three screens are on the stack, but one view is left: the interrupted slide has cleaned up
    // the home screen's view, and the second one that of the first pushed screen.
    EXPECT_EQ(nav->view().subviews().size(), 1u);
    EXPECT_EQ(nav->view().subviews().front().get(), &second->view());
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(home->isVisible());
    auto popped = nav->popToRootViewController(false);
    // The two screens above the root are handed back. Without animation the root is visible
    // straight away, with no step needed.
    EXPECT_EQ(popped.size(), 2u);
    EXPECT_TRUE(home->isVisible());
}

TEST_F(Controllers, APushsCompletionRunsOnceTheScreenIsInPlace) {
    auto home = std::make_shared<Screen>("home", journal);
    auto nav = std::make_shared<NavigationController>(home);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    journal.take();
    int completions = 0;
    auto sliding = std::make_shared<Screen>("sliding", journal);
    nav->pushViewController(sliding, true, [&] {
        ++completions;
        // Written into the same journal as the callbacks, so that its place after them can be
        // checked.
        journal.lines.push_back("completion");
    });
    step(0.1);
    EXPECT_EQ(completions, 0) << "not while the screen slides in";
    step(0.4);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(journal.take().back(), "completion") << "after the appearance callbacks";

    nav->pushViewController(std::make_shared<Screen>("still", journal), false, [&] { ++completions; });
    EXPECT_EQ(completions, 2) << "without a slide: at once";
    // This screen is already on the stack, so the push is refused: the stack stays at home,
    // sliding and still. The completion runs all the same, so a caller waiting for it is not left
    // hanging.
    nav->pushViewController(sliding, true, [&] { ++completions; });
    EXPECT_EQ(completions, 3) << "a refused push still completes";
    EXPECT_EQ(nav->viewControllers().size(), 3u);
}

TEST_F(Controllers, ShowPushesOnTheStackTheScreenIsInAndPresentsElsewhere) {
    auto home = std::make_shared<Screen>("home", journal);
    auto nav = std::make_shared<NavigationController>(home);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto pushed = std::make_shared<Screen>("pushed", journal);
    // Called on a screen inside a stack, this finds the stack and pushes there; called on the
    // stack itself, below, it pushes onto that same stack.
    home->showViewController(pushed, nullptr);
    step(0.5);
    EXPECT_EQ(nav->topViewController(), pushed.get());
    auto pushedByStack = std::make_shared<Screen>("pushedByStack", journal);
    nav->showViewController(pushedByStack, nullptr);
    step(0.5);
    EXPECT_EQ(nav->topViewController(), pushedByStack.get());

    auto lone = std::make_shared<Screen>("lone", journal);
    // The new root is in no navigation stack, so showing a screen from it falls back to
    // presenting.
    window->setRootViewController(lone);
    auto presented = std::make_shared<Screen>("presented", journal);
    lone->showViewController(presented, nullptr);
    step(0.5);
    EXPECT_EQ(lone->presentedViewController(), presented);
}

TEST_F(Controllers, ATabBarShowsTheScreenOfTheTabTappedAndOnlyItAppears) {
    auto tabs = std::make_shared<TabBarController>();
    auto first = std::make_shared<Screen>("first", journal), second = std::make_shared<Screen>("second", journal);
    first->title = "First";
    second->title = "Second";
    tabs->setViewControllers({first, second});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    // The second screen has not even loaded: a tab's view is made when the tab is first selected.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"first.load", "first.willAppear", "first.didAppear"}));
    EXPECT_EQ(tabs->selectedViewController(), first.get());
    EXPECT_EQ(first->view().frame(),
              (core::Rect2D{{0, 0}, {window->bounds().width(), window->bounds().height() - TabBarController::tabBarHeight}}));
    // Stops the test if the button is missing, as the lines below dereference it.
    ASSERT_TRUE(tabs->tabButton(1));
    EXPECT_EQ(tabs->tabButton(1)->currentTitle(), "Second");
    EXPECT_TRUE(tabs->tabButton(0)->isSelected());

    const auto& tab = *tabs->tabButton(1);
    // The finger expects window coordinates, so the button's centre is converted with null
    // standing for the window.
    test::Finger(*window).tap(tab.convertPointTo({tab.bounds().midX(), tab.bounds().midY()}, nullptr));
    window->layoutIfNeeded();
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_EQ(tabs->selectedViewController(), second.get());
    // The old screen has left completely before the new one loads.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"first.willDisappear", "first.didDisappear", "second.load",
                                                        "second.willAppear", "second.didAppear"}));
    EXPECT_EQ(first->view().superview(), nullptr);
    EXPECT_TRUE(tabs->tabButton(1)->isSelected());
    EXPECT_FALSE(tabs->tabButton(0)->isSelected());

    // With two tabs the valid indices are 0 and 1; an index past the end leaves the selection as
    // it was.
    tabs->setSelectedIndex(2);
    EXPECT_EQ(tabs->selectedIndex(), 1u) << "no screen there";
}
