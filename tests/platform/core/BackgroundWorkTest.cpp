#include "platform/core/BackgroundWork.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace pellix::core;

namespace {

// The order the workers of a process of its own end in, as letters; 0 when it is the expected one.
int endingOrder() {
    std::string ended;
    addBackgroundWorker([&] { ended += 'a'; });
    addBackgroundWorker([&] { ended += 'b'; });
    // A forked child ends only its own workers: its parent's threads are not in it.
    if (const pid_t child = ::fork(); child == 0) {
        endBackgroundWork();
        std::_Exit(ended.empty() ? 0 : 1);
    } else {
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 2;
    }
    endBackgroundWork();
    // A worker that starts once the work has ended is ended at once; a second end has none to end.
    addBackgroundWorker([&] { ended += 'c'; });
    endBackgroundWork();
    std::fprintf(stderr, "ended: %s\n", ended.c_str());
    return ended == "bac" ? 0 : 3;
}

}  // namespace

TEST(BackgroundWork, WorkersEndLatestFirstOnceAndOnlyInTheirOwnProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(endingOrder()), ::testing::ExitedWithCode(0), "ended: bac");
}
