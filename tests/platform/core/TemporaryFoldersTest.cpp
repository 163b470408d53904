// The per-process temporary folders ("pellix-<pid>", where mail attachments wait for the mail
// program): gone when the process ends, and those of processes that ended otherwise gone at the
// next start, while nothing else in the temporary folder is touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/core/Files.hpp"
#include "platform/core/Paths.hpp"
#include "tests/support/Processes.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::core {
namespace {
namespace fs = std::filesystem;

using test::endedProcess;

TEST(TemporaryFolders, TheProcessFolderGoesWithAllItHolds) {
    test::TempRoot root;
    const fs::path folder = Paths::temporary().value();
    fs::create_directories(folder / "mail-1");
    std::ofstream(folder / "mail-1" / "spec.jpg") << "picture";
    Paths::removeTemporary();
    EXPECT_FALSE(fs::exists(folder));
    Paths::removeTemporary();  // twice, or never made, is no error
}

// What the mail program is handed waits there: no other user may look in, whatever the umask.
TEST(TemporaryFolders, TheProcessFolderAndThoseMadeInItAreClosedToOtherUsers) {
    test::TempRoot root;
    const auto mode = [](const fs::path& path) {
        struct stat info{};
        return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : ~0u;
    };
    const auto rootMode = mode(root.path());
    std::optional<test::ScopedUmask> openUmask(std::in_place, 0);
    const auto folder = Paths::temporary();
    ASSERT_TRUE(folder.ok()) << folder.error();
    EXPECT_EQ(mode(folder.value()), 0700u);
    const fs::path left = folder.value() / "left-open";
    ::mkdir(left.c_str(), 0755);  // as an earlier run may have left it
    fs::create_directory_symlink(root.path(), folder.value() / "link");
    std::ofstream(folder.value() / "file") << "x";
    openUmask.reset();
    struct Case {
        const char* name;
        bool made;
    } cases[] = {{"mail-1", true}, {"left-open", true}, {"link", false}, {"file", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto made = makePrivateFolder(folder.value() / c.name);
        EXPECT_EQ(made.ok(), c.made);
        if (c.made) {
            EXPECT_EQ(mode(folder.value() / c.name), 0700u);
        }
    }
    EXPECT_EQ(mode(root.path()), rootMode) << "a link's target is left as it is";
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
