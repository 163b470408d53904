#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Files.hpp"
#include "tests/support/Processes.hpp"
#include "tests/support/FileSizeLimit.hpp"
#include "tests/support/ReadOnlyFolder.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::core {
namespace fs = std::filesystem;

TEST(AtomicWrite, ReplacesTheFileAndLeavesNoTemporaryBehind) {
    test::TempRoot root;
    const fs::path file = root.path() / "sub" / "values.json";
    // A leftover of an earlier run under the old fixed temporary name must not get in the way.
    fs::create_directories(file.string() + ".partial");

    ASSERT_TRUE(writeFileAtomically(file, "first"));
    ASSERT_TRUE(writeFileAtomically(file, "second"));

    EXPECT_EQ(readTextFile(file).value_or(""), "second");
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) entries += entry.path() != file;
    EXPECT_EQ(entries, 1) << "only the old leftover stays beside the file";
}

TEST(AtomicWrite, AFailedWriteSaysWhyAndKeepsTheOldFile) {
    test::TempRoot root;
    const fs::path file = root.path() / "values.json";
    ASSERT_TRUE(writeFileAtomically(file, "kept"));
    // The target is a folder holding a file: the rename cannot replace it.
    const fs::path blocked = root.path() / "blocked";
    fs::create_directories(blocked / "inside");

    const auto result = writeFileAtomically(blocked, "lost");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error().find("blocked"), std::string::npos) << result.error();
    EXPECT_EQ(readTextFile(file).value_or(""), "kept");
    for (const auto& entry : fs::directory_iterator(root.path()))
        EXPECT_FALSE(entry.path().string().ends_with(".partial")) << entry.path();
}

// A link is written through to the file it names, wherever that is and whether or not it exists
// yet; the link itself stays a link.
TEST(AtomicWrite, ASymbolicLinkIsWrittenThrough) {
    test::TempRoot root;
    fs::create_directories(root.path() / "elsewhere");
    const struct {
        const char* name;
        fs::path linkTarget;  // as the link holds it
        fs::path file;        // where the bytes land
        bool exists;
    } cases[] = {
        {"absolute, to a file", root.path() / "elsewhere" / "a.png", root.path() / "elsewhere" / "a.png", true},
        {"relative, to a file", "elsewhere/b.png", root.path() / "elsewhere" / "b.png", true},
        {"to a file yet to be made", "elsewhere/c.png", root.path() / "elsewhere" / "c.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.exists) {
            ASSERT_TRUE(writeFileAtomically(c.file, "old"));
        }
        const fs::path link = root.path() / (std::string("link-") + c.file.filename().string());
        fs::create_symlink(c.linkTarget, link);
        const auto written = writeFileAtomically(link, "new");
        ASSERT_TRUE(written) << written.error();
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(readTextFile(c.file).value_or(""), "new");
        EXPECT_EQ(writeTarget(link).value(), c.file);
    }
}

TEST(AtomicWrite, AnOutputThatIsNotARegularFileIsNeverReplaced) {
    test::TempRoot root;
    const fs::path fifo = root.path() / "fifo", folder = root.path() / "folder", link = root.path() / "link";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(folder);
    fs::create_symlink(fifo, link);
    for (const auto& path : {fifo, folder, link}) {
        SCOPED_TRACE(path.string());
        for (const std::string& error : {writeFileAtomically(path, "bytes").error(), checkWritable(path).error()})
            EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_empty(folder));
}

// A file is read only when it is a regular one and no larger than its reader takes: what would
// hold the reader for ever (a FIFO with no writer, a device without end) is refused before a byte
// is read, and a file that states no size ("/proc") is refused once it passes the cap.
TEST(CappedRead, OnlyARegularFileWithinTheCapIsRead) {
    test::TempRoot root;
    const fs::path fifo = root.path() / "fifo", folder = root.path() / "folder", zeros = root.path() / "zeros",
                   file = root.path() / "ten";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(folder);
    fs::create_symlink("/dev/zero", zeros);
    ASSERT_TRUE(writeFileAtomically(file, "0123456789"));
    const struct {
        fs::path path;
        std::uint64_t cap;
        std::string refusal;  // empty when the whole file is read
    } cases[] = {
        {fifo, 1 << 20, "is not a regular file"},
        {zeros, 1 << 20, "is not a regular file"},
        {folder, 1 << 20, "is not a regular file"},
        {"/proc/self/maps", 16, "is larger than 16 bytes"},
        {file, 9, "is larger than 9 bytes"},
        {file, 10, ""},
        {root.path() / "missing", 10, "No such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string() + " at most " + std::to_string(c.cap));
        const auto read = readRegularFile(c.path, c.cap);
        if (c.refusal.empty()) {
            ASSERT_TRUE(read) << read.error();
            EXPECT_EQ(*read, "0123456789");
        } else {
            ASSERT_FALSE(read);
            EXPECT_NE(read.error().find(c.refusal), std::string::npos) << read.error();
        }
    }
    EXPECT_FALSE(readTextFile(fifo)) << "the whole-file read refuses the same";
    EXPECT_FALSE(readJsonObject(zeros));
    // Only the first bytes of a file, whatever its size; the same refusals.
    EXPECT_EQ(readRegularFileStart(file, 4).value(), "0123");
    EXPECT_EQ(readRegularFileStart(file, 64).value(), "0123456789");
    for (const auto& refused : {fifo, zeros, folder}) EXPECT_FALSE(readRegularFileStart(refused, 4)) << refused;
}

// Files put in place only where none is: a file there, or one another writer puts there
// meanwhile, stays as it is, and what was written for its place goes.
TEST(AtomicWrite, AWriteWhereAbsentNeverReplacesAFile) {
    test::TempRoot root;
    const fs::path taken = root.path() / "taken.png", free = root.path() / "free.png";
    StagedFiles staged;
    ASSERT_TRUE(staged.write(taken, "new"));
    ASSERT_TRUE(staged.write(free, "new"));
    ASSERT_TRUE(writeFileAtomically(taken, "kept"));  // comes meanwhile
    const auto placed = staged.commitWhereAbsent();
    ASSERT_TRUE(placed) << placed.error();
    EXPECT_FALSE(placed.value()) << "not every file took its place";
    EXPECT_EQ(readTextFile(taken).value_or(""), "kept");
    EXPECT_EQ(readTextFile(free).value_or(""), "new");
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(root.path())) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<fs::path>{"free.png", "taken.png"}));
}

// A write that fails says why in the system's own words, and a folder that may not be written is
// found out before anything is written.
TEST(AtomicWrite, AFailureCarriesTheSystemsReason) {
    test::TempRoot root;
    const fs::path file = root.path() / "values.json";
    ASSERT_TRUE(writeFileAtomically(file, "kept"));
    {
        test::ScopedFileSizeLimit full(16);  // no file may grow past 16 bytes, as on a full disk
        const auto result = writeFileAtomically(file, std::string(64, 'x'));
        EXPECT_FALSE(result);
        EXPECT_NE(result.error().find("File too large"), std::string::npos) << result.error();
    }
    EXPECT_EQ(readTextFile(file).value_or(""), "kept");
    {
        test::ScopedReadOnlyFolder readOnly(root.path());
        for (const std::string& error : {checkWritable(file).error(), writeFileAtomically(file, "lost").error()})
            EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    }
    EXPECT_EQ(readTextFile(file).value_or(""), "kept");
    EXPECT_TRUE(checkWritable(file));
    for (const auto& entry : fs::directory_iterator(root.path())) EXPECT_EQ(entry.path(), file);
}

}  // namespace pellix::core

namespace pellix::core {
namespace {
namespace fs = std::filesystem;

// What killed writers left beside their files goes; what a running process writes, files of
// other names and files named otherwise stay. The folder of a file named without one is the
// current folder.
TEST(StalePartials, OnlyThoseOfEndedProcessesForTheAskedFilesGo) {
    test::TempRoot root;
    const fs::path before = fs::current_path();
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "the folder named" : "the current folder");
        const fs::path where = root.path() / (named ? "named" : "current");
        fs::create_directories(where);
        const std::string ended = std::to_string(test::endedProcess());
        const std::string running = std::to_string(::getppid()), self = std::to_string(::getpid());
        const struct {
            std::string name;
            bool removed;
        } cases[] = {
            {"out.png." + ended + "-3.partial", true},
            {"out.png." + ended + "-12.partial", true},
            {"out.png." + running + "-3.partial", false},
            {"out.png." + self + "-1.partial", false},
            {"other.png." + ended + "-3.partial", false},
            {"out.png." + ended + ".partial", false},
            {"out.png.x" + ended + "-3.partial", false},
            {"out.png.0-3.partial", false},
            {"out.png." + ended + "-3.partial.kept", false},
            {"out.png", false},
            // an output whose own name holds dashes
            {"shot-edited.png." + ended + "-2.partial", true},
            {"shot-edited.png." + running + "-2.partial", false},
        };
        for (const auto& c : cases) std::ofstream(where / c.name) << "half a picture";
        const fs::path folder = where / ("out.png." + ended + "-4.partial");
        fs::create_directories(folder);

        fs::current_path(where);
        const auto removed =
            removeStalePartials(named ? where : fs::path("out.png").parent_path(),
                                [](const std::string& name) { return name == "out.png" || name == "shot-edited.png"; });
        fs::current_path(before);

        std::vector<std::string> expected, got;
        for (const auto& c : cases) {
            EXPECT_EQ(fs::exists(where / c.name), !c.removed) << c.name;
            if (c.removed) expected.push_back(c.name);
        }
        EXPECT_TRUE(fs::is_directory(folder));
        for (const auto& file : removed) got.push_back(file.filename().string());
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
    }
}

}  // namespace
}  // namespace pellix::core

namespace pellix::core {
namespace {
namespace fs = std::filesystem;

// A file of the app's own folders is opened as the file at its name: what would hold the open for
// ever (a FIFO with no writer) or carry it elsewhere (a symbolic link, to a file or to a device)
// is refused at once, and so is a file with a second name when it is to be written, which would
// change that other name's file too; a regular file of its own is opened, and O_TRUNC empties
// only such a file.
TEST(OwnFiles, OnlyTheRegularFileAtItsNameIsOpenedAndNeverWaitedOn) {
    test::TempRoot root;
    const fs::path outside = root.path() / "outside.txt", own = root.path() / "own.txt";
    ASSERT_TRUE(writeFileAtomically(outside, "outside"));
    const fs::path fifo = root.path() / "fifo", toFile = root.path() / "to-file", toFifo = root.path() / "to-fifo",
                   toDevice = root.path() / "to-device", folder = root.path() / "folder",
                   secondName = root.path() / "second-name", missing = root.path() / "missing";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(outside, toFile);
    fs::create_symlink(fifo, toFifo);
    fs::create_symlink("/dev/null", toDevice);
    fs::create_directories(folder);
    fs::create_hard_link(outside, secondName);
    const struct {
        fs::path path;
        int flags;
        std::string refusal;  // empty when opened
    } cases[] = {
        {fifo, O_RDONLY, "is not a regular file: it is a FIFO"},
        {fifo, O_WRONLY, "is not a regular file: it is a FIFO"},
        {toFile, O_RDONLY, "is not a regular file: it is a symbolic link"},
        {toFile, O_WRONLY | O_CREAT | O_TRUNC, "is not a regular file: it is a symbolic link"},
        {toFifo, O_RDONLY, "is not a regular file: it is a symbolic link"},
        {toDevice, O_WRONLY | O_APPEND, "is not a regular file: it is a symbolic link"},
        {folder, O_RDONLY, "is not a regular file: it is a folder"},
        {folder, O_WRONLY | O_CREAT, "is not a regular file: it is a folder"},
        {secondName, O_WRONLY | O_TRUNC, "is not a file of its own: it has 2 names"},
        {secondName, O_RDONLY, ""},
        {missing, O_RDONLY, "No such file"},
        {own, O_WRONLY | O_CREAT | O_EXCL, ""},
        {own, O_RDWR | O_TRUNC, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.filename().string() + " opened with flags " + std::to_string(c.flags));
        const auto opened = openOwnFile(c.path, c.flags);
        if (c.refusal.empty()) {
            ASSERT_TRUE(opened) << opened.error();
            ::close(*opened);
        } else {
            ASSERT_FALSE(opened);
            EXPECT_NE(opened.error().find(c.refusal), std::string::npos) << opened.error();
        }
    }
    EXPECT_EQ(readTextFile(outside).value_or(""), "outside") << "no write reached the file the links lead to";
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_EQ(ownFileSize(own), 0u);
    EXPECT_FALSE(ownFileSize(toFile)) << "a link has no size of its own";
    EXPECT_FALSE(ownFileSize(secondName)) << "nor a file with another name";

    // Reads and writes of the app's own files take the same care; a file named by the user or
    // the system is still read through its link.
    EXPECT_EQ(readTextFile(toFile).value_or(""), "outside");
    for (const auto& refused : {toFile, toFifo, fifo}) {
        EXPECT_FALSE(readTextFile(refused, Links::refused)) << refused;
        EXPECT_FALSE(readJsonObject(refused, Links::refused)) << refused;
        EXPECT_FALSE(readRegularFileStart(refused, 4, Links::refused)) << refused;
    }
    const auto written = writeFileAtomically(toFile, "own", Links::refused);
    ASSERT_TRUE(written) << written.error();
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(toFile))) << "the link is replaced by a file of its own";
    EXPECT_EQ(readTextFile(toFile, Links::refused).value_or(""), "own");
    EXPECT_EQ(readTextFile(outside).value_or(""), "outside");
    const auto onFifo = writeFileAtomically(fifo, "bytes", Links::refused);
    ASSERT_FALSE(onFifo);
    EXPECT_NE(onFifo.error().find("is not a regular file"), std::string::npos) << onFifo.error();
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
}

}  // namespace
}  // namespace pellix::core
