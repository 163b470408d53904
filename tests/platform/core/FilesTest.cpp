#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Files.hpp"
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

}  // namespace pellix::core
