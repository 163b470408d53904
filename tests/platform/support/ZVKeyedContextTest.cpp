#include <gtest/gtest.h>

#include "platform/core/Paths.hpp"
#include "platform/support/ZVCoreObject.hpp"
#include "platform/support/ZVKeyedContext.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::support {
namespace {

constexpr const char* kKey = "KeyedContextTestModels";

class ZVKeyedContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        registry().registerModel(kKey, std::make_shared<ObjectModel>(std::vector<EntityDescription>{
                                           {"Item", "", {{"title", AttributeKind::text}}, nullptr}}));
    }
    void TearDown() override { registry().closeContextForKey(kKey); }
    static ZVKeyedContext& registry() { return ZVKeyedContext::sharedInstance(); }
    static std::shared_ptr<ObjectContext> context() {
        auto c = registry().contextForKey(kKey);
        EXPECT_TRUE(c.ok()) << c.error();
        return c.value();
    }
    static std::size_t itemCount() { return context()->execute({"Item", {}, true, std::nullopt}).value().size(); }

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

    registry().closeContextForKey(kKey);
    EXPECT_EQ(itemCount(), 1u);
}

TEST_F(ZVKeyedContextTest, MovedUserFoldersGetTheirOwnStore) {
    ASSERT_TRUE(context()->insert("Item", {{"title", "first root"}}).ok());
    ASSERT_TRUE(registry().saveContext(*context()).ok());
    const auto first = context();
    test::TempRoot other;
    EXPECT_NE(context(), first);
    EXPECT_EQ(itemCount(), 0u);
}

}  // namespace
}  // namespace pellix::support
