// The typed reads of the standard defaults that counters and flags use.
#include <gtest/gtest.h>

#include "app/ZVRUserDefaults.hpp"
#include "platform/core/UserDefaults.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {

TEST(TypedDefaults, AbsentKeysReadAsZeroNoAndNothingAndOnlyTextIsText) {
    test::TempRoot root;
    // Nothing in this test writes this key, so the three reads show what absence gives: 0, false
    // and an empty optional.
    EXPECT_EQ(ZVRUserDefaults::integerForKey("never"), 0);
    EXPECT_FALSE(ZVRUserDefaults::boolForKey("never"));
    EXPECT_EQ(ZVRUserDefaults::stringForKey("never"), std::nullopt);

    ZVRUserDefaults::setInteger(41, "count");
    ZVRUserDefaults::setBool(true, "flag");
    ZVRUserDefaults::setString("text", "name");
    EXPECT_EQ(ZVRUserDefaults::integerForKey("count"), 41);
    EXPECT_TRUE(ZVRUserDefaults::boolForKey("flag"));
    EXPECT_EQ(ZVRUserDefaults::stringForKey("name"), "text");
    // The key was stored as an integer, so the text read yields no value instead of converting it
    // to "41".
    EXPECT_EQ(ZVRUserDefaults::stringForKey("count"), std::nullopt) << "a number is not a text";
    // Reading past the wrapper shows that it writes to the shared store.
    EXPECT_EQ(core::UserDefaults::standard().integerForKey("count"), 41) << "the standard defaults hold them";
}

}  // namespace
}  // namespace pellix
