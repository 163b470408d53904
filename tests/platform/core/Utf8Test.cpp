#include <gtest/gtest.h>

#include <string>

#include "platform/core/Utf8.hpp"

namespace {

TEST(Utf8, WellFormedTextPassesAndEveryMalformedSequenceFails) {
    struct Case {
        std::string text;
        bool wellFormed;
    } cases[] = {
        {"", true},
        {"plain ascii", true},
        {"\xC3\xA9t\xC3\xA9", true},          // two-byte
        {"\xE2\x82\xAC", true},              // three-byte
        {"\xED\x9F\xBF", true},              // U+D7FF, just below the surrogates
        {"\xF0\x9F\x92\x96", true},          // four-byte
        {"\xF4\x8F\xBF\xBF", true},          // U+10FFFF
        {"\x80", false},                     // stray continuation
        {"\xC3", false},                     // cut short
        {"\xE2\x82", false},
        {"\xC3(", false},                    // continuation missing
        {"\xC0\xAF", false},                 // overlong two-byte
        {"\xE0\x80\xAF", false},             // overlong three-byte
        {"\xF0\x80\x80\xAF", false},         // overlong four-byte
        {"\xED\xA0\x80", false},             // a surrogate
        {"\xF4\x90\x80\x80", false},         // past U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},     // five-byte lead
        {"\xFF\xFE", false},
        {std::string("a\0b", 3), true},
    };
    for (const auto& c : cases) EXPECT_EQ(pellix::core::isUtf8(c.text), c.wellFormed) << testing::PrintToString(c.text);
}

}  // namespace
