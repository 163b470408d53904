/*
 * Checks which names are accepted as one segment of a remote location, including blanks, dots,
 * slashes and control characters.
 */
#include "content/RemoteName.hpp"

#include <gtest/gtest.h>

namespace pellix {
namespace {

TEST(RemoteNameTest, OnlyNamesThatStayOneSegmentAreSafe) {
    struct Case {
        std::string_view name;
        bool safe;
    };
    // The explicit length of 5 keeps the zero byte and the "x"; without it the view would end at
    // "nul".
    for (const auto& c : {Case{"Matte", true}, Case{"Soft Pink", true}, Case{"B&W", true}, Case{"natural", true},
                          Case{"v1.2", true}, Case{"", false}, Case{"..", false}, Case{"../x", false},
                          Case{"a/b", false}, Case{"a\\b", false}, Case{"x..y", false}, Case{"tab\there", false},
                          Case{std::string_view("nul\0x", 5), false}, Case{"del\x7f", false}})
        EXPECT_EQ(isSafeRemoteName(c.name), c.safe) << c.name;
}

}  // namespace
}  // namespace pellix
