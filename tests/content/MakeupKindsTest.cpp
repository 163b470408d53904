/*
 * Checks that the three kinds of cosmetics convert to and from their exact raw texts, and that the
 * manager of the favourites is one shared instance whose stored flags can be read back. The kind
 * tests need no state. The manager tests work on the process-wide instance.
 */
#include <gtest/gtest.h>

#include "content/CosmeticsType.hpp"
#include "content/MakeupDataManager.hpp"
#include "platform/core/Paths.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {

TEST(CosmeticsTypeTest, RawValuesInCaseOrder) {
    ASSERT_EQ(allCosmeticsTypes.size(), 3u);
    // Holds as many texts as the size asserted above, so the index below stays inside it.
    const char* raw[] = {"eye", "lip", "hair"};
    for (std::size_t i = 0; i < allCosmeticsTypes.size(); ++i) {
        EXPECT_EQ(rawValue(allCosmeticsTypes[i]), raw[i]);
        EXPECT_EQ(cosmeticsTypeFromRawValue(raw[i]), allCosmeticsTypes[i]);
    }
}

TEST(CosmeticsTypeTest, OnlyTheExactRawValuesMakeAKind) {
    for (const char* text : {"Lip", "LIP", " lip", "lip ", "lips", "", "makeupDirURL/lip"})
        EXPECT_EQ(cosmeticsTypeFromRawValue(text), std::nullopt) << '"' << text << '"';
}

TEST(MakeupDataManagerTest, OneInstanceUntilReplaced) {
    const auto first = MakeupDataManager::shared();
    EXPECT_EQ(MakeupDataManager::shared(), first);
    const auto replacement = std::make_shared<MakeupDataManager>();
    MakeupDataManager::setShared(replacement);
    EXPECT_EQ(MakeupDataManager::shared(), replacement);
    // Puts the first instance back, so later tests in the process do not meet the replacement.
    MakeupDataManager::setShared(first);
}

TEST(MakeupDataManagerTest, EveryReadOfTheSuiteSeesTheSameStoredFlags) {
    // Must come before the suite is used, so the flag starts unset and is written to a temporary
    // folder.
    test::TempRoot root;
    const auto manager = MakeupDataManager::shared();
    EXPECT_FALSE(manager->userDefault().boolForKey("Makeup+Eye+Natural+3Favourite"));
    manager->userDefault().setValue("Makeup+Eye+Natural+3Favourite", true);
    EXPECT_TRUE(manager->userDefault().boolForKey("Makeup+Eye+Natural+3Favourite"));
    EXPECT_EQ(manager->userDefault().file(), core::Paths::config() / "MakeupUserDefault.json");
    EXPECT_TRUE(std::filesystem::exists(manager->userDefault().file()));
}

}  // namespace
}  // namespace pellix
