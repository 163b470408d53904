// The desktop's opener as the app meets it: an address counts as opened only when xdg-open says
// so, and nothing xdg-open prints reaches the terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/core/DispatchQueue.hpp"
#include "platform/media/URLOpener.hpp"
#include "tests/support/DesktopOpenerStandIn.hpp"
#include "tests/support/TerminalCapture.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::media {
namespace {

TEST(DesktopOpener, AnAddressIsOpenedOnlyWhenXdgOpenSaysSoAndItsOutputStaysOffTheTerminal) {
    test::TempRoot root;
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    for (const char* scheme : {"https", "mailto"}) URLOpener::shared().restoreDesktopHandler(scheme);
    struct Case {
        const char* name;
        std::optional<int> status;  // none: no xdg-open on the PATH
        bool opened;
    } cases[] = {{"xdg-open opens it", 0, true},
                 {"nothing on the desktop opens it", 3, false},
                 {"the program that opens it fails", 4, false},
                 {"no xdg-open at all", std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = root.path() / c.name;
        std::optional<test::DesktopOpenerStandIn> opener;
        if (c.status) opener.emplace(folder, *c.status);
        else ::setenv("PATH", (root.path() / "empty").c_str(), 1);
        for (const std::string address : {"https://example.org/support/", "mailto:support@example.org"}) {
            std::optional<bool> opened;
            test::TerminalCapture terminal;
            URLOpener::shared().open(address, [&](bool taken) { opened = taken; });
            const bool answered = core::RunLoop::runUntil([&] { return opened.has_value(); }, 60);
            terminal.release();
            ASSERT_TRUE(answered);
            EXPECT_EQ(*opened, c.opened) << address;
            EXPECT_EQ(terminal.text().find(test::DesktopOpenerStandIn::printed), std::string::npos)
                << "xdg-open's output reached the terminal: " << terminal.text();
            if (opener) {
                EXPECT_EQ(opener->addresses().back(), address) << "the address is xdg-open's one argument";
            }
        }
    }
    ::setenv("PATH", path.c_str(), 1);
}

// A browser may keep xdg-open running for as long as it is open: the main queue goes on meanwhile,
// and the answer comes on the main queue once xdg-open has ended.
TEST(DesktopOpener, TheMainQueueRunsOnWhileXdgOpenStaysAndHearsItsAnswerWhenItEnds) {
    test::TempRoot root;
    URLOpener::shared().restoreDesktopHandler("https");
    test::DesktopOpenerStandIn opener(root.path() / "desktop", 3, test::DesktopOpenerStandIn::Ends::whenLetGo);
    std::optional<bool> opened;
    std::thread::id answeredOn;
    URLOpener::shared().open("https://example.org/faq/", [&](bool taken) {
        opened = taken;
        answeredOn = std::this_thread::get_id();
    });
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return !opener.addresses().empty(); }, 60));
    bool ranMeanwhile = false;
    core::DispatchQueue::main().async([&] { ranMeanwhile = true; });
    core::RunLoop::runUntilIdle();
    EXPECT_TRUE(ranMeanwhile);
    EXPECT_FALSE(opened) << "no answer before xdg-open has ended";
    ASSERT_TRUE(opener.letOneGo());
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return opened.has_value(); }, 60));
    EXPECT_FALSE(*opened);
    EXPECT_EQ(answeredOn, std::this_thread::get_id()) << "the answer comes on the main queue";
}

}  // namespace
}  // namespace pellix::media
