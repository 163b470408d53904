/*
 * Checks the shared registry of object contexts against store files on disk. A test asks the
 * registry for its key's context, inserts and saves rows through it, then closes, copies or moves
 * the store to see what was really written. The registry is one instance for the process, so the
 * fixture registers the model before each test and closes the context after it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/Paths.hpp"
#include "platform/support/ZVCoreObject.hpp"
#include "platform/support/ZVKeyedContext.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::support {
namespace {

constexpr const char* kKey = "KeyedContextTestModels";

class ZVKeyedContextTest : public ::testing::Test {
protected:
    void SetUp() override { registry().registerModel(kKey, itemModel()); }
    static std::shared_ptr<const ObjectModel> itemModel() {
        return std::make_shared<ObjectModel>(
            std::vector<EntityDescription>{{"Item", "", {{"title", AttributeKind::text}}, nullptr}});
    }
    void TearDown() override { registry().closeContextForKey(kKey); }
    static ZVKeyedContext& registry() { return ZVKeyedContext::sharedInstance(); }
    // Asks the registry anew on each call, so a test that closed the key or moved the folders gets
    // the context that is current now, not one it held before.
    static std::shared_ptr<ObjectContext> context() {
        auto c = registry().contextForKey(kKey);
        EXPECT_TRUE(c.ok()) << c.error();
        return c.value();
    }
    // Counts through the live context, so rows inserted but not yet saved are included.
    static std::size_t itemCount() { return context()->execute({"Item", {}, true, std::nullopt}).value().size(); }

    // As a member it exists before SetUp and goes only after TearDown, so the context is closed
    // while its folder root is still in place.
    test::TempRoot root_;
};

TEST_F(ZVKeyedContextTest, AKeyGivesOneContextOverItsFileInDocuments) {
    EXPECT_EQ(context(), context());
    EXPECT_EQ(context()->storeFile(), core::Paths::documents() / "KeyedContextTestModels.sqlite");
    EXPECT_TRUE(std::filesystem::exists(context()->storeFile()));
}

TEST_F(ZVKeyedContextTest, AnUnregisteredKeyIsAnError) {
    const auto missing = registry().contextForKey("NoSuchModels");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("NoSuchModels"), std::string::npos);
}

TEST_F(ZVKeyedContextTest, ClosingForgetsUnsavedChangesAsANewProcessWould) {
    ASSERT_TRUE(context()->insert("Item", {{"title", "saved"}}).ok());
    ASSERT_TRUE(registry().saveContext(*context()).ok());
    ASSERT_TRUE(context()->insert("Item", {{"title", "unsaved"}}).ok());
    EXPECT_EQ(itemCount(), 2u);

    // Drops the context with its pending row. The next lookup reads the file again, so the count
    // falls from 2 to the 1 saved row.
    registry().closeContextForKey(kKey);
    EXPECT_EQ(itemCount(), 1u);
}

// After saves the file alone holds every row: a copy of it without its log, or with a log cut
// short (as a kill or a full disk may leave it), loses nothing; closing leaves no log behind.
TEST_F(ZVKeyedContextTest, TheStoreFileAloneHoldsEverySavedRow) {
    // Each row gets its own save, so a row left only in the log by any of them would be missing
    // from a copy.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(context()->insert("Item", {{"title", "project " + std::to_string(i)}}).ok());
        ASSERT_TRUE(registry().saveContext(*context()).ok());
    }
    namespace fs = std::filesystem;
    const fs::path file = context()->storeFile();
    // Opens a copy in a folder of its own, named for the case, because copy_file fails when its
    // target exists. A copy that cannot be opened counts as 0 rows.
    const auto rowsInCopy = [&](const std::string& name, bool withCutLog) {
        const fs::path copy = root_.path() / name / "copy.sqlite";
        fs::create_directories(copy.parent_path());
        fs::copy_file(file, copy);
        const fs::path log = file.string() + "-wal", copiedLog = copy.string() + "-wal";
        // There may be no log at all after a save; this case then equals copying the file alone.
        if (withCutLog && fs::exists(log)) {
            fs::copy_file(log, copiedLog);
            fs::resize_file(copiedLog, fs::file_size(copiedLog) / 2);
        }
        auto opened = ObjectContext::open(itemModel(), copy);
        EXPECT_TRUE(opened.ok()) << opened.error();
        return opened.ok() ? opened.value()->execute({"Item", {}, true, std::nullopt}).value().size() : 0u;
    };
    EXPECT_EQ(rowsInCopy("open, file alone", false), 5u);
    EXPECT_EQ(rowsInCopy("open, log cut", true), 5u);

    registry().closeAll();
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
    EXPECT_EQ(rowsInCopy("closed, file alone", false), 5u);
}

// The log files kept beside a damaged copy go once the user removed the copy; those of a copy
// still there, and every other file, stay.
TEST_F(ZVKeyedContextTest, TheLogFilesOfARemovedDamagedCopyGoWithIt) {
    // The clean-up is expected when the store is opened, so no context may be open before the
    // files are laid out.
    registry().closeContextForKey(kKey);
    const auto documents = core::Paths::documents();
    const std::string removed = "KeyedContextTestModels.damaged-0A1B2C3D.sqlite";
    const std::string kept = "KeyedContextTestModels.damaged-4E5F6071.sqlite";
    std::ofstream(documents / kept) << "a damaged store";
    // Each name misses one condition for removal: the first two belong to a copy that exists, the
    // third is no log, and the last belongs to another key.
    const std::vector<std::string> staying = {kept + "-wal", kept + "-shm", "KeyedContextTestModels.damaged-notes.txt",
                                              "Other.damaged-0A1B2C3D.sqlite-wal"};
    for (const auto& name : staying) std::ofstream(documents / name) << "log";
    for (const char* log : {"-wal", "-shm"}) std::ofstream(documents / (removed + log)) << "log";

    ASSERT_NE(context(), nullptr);
    for (const char* log : {"-wal", "-shm"}) EXPECT_FALSE(std::filesystem::exists(documents / (removed + log))) << log;
    for (const auto& name : staying) EXPECT_TRUE(std::filesystem::exists(documents / name)) << name;
}

TEST_F(ZVKeyedContextTest, MovedUserFoldersGetTheirOwnStore) {
    ASSERT_TRUE(context()->insert("Item", {{"title", "first root"}}).ok());
    ASSERT_TRUE(registry().saveContext(*context()).ok());
    const auto first = context();
    // A second root moves the documents folder while the first context is still held. Holding it
    // also keeps its address from being reused, so the pointer comparison below means something.
    test::TempRoot other;
    EXPECT_NE(context(), first);
    EXPECT_EQ(itemCount(), 0u);
}

}  // namespace
}  // namespace pellix::support
