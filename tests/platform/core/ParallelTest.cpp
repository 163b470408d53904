/*
 * Tests how many workers the process may use and how work is split among them. The first half
 * feeds cgroup and mount texts, with a table standing in for the file system, through the quota
 * reader and then the worker count, and pins a real thread to check the affinity. The second half
 * runs parallelFor and records the pieces it hands out: they must cover the range once, respect
 * the grain, and be cut alike for each tested worker count. Callbacks may run on several threads
 * at once, so what they share is atomic, locked or written by one piece only.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/CpuAllowance.hpp"
#include "platform/core/Parallel.hpp"
#include "platform/core/Threads.hpp"
#include "tests/support/Processes.hpp"
#include "tests/support/ScopedWorkerCount.hpp"

using namespace pellix::core;

namespace {

// A system's files as a table: what cgroup limits look like on the machines we run on.
SystemFileReader filesOf(std::map<std::string, std::string> files) {
    // The reader owns its table, so it outlives the argument it was made from. A path that is not
    // listed gives no value, which is how a file that does not exist looks to the quota code.
    return [files = std::move(files)](const std::filesystem::path& p) -> std::optional<std::string> {
        const auto found = files.find(p.string());
        if (found == files.end()) return std::nullopt;
        return found->second;
    };
}

// A desktop with systemd: one cgroup2 hierarchy, the process in a session scope.
constexpr const char* v2Cgroup = "0::/user.slice/user-1000.slice/session-2.scope\n";
// These lines follow the mountinfo format: the fourth field is the root of the mount within its
// file system, the fifth the mount point, and the type comes after the lone dash. Optional fields
// such as shared:4 vary in number, so the type has to be found from the dash and not by counting.
constexpr const char* v2Mounts =
    "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw,errors=remount-ro\n"
    "29 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 rw,nsdelegate\n";
// The mount point followed by the process's path from the cgroup text, as the mount shows its
// hierarchy from the root.
constexpr const char* v2Scope = "/sys/fs/cgroup/user.slice/user-1000.slice/session-2.scope/cpu.max";

// A container on an older host: v1 hierarchies, the cpu controller mounted with cpuacct and
// showing the container's own group at the mount point.
constexpr const char* v1Cgroup = "12:memory:/docker/abc\n4:cpu,cpuacct:/docker/abc\n1:name=systemd:/docker/abc\n";
// The mount root /docker/abc equals the process's cgroup path, so nothing of that path is left to
// append and the limit files lie directly at the mount point.
constexpr const char* v1Mounts =
    "1220 1219 0:100 / / rw,relatime - overlay overlay rw\n"
    "1234 1220 0:30 /docker/abc /sys/fs/cgroup/cpu,cpuacct ro,nosuid,nodev,noexec,relatime master:11 - cgroup cgroup "
    "rw,cpu,cpuacct\n"
    "1235 1220 0:31 /docker/abc /sys/fs/cgroup/memory ro,relatime master:12 - cgroup cgroup rw,memory\n";

}  // namespace

// The worker count is the smaller of the affinity and the quota rounded up, and at least 1. With 8
// CPUs, 150000 of 100000 is 1.5 CPUs and gives 2 workers, 50000 of 100000 is 0.5 and gives 1,
// while 1 CPU with a quota of 2 stays at 1.
TEST(CpuAllowance, WorkersFollowTheAffinityAndTheCgroupQuota) {
    struct Case {
        int affinity;
        const char* cpuMax;
        int workers;
    };
    const Case cases[] = {
        {1, "max 100000\n", 1},    {2, "max 100000\n", 2},    {8, "max 100000\n", 8},
        {1, "200000 100000\n", 1}, {2, "200000 100000\n", 2}, {8, "200000 100000\n", 2},
        {1, "50000 100000\n", 1},  {2, "50000 100000\n", 1},  {8, "50000 100000\n", 1},
        {8, "150000 100000\n", 2},  // a part-CPU counts as one
    };
    for (const auto& c : cases) {
        const auto quota = cgroupCpuQuota(v2Cgroup, v2Mounts, filesOf({{v2Scope, c.cpuMax}}));
        EXPECT_EQ(workerCountFor({c.affinity, quota}, nullptr), c.workers) << c.affinity << " CPUs, " << c.cpuMax;
    }
}

TEST(CpuAllowance, ThreadsSettingOverridesWhenItIsAPositiveNumber) {
    // Without a setting this allowance gives 2 workers, the quota being below the 8 CPUs. A
    // setting of 12 exceeds both and still holds, while 0, -4 and words fall back to 2.
    const CpuAllowance twoOfEight{8, 2.0};
    const std::pair<const char*, int> cases[] = {{"3", 3}, {"12", 12}, {"1", 1}, {"0", 2},
                                                 {"-4", 2}, {"many", 2}, {"", 2}, {"2x", 2}};
    for (const auto& [setting, workers] : cases) EXPECT_EQ(workerCountFor(twoOfEight, setting), workers) << setting;
}

// Each case pairs the process's cgroup text with a mount text and the files that exist, and
// expects the quota in CPUs, quota divided by period, or none.
TEST(CpuAllowance, ReadsTheQuotaWhereverTheSystemKeepsIt) {
    struct Case {
        const char* what;
        const char* cgroup;
        const char* mounts;
        std::map<std::string, std::string> files;
        std::optional<double> quota;
    };
    // In v2 the limits of the group and its parents all apply, so 0.5 on the group wins over 4.0
    // on user.slice, and a parent's 1.5 holds when the group itself says max. In the hybrid case
    // the unified tree has no cpu.max and the v1 files decide: 400000 over 100000 is 4. Mount
    // texts write a space as octal 040, so cg\0402 is the folder "cg 2", with the final 2
    // belonging to the name.
    const Case cases[] = {
        {"v2, on the process's own group", v2Cgroup, v2Mounts, {{v2Scope, "200000 100000"}}, 2.0},
        {"v2, a parent's limit holds below it", v2Cgroup, v2Mounts,
         {{v2Scope, "max 100000"}, {"/sys/fs/cgroup/user.slice/cpu.max", "150000 100000\n"}}, 1.5},
        {"v2, the tightest of the group and its parents", v2Cgroup, v2Mounts,
         {{v2Scope, "50000 100000"}, {"/sys/fs/cgroup/user.slice/cpu.max", "400000 100000"}}, 0.5},
        {"v2, no limit anywhere", v2Cgroup, v2Mounts, {{v2Scope, "max 100000"}}, std::nullopt},
        {"v2, in a cgroup namespace the mount is the group", "0::/\n",
         "40 30 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n", {{"/sys/fs/cgroup/cpu.max", "300000 100000"}}, 3.0},
        {"v2, a mount made from another namespace shows a root outside ours", "0::/\n",
         "40 30 0:26 /.. /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n", {{"/sys/fs/cgroup/cpu.max", "200000 100000"}}, 2.0},
        {"v1, the container's group at the mount point", v1Cgroup, v1Mounts,
         {{"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "200000\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"}}, 2.0},
        {"v1, -1 is no limit", v1Cgroup, v1Mounts,
         {{"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"}}, std::nullopt},
        {"v1, the controller mounted alone, group below the root", "3:cpuset:/\n1:cpu:/batch/job7\n",
         "33 32 0:30 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n",
         {{"/sys/fs/cgroup/cpu/batch/job7/cpu.cfs_quota_us", "50000"},
          {"/sys/fs/cgroup/cpu/batch/job7/cpu.cfs_period_us", "100000"}}, 0.5},
        {"hybrid: the cpu controller on v1, nothing in the unified tree", "1:cpu:/\n0::/\n",
         "33 32 0:30 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"
         "42 32 0:39 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n",
         {{"/sys/fs/cgroup/cpu/cpu.cfs_quota_us", "400000"}, {"/sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000"}}, 4.0},
        {"a mount point with a space in it", "0::/\n", "40 30 0:26 / /mnt/cg\\0402 rw - cgroup2 cgroup2 rw\n",
         {{"/mnt/cg 2/cpu.max", "100000 100000"}}, 1.0},
        {"files that hold no limit", v2Cgroup, v2Mounts, {{v2Scope, "lots 100000"}}, std::nullopt},
        {"a zero quota is no limit we can honour", v2Cgroup, v2Mounts, {{v2Scope, "0 100000"}}, std::nullopt},
        {"no cgroup mounted", v2Cgroup, "22 1 259:2 / / rw - ext4 /dev/sda1 rw\n", {}, std::nullopt},
        {"unreadable texts", "garbage", "more garbage\n - \n", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto quota = cgroupCpuQuota(c.cgroup, c.mounts, filesOf(c.files));
        // Stops the test on a mismatch, since the comparison below dereferences both optionals.
        ASSERT_EQ(quota.has_value(), c.quota.has_value()) << c.what;
        if (quota) {
            EXPECT_DOUBLE_EQ(*quota, *c.quota) << c.what;
        }
    }
}

TEST(CpuAllowance, CountsTheCpusOfTheAffinityMask) {
    // On a thread of its own, so the test's thread keeps its CPUs.
    int pinned = 0, all = 0, before = 0;
    // Linux keeps the affinity per thread, and a pid of 0 means the calling one, so the narrowed
    // mask ends with this thread. The join makes its results visible to the checks that follow.
    std::thread([&] {
        cpu_set_t mask;
        ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
        before = CPU_COUNT(&mask);
        all = currentCpuAllowance().affinityCpus;
        // The first CPU this thread may use, which need not be CPU 0 when the process is confined
        // to others. Asking for a CPU outside the permitted set could fail.
        int first = 0;
        while (!CPU_ISSET(first, &mask)) ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        pinned = currentCpuAllowance().affinityCpus;
    }).join();
    EXPECT_EQ(all, before);
    EXPECT_EQ(pinned, 1);
}

TEST(ParallelFor, CoversEveryIndexOnceInPiecesOfAtLeastTheGrain) {
    struct Case {
        int begin, end, grain;
    };
    // Includes an empty range, one whose end lies before its begin, a negative begin, a grain
    // larger than the range, and a grain of 0.
    const Case cases[] = {{0, 0, 1},   {3, 1, 1},     {0, 1, 1},    {0, 1000, 1},  {5, 1003, 7},
                          {-50, 50, 3}, {0, 100, 1000}, {0, 15, 8}, {0, 16, 8},    {0, 100000, 0}};
    for (const auto& c : cases) {
        // Clamped because 3..1 would otherwise give -2, which turns into a huge size for the
        // vector.
        const int size = std::max(0, c.end - c.begin);
        std::vector<std::atomic<int>> visits(size);
        std::mutex mutex;
        std::vector<std::pair<int, int>> pieces;
        parallelFor(c.begin, c.end, c.grain, [&](int b, int e) {
            // Counted from the begin of the range, so that index -50 lands in slot 0. The counters
            // are atomic so that an index wrongly given to two pieces is counted twice and not
            // lost in a race.
            for (int i = b; i < e; ++i) visits[i - c.begin].fetch_add(1);
            std::lock_guard lock(mutex);
            pieces.emplace_back(b, e);
        });
        for (int i = 0; i < size; ++i) ASSERT_EQ(visits[i].load(), 1) << "index " << c.begin + i;
        // A grain below 1 counts as 1, and a range shorter than the grain is one whole piece. With
        // grain 8, 0..15 cannot be cut, as two pieces would need 16, whereas 0..16 may become two
        // of 8.
        for (const auto& [b, e] : pieces)
            EXPECT_GE(e - b, std::min(size, std::max(1, c.grain))) << c.begin << ".." << c.end << " grain " << c.grain;
    }
}

TEST(ParallelFor, ARangeShorterThanTwoGrainsRunsWholeOnTheCaller) {
    const auto caller = std::this_thread::get_id();
    int calls = 0;
    bool onCaller = true;
    // Two pieces of at least 30 need 60 indices and there are 59, so the range stays whole. That
    // is also why the callback can change plain variables without a lock.
    parallelFor(0, 59, 30, [&](int b, int e) {
        ++calls;
        onCaller = onCaller && std::this_thread::get_id() == caller;
        EXPECT_EQ(b, 0);
        EXPECT_EQ(e, 59);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onCaller);
}

// Where a range is cut depends on the range and the grain alone: one worker runs the same pieces
// in turn that several share, so a kernel whose pixels depend on its pieces gives the same bytes.
TEST(ParallelFor, CutsARangeTheSameWayWhateverTheNumberOfWorkers) {
    struct Case {
        int begin, end, grain;
    };
    const Case cases[] = {{0, 1000, 1}, {5, 1003, 7}, {0, 2048, 128}, {0, 100, 40}, {-50, 50, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.begin << ".." << c.end << " grain " << c.grain);
        const int workerCounts[] = {1, 2, 3, 8};
        std::vector<std::vector<std::pair<int, int>>> cuts;
        for (const int workers : workerCounts) {
            // Sets the worker count for this pass of the loop only.
            pellix::test::ScopedWorkerCount scoped(workers);
            std::mutex mutex;
            std::vector<std::pair<int, int>> pieces;
            parallelFor(c.begin, c.end, c.grain, [&](int b, int e) {
                std::lock_guard lock(mutex);
                pieces.emplace_back(b, e);
            });
            // Several workers record their pieces in whatever order they get to them; sorting
            // leaves only the cuts to compare.
            std::sort(pieces.begin(), pieces.end());
            cuts.push_back(pieces);
        }
        for (std::size_t i = 1; i < cuts.size(); ++i)
            EXPECT_EQ(cuts[i], cuts.front()) << workerCounts[i] << " workers against one";
    }
}

// Four threads call at once and each row starts a loop of its own inside a running piece. If
// waiting callers held up the workers that their inner loops need, this test would hang instead of
// failing.
TEST(ParallelFor, NestedAndConcurrentCallsAllFinish) {
    constexpr int callers = 4, rows = 64, columns = 512;
    std::vector<std::vector<int>> sums(callers, std::vector<int>(rows));
    std::vector<std::thread> threads;
    for (int t = 0; t < callers; ++t)
        threads.emplace_back([&, t] {
            parallelFor(0, rows, 1, [&](int r0, int r1) {
                for (int r = r0; r < r1; ++r) {
                    // Atomic because the pieces of the inner loop may run on different threads.
                    // The inner call returns after its last piece, so the load below sees all 512
                    // columns.
                    std::atomic<int> sum{0};
                    parallelFor(0, columns, 16, [&](int c0, int c1) { sum.fetch_add(c1 - c0); });
                    // Needs no lock: each row belongs to one outer piece and each caller has its
                    // own vector.
                    sums[t][r] = sum.load();
                }
            });
        });
    for (auto& thread : threads) thread.join();
    for (const auto& perCaller : sums)
        for (int sum : perCaller) EXPECT_EQ(sum, columns);
}

namespace {

// A range's pieces, sorted, with whether the calling thread ran them all.
std::pair<std::vector<std::pair<int, int>>, bool> piecesWith(int workers) {
    pellix::test::ScopedWorkerCount scoped(workers);
    std::mutex mutex;
    std::vector<std::pair<int, int>> pieces;
    bool onCaller = true;
    const auto caller = std::this_thread::get_id();
    parallelFor(5, 1003, 7, [&](int b, int e) {
        std::lock_guard lock(mutex);
        pieces.emplace_back(b, e);
        // Stays true only if each piece ran on the calling thread; the lock above guards it along
        // with the list.
        onCaller = onCaller && std::this_thread::get_id() == caller;
    });
    std::sort(pieces.begin(), pieces.end());
    return {pieces, onCaller};
}

// 0 when eight workers that cannot start a thread run the pieces one worker runs, all on the
// caller, and no thread was started.
int piecesWhenNoThreadStarts() {
    // The run with one worker is the reference and comes before the thread count is taken, so a
    // thread it might start is not blamed on the refused run.
    const auto alone = piecesWith(1);
    const int threads = pellix::test::threadsRunning();
    refuseThreadStarts(true);
    const auto refused = piecesWith(8);
    // Lifted before the results are looked at, so only the run with eight workers is refused its
    // threads.
    refuseThreadStarts(false);
    // The exit codes differ, so a failed test shows which of the two promises was broken.
    if (refused.first != alone.first) return std::fprintf(stderr, "cut differently\n"), 2;
    if (!refused.second || pellix::test::threadsRunning() != threads) return std::fprintf(stderr, "a thread was started\n"), 3;
    return 0;
}

}  // namespace

// When the system lets no thread start, the calling thread alone runs every piece, cut as several
// workers would share them. In a process of its own, so that no worker was started before.
TEST(ParallelFor, WhenNoThreadCanStartTheCallerRunsTheSamePiecesAlone) {
    // This style runs the test program afresh for the child instead of continuing from a fork, so
    // the child does not inherit a pool that earlier tests have used.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The result becomes the child's exit code, and only 0 passes.
    EXPECT_EXIT(std::exit(piecesWhenNoThreadStarts()), ::testing::ExitedWithCode(0), "");
}
