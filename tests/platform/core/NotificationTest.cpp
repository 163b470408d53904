/*
 * Exercises the notification centre, the captured console and the folder paths in turn. The centre
 * is shared by the whole process, so an observer lives exactly as long as the token its test
 * holds, and a token left alive would keep a callback into a finished test.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Console.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/core/Paths.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix::core;

TEST(NotificationCenter, DeliversByNameWithUserInfoUntilTheTokenIsReleased) {
    auto& center = NotificationCenter::defaultCenter();
    int calls = 0;
    bool flag = false;
    auto token = center.addObserver("SliderHide", [&](const Notification& n) {
        ++calls;
        // The typed read gives an optional, so the flag changes only when the key is present.
        if (auto v = n.value<bool>("isSelected")) flag = *v;
    });
    center.post("SliderHide", nullptr, {{"isSelected", true}});
    center.post("OtherName");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(flag);
    token.reset();
    // The released observer must miss this post, so the count stays at 1.
    center.post("SliderHide", nullptr, {{"isSelected", false}});
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, AnObserverMayRemoveItselfWhileBeingNotified) {
    auto& center = NotificationCenter::defaultCenter();
    // Declared before the observer so that the callback can reach and release the token that keeps
    // it registered.
    std::shared_ptr<ObserverToken> token;
    int calls = 0;
    token = center.addObserver("once", [&](const Notification&) {
        ++calls;
        token.reset();
    });
    center.post("once");
    // The first post already removed the observer from inside its own callback, so this one finds
    // nobody.
    center.post("once");
    EXPECT_EQ(calls, 1);
}

TEST(Console, CaptureSeesWholeLines) {
    ConsoleCapture capture;
    log("Texture cache creation failed 7");
    EXPECT_TRUE(capture.contains("creation failed 7"));
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(Paths, UserFoldersMoveUnderATemporaryRoot) {
    pellix::test::TempRoot root;
    EXPECT_EQ(Paths::documents().parent_path(), root.path());
    EXPECT_TRUE(std::filesystem::is_directory(Paths::caches()));
    // Neither folder exists, yet the space must be reported, as callers may ask before they create
    // a folder.
    EXPECT_TRUE(freeDiskSpace(Paths::documents() / "not" / "yet").has_value());
}
