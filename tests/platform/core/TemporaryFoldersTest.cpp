// The per-process temporary folders ("pellix-<pid>", where mail attachments wait for the mail
// program): gone when the process ends, and those of processes that ended otherwise gone at the
// next start, while nothing else in the temporary folder is touched.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/core/Paths.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::core {
namespace {
namespace fs = std::filesystem;

// The number of a process that has ended.
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(TemporaryFolders, TheProcessFolderGoesWithAllItHolds) {
    test::TempRoot root;
    const fs::path folder = Paths::temporary();
    fs::create_directories(folder / "mail-1");
    std::ofstream(folder / "mail-1" / "spec.jpg") << "picture";
    Paths::removeTemporary();
    EXPECT_FALSE(fs::exists(folder));
    Paths::removeTemporary();  // twice, or never made, is no error
}

TEST(TemporaryFolders, OnlyFoldersOfThisUsersEndedProcessesAreRemoved) {
    test::TempRoot root;
    const fs::path temp = root.path() / "system-temp";
    const fs::path elsewhere = root.path() / "elsewhere";
    fs::create_directories(elsewhere);
    const std::string ended = std::to_string(endedProcess());
    struct Entry {
        std::string name;
        enum Kind { folder, file, link } kind;
        bool removed;
    } entries[] = {
        {"pellix-" + ended, Entry::folder, true},
        {"pellix-" + std::to_string(endedProcess()), Entry::folder, true},
        {"pellix-" + std::to_string(::getpid()), Entry::folder, false},    // this process
        {"pellix-" + std::to_string(::getppid()), Entry::folder, false},   // a process still running
        {"pellix-" + std::to_string(::getuid()), Entry::folder, false},    // the instance socket's folder
        {"pellix-" + ended + "x", Entry::folder, false},
        {"pellix-", Entry::folder, false},
        {"pellix-007a", Entry::folder, false},
        {"other-" + ended, Entry::folder, false},
        {"pellix-" + std::to_string(endedProcess()), Entry::file, false},
        {"pellix-" + std::to_string(endedProcess()), Entry::link, false},  // to a folder elsewhere
    };
    for (const Entry& e : entries) {
        const fs::path path = temp / e.name;
        fs::create_directories(temp);
        if (e.kind == Entry::folder) {
            fs::create_directories(path / "mail-1");
            std::ofstream(path / "mail-1" / "spec.jpg") << "picture";
        } else if (e.kind == Entry::file) {
            std::ofstream(path) << "a file";
        } else {
            fs::create_directory_symlink(elsewhere, path);
        }
    }
    std::ofstream(elsewhere / "kept") << "kept";

    Paths::removeStaleTemporaries(temp);
    for (const Entry& e : entries) EXPECT_EQ(fs::exists(fs::symlink_status(temp / e.name)), !e.removed) << e.name;
    EXPECT_TRUE(fs::exists(elsewhere / "kept")) << "a link is not followed";
}

}  // namespace
}  // namespace pellix::core
