/*
 * Checks two guards against deeply nested JSON, one applied to raw text and one to a value already
 * parsed. The text guard reports an error string and the value guard a yes or no, and both count
 * an array or an object as one level.
 */
#include "platform/core/JsonNesting.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pellix::core {
namespace {

// For one or more levels this is valid JSON whose innermost array is empty.
std::string nestedArrays(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(JsonNesting, TextDeeperThanTheLimitIsRefusedBeforeItIsParsed) {
    // Brackets inside strings count for nothing, even after an escaped quote. In "deeper after a
    // string" the outer array and the 32 inside it make 33 levels; a scan that took the quoted
    // bracket as a closing one would reach only 32.
    const struct {
        const char* name;
        std::string text;
        const char* error;  // empty when the text is read
    } cases[] = {
        {"as deep as allowed", nestedArrays(32), ""},
        {"one level deeper", nestedArrays(33), "nests more than 32 levels deep"},
        {"far deeper", nestedArrays(100'000), "nests more than 32 levels deep"},
        {"brackets inside strings", "{\"a\": \"" + std::string(100, '[') + "\\\"{{\"}", ""},
        {"deeper after a string", "[\"]\"," + nestedArrays(32) + "]", "nests more than 32 levels deep"},
        {"not JSON", "{\"a\": ", "not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parseJsonText(c.text);
        EXPECT_EQ(parsed.error(), c.error);
    }
}

TEST(JsonNesting, AValueNestsWithinALimitWhenNoBranchGoesDeeper) {
    // The longest branch is object, array, array, object, array, which makes 5. The number inside
    // adds no level, which is why bare text fits a limit of 0 and an empty object does not.
    const auto value = nlohmann::json::parse(R"({"flat": 1, "deep": [[{"x": [2]}]], "empty": {}})");
    EXPECT_TRUE(nestsWithin(value, 5));
    EXPECT_FALSE(nestsWithin(value, 4));
    EXPECT_TRUE(nestsWithin(nlohmann::json("text"), 0));
    EXPECT_FALSE(nestsWithin(nlohmann::json::object(), 0));
}

}  // namespace
}  // namespace pellix::core
