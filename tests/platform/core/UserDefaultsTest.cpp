/*
 * Tests the settings store, which keeps each suite as a JSON file in the config folder. Each test
 * works under a temporary root, and a file that matters is put there before the store is first
 * asked, since that is when it is loaded. Changes reach the file at once, so tests read it
 * straight after setting a value. The later tests cover damaged files, numbers beyond the integer
 * range, nesting limits and suite names.
 */
#include "platform/core/UserDefaults.hpp"

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Console.hpp"
#include "platform/core/Paths.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::core {
namespace {

// Returns the whole content for exact comparison. A file that cannot be opened gives an empty
// text, so the comparison fails instead of throwing.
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
    // Reads convert between types: the text "12" reads as a number, and the number 7 reads as
    // text.
    EXPECT_EQ(defaults.integerForKey("numberText"), 12);
    EXPECT_EQ(defaults.stringForKey("count"), "7");
    // Missing keys read as the type's empty value.
    EXPECT_FALSE(defaults.boolForKey("missing"));
    EXPECT_EQ(defaults.integerForKey("missing"), 0);
    // Text is the exception among the empty values: a missing key gives no value, which can be
    // told from a stored empty text.
    EXPECT_EQ(defaults.stringForKey("missing"), std::nullopt);
    EXPECT_FALSE(defaults.hasKey("missing"));

    defaults.removeObject("flag");
    EXPECT_FALSE(defaults.hasKey("flag"));
    // Storing null removes the key instead of keeping a null under it.
    defaults.setValue("count", nullptr);
    EXPECT_FALSE(defaults.hasKey("count"));
}

TEST(UserDefaultsTest, SuitesAreSeparateStoresSharedByEveryHandle) {
    test::TempRoot root;
    // Each call fetches the suite again by name, so the value must live in the shared store and
    // not in the handle.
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
        // The partial file is only a stage of writing and must be gone once the change is
        // complete.
        EXPECT_FALSE(std::filesystem::exists(Paths::config() / "standard.json.partial"));
    }
    // A later run reads the same file from a fresh store.
    test::TempRoot second;
    // Written before the first read under the new root, so the store finds it when it loads.
    std::ofstream(Paths::config() / "standard.json") << written;
    EXPECT_EQ(UserDefaults::standard().stringForKey("makeupDirURL/lip"), "https://content.example.com/makeup/lip");
    EXPECT_EQ(UserDefaults::standard().integerForKey("TotalApplicationLaunched"), 3);
}

// {"key": [[[…]]]} with the arrays nested `levels` deep.
std::string nestedSettings(int levels) {
    // The enclosing object adds one more level to the count.
    return "{\"key\": " + std::string(levels, '[') + std::string(levels, ']') + "}";
}

// A file that cannot be read starts an empty store and stays beside it, byte for byte, so the
// next change neither overwrites it nor, when it nests deep, writes it out again.
TEST(UserDefaultsTest, AnUnreadableFileIsKeptBesideAndTheStoreStartsEmpty) {
    // Each text breaks a different rule, and the console must name that rule. In the last case the
    // value alone has largestFileBytes characters, so the 11 characters around it put the file
    // just over the limit.
    const struct {
        const char* name;
        std::string text;
        const char* why;
    } cases[] = {
        {"half written", "{ half written", "not valid JSON"},
        {"not an object", "[1, 2]", "not a JSON object"},
        {"nested 20 000 deep", nestedSettings(20'000), "nests more than 32 levels deep"},
        {"nested 100 000 deep", nestedSettings(100'000), "nests more than 32 levels deep"},
        {"larger than settings grow",
         "{\"key\": \"" + std::string(UserDefaults::largestFileBytes, 'x') + "\"}", "larger than 16 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempRoot root;
        const auto file = Paths::config() / "standard.json";
        std::ofstream(file) << c.text;
        // Capturing starts before the first access, because that access loads the file and prints
        // the messages.
        ConsoleCapture console;
        EXPECT_FALSE(UserDefaults::standard().hasKey("key"));
        EXPECT_TRUE(console.contains("unreadable settings file"));
        EXPECT_TRUE(console.contains(c.why));

        UserDefaults::standard().setValue("other", "value");
        // Only the new value is there: nothing of the damaged file was taken over, and the new
        // file has the usual name.
        EXPECT_EQ(fileText(file), "{\n  \"other\": \"value\"\n}");
        std::vector<std::filesystem::path> kept;
        for (const auto& entry : std::filesystem::directory_iterator(Paths::config()))
            if (entry.path().filename().string().starts_with("standard.damaged-")) kept.push_back(entry.path());
        // Exactly one copy, although the store was used twice, once to read and once to write. The
        // loops below index the first entry, so the test stops here if there is none.
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].extension(), ".json");
        EXPECT_EQ(fileText(kept[0]), c.text);
        EXPECT_TRUE(console.contains(kept[0].string())) << "the console says where the copy is";
    }
}

// A settings file that is not a regular file (a link to a device without end, a FIFO nobody
// writes) is refused at once, without a byte read, and put aside as a damaged one is.
TEST(UserDefaultsTest, ASettingsFileThatIsNotARegularFileIsRefusedAtOnce) {
    // Reading the device would never end, and opening a FIFO for reading blocks until somebody
    // writes, so a store that opened either in the plain way would hang the test.
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        {"a link to /dev/zero", [](const std::filesystem::path& file) { std::filesystem::create_symlink("/dev/zero", file); }},
        {"a FIFO", [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempRoot root;
        const auto file = Paths::config() / "standard.json";
        c.make(file);
        ConsoleCapture console;
        EXPECT_FALSE(UserDefaults::standard().hasKey("key"));
        EXPECT_TRUE(console.contains("unreadable settings file"));
        EXPECT_TRUE(console.contains("is not a regular file"));

        UserDefaults::standard().setValue("other", "value");
        // The name must now belong to a new regular file. A write through the old link would have
        // gone to the device and left nothing to read back.
        EXPECT_EQ(fileText(file), "{\n  \"other\": \"value\"\n}");
        int kept = 0;
        // Copies are counted by name and never opened, as reading what was put aside would block
        // or run without end.
        for (const auto& entry : std::filesystem::directory_iterator(Paths::config()))
            kept += entry.path().filename().string().starts_with("standard.damaged-");
        EXPECT_EQ(kept, 1);
    }
}

// Numbers in a file are whatever it says; each reads as the nearest integer, never as what an
// out-of-range conversion happens to give.
TEST(UserDefaultsTest, NumbersBeyondTheIntegersReadAsTheNearestOne) {
    constexpr long long largest = std::numeric_limits<long long>::max();
    constexpr long long smallest = std::numeric_limits<long long>::min();
    // In C++, converting a floating-point number outside the integer's range is undefined, so
    // values must be clamped first. The cases include one above the largest signed value and the
    // largest unsigned one, which a plain conversion would turn negative. Fractions are cut toward
    // zero, so -2.9 reads as -2, and numbers held as text follow the same limits.
    const struct {
        const char* stored;
        long long read;
    } cases[] = {
        {"1e300", largest},
        {"-1e300", smallest},
        {"9223372036854775807", largest},
        {"9223372036854775808", largest},
        {"18446744073709551615", largest},
        {"-9223372036854775808", smallest},
        {"9.3e18", largest},
        {"-2.9", -2},
        {"2.9", 2},
        {"\"99999999999999999999\"", largest},
        {"\"-99999999999999999999\"", smallest},
        {"\"12\"", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        test::TempRoot root;
        // Written as raw text and not through setValue, so the JSON parser decides which number
        // type each one gets.
        std::ofstream(Paths::config() / "standard.json") << "{\"count\": " << c.stored << "}";
        EXPECT_EQ(UserDefaults::standard().integerForKey("count"), c.read);
    }
}

TEST(UserDefaultsTest, ACountAtTheLargestIntegerStaysThere) {
    constexpr long long largest = std::numeric_limits<long long>::max();
    // Null leaves the key missing, so counting starts from 0 and gives 1. At the largest integer
    // another step would overflow, so the count stays, and 1e300 is first read as that largest
    // value.
    const struct {
        nlohmann::json stored;
        long long counted;
    } cases[] = {{nullptr, 1}, {41, 42}, {largest - 1, largest}, {largest, largest}, {1e300, largest}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.dump());
        test::TempRoot root;
        auto& defaults = UserDefaults::standard();
        defaults.setValue("count", c.stored);
        EXPECT_EQ(defaults.incrementInteger("count"), c.counted);
        // The result is also stored, as an integer, even where the old value was a floating-point
        // number.
        EXPECT_EQ(defaults.objectForKey("count"), nlohmann::json(c.counted));
    }
}

TEST(UserDefaultsTest, AValueNestedDeeperThanAFileMayBeIsRefused) {
    // Returns that many arrays, one inside the other, the innermost empty. One array exists before
    // the loop, which adds one fewer than asked: 30 for 31 levels. A loop reaches 20 000 levels
    // without using up the stack.
    const auto nested = [](int levels) {
        auto value = nlohmann::json::array();
        for (auto* inner = &value; --levels > 0; inner = &inner->back()) inner->push_back(nlohmann::json::array());
        return value;
    };
    std::string written;
    {
        test::TempRoot first;
        auto& defaults = UserDefaults::standard();
        defaults.setValue("allowed", nested(31));  // the settings object adds the last level
        ConsoleCapture console;
        defaults.setValue("refused", nested(20'000));
        EXPECT_TRUE(console.contains("refused the value of refused: it nests more than 32 levels deep"));
        EXPECT_FALSE(defaults.hasKey("refused"));
        written = fileText(Paths::config() / "standard.json");
        // The brackets of the refused value alone would take 40 000 bytes, so a small file shows
        // that it was not written.
        EXPECT_LT(written.size(), 10000u);
    }
    // What was stored reads back in a later run.
    test::TempRoot second;
    std::ofstream(Paths::config() / "standard.json") << written;
    // 31 arrays and the settings object make 32 levels, the most a file may have, so the limits
    // for storing and for loading agree.
    EXPECT_EQ(UserDefaults::standard().objectForKey("allowed"), nested(31));
}

TEST(UserDefaultsDeathTest, ASuiteNameThatWouldLeaveTheConfigFolderIsFatal) {
    test::TempRoot root;
    // A suite name becomes a file name, so both kinds of separator and an empty name are refused.
    // Each call runs in a child process, as it ends the process that makes it.
    for (const char* name : {"../elsewhere", "a/b", "a\\b", ""})
        EXPECT_DEATH(UserDefaults::suite(name), "invalid user-defaults suite name") << name;
}

}  // namespace
}  // namespace pellix::core
