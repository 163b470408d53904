/*
 * Tests the serial queues, the main queue and parallelFor. Named queues run their tasks away from
 * the main thread, while main-queue tasks wait until the test's own thread pumps the RunLoop.
 * Several tests therefore pump before they join or check anything.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Parallel.hpp"
#include "tests/support/HeldQueue.hpp"

using namespace pellix::core;

TEST(DispatchQueue, SerialQueueRunsTasksInOrderOffTheMainThread) {
    auto& queue = DispatchQueue::named("test.serial");
    std::vector<int> order;
    std::atomic<bool> onMain{false};
    for (int i = 0; i < 100; ++i)
        queue.async([&, i] {
            order.push_back(i);
            if (isMainThread()) onMain = true;
        });
    // Returns only after the 100 tasks queued before it, so `order` can be read here without a
    // lock.
    queue.sync([] {});
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_FALSE(onMain);
    EXPECT_EQ(&queue, &DispatchQueue::named("test.serial"));
}

TEST(DispatchQueue, MainQueueRunsOnlyWhenPumpedAndKeepsOrder) {
    std::vector<int> order;
    DispatchQueue::main().async([&] {
        order.push_back(1);
        // Queued while the first task runs, so it lands behind the 2 that is already waiting.
        DispatchQueue::main().async([&] { order.push_back(3); });
    });
    DispatchQueue::main().async([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    RunLoop::runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(DispatchQueue, BackgroundWorkCompletesOnMainQueue) {
    bool done = false;
    DispatchQueue::named("test.background").async([&] {
        DispatchQueue::main().async([&] {
            EXPECT_TRUE(isMainThread());
            done = true;
        });
    });
    EXPECT_TRUE(RunLoop::runUntil([&] { return done; }, 5));
}

TEST(DispatchQueue, DelayedMainTasksFollowTheManualClock) {
    ScopedManualClock clock;
    std::vector<int> fired;
    DispatchQueue::main().asyncAfter(2.0, [&] { fired.push_back(2); });
    DispatchQueue::main().asyncAfter(0.5, [&] { fired.push_back(1); });
    RunLoop::runUntilIdle();
    EXPECT_TRUE(fired.empty());
    // Moves the manual clock to 1.0, past 0.5 but short of 2.0; the next call reaches 2.0 exactly,
    // which is enough to fire the second task.
    RunLoop::runFor(1.0);
    EXPECT_EQ(fired, (std::vector<int>{1}));
    RunLoop::runFor(1.0);
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
}

TEST(DispatchQueue, SyncOntoMainFromAnotherThreadWaitsForThePump) {
    int ran = 0;
    std::thread worker([&] { DispatchQueue::main().sync([&] { ++ran; }); });
    // Pumping has to come before join(): the worker is blocked until this thread runs its task.
    EXPECT_TRUE(RunLoop::runUntil([&] { return ran == 1; }, 5));
    worker.join();
    EXPECT_EQ(ran, 1);
}

// An ended queue drops at once the tasks it had not started, waits for the one in hand, and still
// runs in turn the task a caller waits for; from then on a task is dropped, and a synchronous one
// runs on the caller.
TEST(DispatchQueue, AnEndedQueueDropsWhatItHadNotStartedAndFinishesWhatItHadInHand) {
    DispatchQueue queue("test.ending");
    pellix::test::Gate holding;
    std::promise<void> inHand;
    std::atomic<bool> inHandDone{false};
    queue.async([opening = holding.opening(), &inHand, &inHandDone] {
        inHand.set_value();
        opening.wait();
        inHandDone = true;
    });
    // Makes sure the first task has started; otherwise end() could drop it as well.
    inHand.get_future().wait();
    std::atomic<int> ran{0};
    // The future is taken before the pointer moves into the task. From then on only the task keeps
    // the object, so dropping the task lets go of it.
    auto notStarted = std::make_shared<pellix::test::TasksGone>();
    auto dropped = notStarted->gone.get_future();
    queue.async([&ran, notStarted = std::move(notStarted)] { ++ran; });
    queue.asyncAfter(0, [&ran] { ++ran; });

    std::atomic<bool> inHandDoneAsTheEndReturned{false};
    // end() blocks until the task in hand is done, and that task waits for the gate this thread
    // opens, so it needs a thread of its own.
    std::thread ender([&] {
        queue.end();
        inHandDoneAsTheEndReturned = inHandDone.load();
    });
    // The gate is still closed, so this shows the drop does not wait for the task in hand. It also
    // means the sync below reaches a queue that is already ending.
    dropped.wait();
    std::atomic<bool> awaitedRanAfterTheOneInHand{false};
    std::thread caller([&] { queue.sync([&] { awaitedRanAfterTheOneInHand = inHandDone.load(); }); });
    holding.open();
    caller.join();
    ender.join();
    EXPECT_TRUE(inHandDoneAsTheEndReturned);
    EXPECT_TRUE(awaitedRanAfterTheOneInHand);
    EXPECT_EQ(ran, 0);

    queue.async([&ran] { ++ran; });
    queue.asyncAfter(0, [&ran] { ++ran; });
    std::thread::id ranOn;
    queue.sync([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(ran, 0);
}

TEST(Parallel, CoversEveryIndexOnceIncludingNestedAndConcurrentCalls) {
    std::vector<std::atomic<int>> hits(10000);
    auto body = [&](int b, int e) {
        for (int i = b; i < e; ++i) {
            hits[i]++;
            parallelFor(0, 3, 1, [](int, int) {});  // nested: runs inline
        }
    };
    // The two calls take disjoint halves of the 10000 indices, so a count other than 1 means an
    // index was skipped or repeated.
    std::thread other([&] { parallelFor(0, 5000, 7, body); });
    parallelFor(5000, 10000, 7, body);
    other.join();
    for (auto& h : hits) ASSERT_EQ(h.load(), 1);
    // An empty range must not call the body at all.
    parallelFor(5, 5, 1, [](int, int) { FAIL(); });
}
