/*
 * Drives the undo manager through a small document whose steps register their own opposites. An
 * undo runs the newest step, and what that step registers meanwhile goes to the redo stack; a redo
 * does the reverse. A step registered outside both is a new edit and empties the redo stack. The
 * remaining tests cover the limit on levels, the notifications, and calls that have nothing to act
 * on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/NotificationCenter.hpp"
#include "platform/core/UndoManager.hpp"

using namespace pellix::core;

namespace {

// A value edited through undoable steps, each step registering its own opposite the way the
// application's undo managers do.
struct Document {
    // Holds at most 20 steps, which the test of the levels relies on.
    UndoManager manager{20};
    int value = 0;
    std::vector<std::string> seenNames;  // the action name each running step saw

    void set(int next, const std::string& name) {
        const int previous = value;
        value = next;
        // The step captures this document's address, so a Document must stay where it is while its
        // manager holds steps.
        manager.registerUndo([this, previous, next] { restore(previous, next); });
        // The name goes to the step registered just before, so the order of these two calls
        // matters.
        manager.setActionName(name);
    }
    // Moves the value and registers the way back with the arguments swapped. After a set from 0 to
    // 1, undo runs restore(0, 1), which registers restore(1, 0) for redo.
    void restore(int to, int from) {
        seenNames.push_back(manager.isUndoing() ? manager.undoActionName() : manager.redoActionName());
        const std::string name = seenNames.back();
        value = to;
        manager.registerUndo([this, to, from] { restore(from, to); });
        manager.setActionName(name);
    }
};

}  // namespace

TEST(UndoManager, StepsSeeTheirOwnNameAndRegisterTheirOpposite) {
    Document doc;
    doc.set(1, "one");
    doc.set(2, "two");
    EXPECT_EQ(doc.manager.undoActionName(), "two");
    doc.manager.undo();
    EXPECT_EQ(doc.value, 1);
    EXPECT_EQ(doc.manager.redoActionName(), "two") << "the opposite went to the redo stack";
    doc.manager.undo();
    EXPECT_EQ(doc.value, 0);
    // The next step to redo comes first: "one" was undone last, so it is redone first.
    EXPECT_EQ(doc.manager.redoActionNames(), (std::vector<std::string>{"one", "two"}));
    EXPECT_FALSE(doc.manager.canUndo());
    doc.manager.redo();
    EXPECT_EQ(doc.value, 1);
    EXPECT_TRUE(doc.manager.canRedo()) << "registering while redoing keeps the redo stack";
    doc.manager.redo();
    EXPECT_EQ(doc.value, 2);
    EXPECT_EQ(doc.seenNames, (std::vector<std::string>{"two", "one", "one", "two"}));
    EXPECT_EQ(doc.manager.undoCount(), 2u);
}

TEST(UndoManager, AFreshStepClearsTheRedoStack) {
    Document doc;
    doc.set(1, "one");
    doc.set(2, "two");
    doc.manager.undo();
    // Made at value 1, so undoing it returns to 1 and not to the 2 that was undone before.
    doc.set(5, "five");
    EXPECT_FALSE(doc.manager.canRedo());
    doc.manager.undo();
    EXPECT_EQ(doc.value, 1);
}

TEST(UndoManager, KeepsItsLevelsAndDropsTheOldest) {
    Document doc;
    // The 21st step pushes out the first, from 0 to 1. The oldest one left goes from 1 to 2, so
    // undoing all 20 ends at 1.
    for (int i = 1; i <= 21; ++i) doc.set(i, std::to_string(i));
    EXPECT_EQ(doc.manager.undoCount(), 20u);
    while (doc.manager.canUndo()) doc.manager.undo();
    EXPECT_EQ(doc.value, 1) << "the first step is gone";
    EXPECT_EQ(doc.manager.redoCount(), 20u);

    // A lower limit also trims steps already stored, here on the redo stack.
    doc.manager.setLevelsOfUndo(5);
    EXPECT_EQ(doc.manager.redoCount(), 5u);
}

TEST(UndoManager, NotifiesAfterTheStepWithItselfAsSender) {
    Document doc;
    std::vector<std::string> events;
    auto& center = NotificationCenter::defaultCenter();
    const void* sender = nullptr;
    // The observers read the document's value, which shows that the step has finished by the time
    // they are told: 0 after the undo, 3 after the redo.
    auto undoToken = center.addObserver(undoManagerDidUndoChangeNotification, [&](const Notification& n) {
        sender = n.sender;
        events.push_back("undo changed at " + std::to_string(doc.value));
    });
    auto redoToken = center.addObserver(undoManagerDidRedoChangeNotification, [&](const Notification&) {
        events.push_back("redo changed at " + std::to_string(doc.value));
    });
    doc.set(3, "three");
    doc.manager.undo();
    doc.manager.redo();
    EXPECT_EQ(events, (std::vector<std::string>{"undo changed at 0", "redo changed at 3"}));
    EXPECT_EQ(sender, &doc.manager);
}

TEST(UndoManager, NothingToUndoOrRedoDoesNothing) {
    UndoManager manager(20);
    int notifications = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(undoManagerDidUndoChangeNotification,
                                                                  [&](const Notification&) { ++notifications; });
    manager.undo();
    manager.redo();
    // There is no step to carry the name, so it must not turn up on either stack.
    manager.setActionName("no step");
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(manager.undoActionName(), "");
    EXPECT_EQ(manager.redoActionName(), "");
}

TEST(UndoManager, AnUndoInsideAStepIsIgnoredAndRemoveAllEmptiesBoth) {
    UndoManager manager(20);
    int runs = 0;
    manager.registerUndo([&] { ++runs; });
    // Registered last, so it runs first. Were its inner undo obeyed, the other step would run too
    // and the count would be 2.
    manager.registerUndo([&] {
        ++runs;
        manager.undo();
    });
    manager.undo();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(manager.canUndo());
    // Gives removeAllActions a second step to clear besides the one still waiting.
    manager.registerUndo([] {});
    manager.removeAllActions();
    EXPECT_FALSE(manager.canUndo());
    EXPECT_FALSE(manager.canRedo());
}
