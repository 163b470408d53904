#include "platform/core/UserDefaults.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/core/Console.hpp"
#include "platform/core/Paths.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::core {
namespace {

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(UserDefaultsTest, TypedReadsOfStoredValues) {
    test::TempRoot root;
    auto& defaults = UserDefaults::standard();
    defaults.setValue("flag", true);
    defaults.setValue("count", 7);
    defaults.setValue("ratio", 0.25);
    defaults.setValue("name", "filterDirURL");
    defaults.setValue("numberText", "12");

    EXPECT_TRUE(defaults.boolForKey("flag"));
    EXPECT_EQ(defaults.integerForKey("count"), 7);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey("ratio"), 0.25);
    EXPECT_EQ(defaults.stringForKey("name"), "filterDirURL");
    EXPECT_EQ(defaults.integerForKey("numberText"), 12);
    EXPECT_EQ(defaults.stringForKey("count"), "7");
    // Missing keys read as the type's empty value.
    EXPECT_FALSE(defaults.boolForKey("missing"));
    EXPECT_EQ(defaults.integerForKey("missing"), 0);
    EXPECT_EQ(defaults.stringForKey("missing"), std::nullopt);
    EXPECT_FALSE(defaults.hasKey("missing"));

    defaults.removeObject("flag");
    EXPECT_FALSE(defaults.hasKey("flag"));
    defaults.setValue("count", nullptr);
    EXPECT_FALSE(defaults.hasKey("count"));
}

TEST(UserDefaultsTest, SuitesAreSeparateStoresSharedByEveryHandle) {
    test::TempRoot root;
    UserDefaults::suite("MakeupUserDefault").setValue("Makeup+Lip+Matte+101Favourite", true);
    EXPECT_TRUE(UserDefaults::suite("MakeupUserDefault").boolForKey("Makeup+Lip+Matte+101Favourite"));
    EXPECT_FALSE(UserDefaults::suite("DownloaderNewQuillon").hasKey("Makeup+Lip+Matte+101Favourite"));
    EXPECT_FALSE(UserDefaults::standard().hasKey("Makeup+Lip+Matte+101Favourite"));
    EXPECT_EQ(UserDefaults::suite("MakeupUserDefault").file(), Paths::config() / "MakeupUserDefault.json");
}

TEST(UserDefaultsTest, ValuesSurviveARestartAndTheFileIsWrittenWhole) {
    std::string written;
    {
        test::TempRoot first;
        UserDefaults::standard().setValue("makeupDirURL/lip", "https://content.example.com/makeup/lip");
        UserDefaults::standard().setValue("TotalApplicationLaunched", 3);
        written = fileText(Paths::config() / "standard.json");
        EXPECT_FALSE(std::filesystem::exists(Paths::config() / "standard.json.partial"));
    }
    // A later run reads the same file from a fresh store.
    test::TempRoot second;
    std::ofstream(Paths::config() / "standard.json") << written;
    EXPECT_EQ(UserDefaults::standard().stringForKey("makeupDirURL/lip"), "https://content.example.com/makeup/lip");
    EXPECT_EQ(UserDefaults::standard().integerForKey("TotalApplicationLaunched"), 3);
}

TEST(UserDefaultsTest, AnUnreadableFileStartsEmptyAndSaysSo) {
    test::TempRoot root;
    std::ofstream(Paths::config() / "standard.json") << "{ half written";
    ConsoleCapture console;
    EXPECT_FALSE(UserDefaults::standard().hasKey("anything"));
    EXPECT_TRUE(console.contains("unreadable settings file"));
    UserDefaults::standard().setValue("key", "value");
    EXPECT_NE(fileText(Paths::config() / "standard.json").find("\"key\""), std::string::npos);
}

TEST(UserDefaultsDeathTest, ASuiteNameThatWouldLeaveTheConfigFolderIsFatal) {
    test::TempRoot root;
    for (const char* name : {"../elsewhere", "a/b", "a\\b", ""})
        EXPECT_DEATH(UserDefaults::suite(name), "invalid user-defaults suite name") << name;
}

}  // namespace
}  // namespace pellix::core
