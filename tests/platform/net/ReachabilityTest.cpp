/*
 * Checks how a default route is recognised in IPv4 and IPv6 routing tables passed in as plain
 * text, and how a connection object reports changes and shows its offline alert. The tables go
 * straight to the parsers, and the connection asks a callback for its state, so the tests choose
 * every situation themselves. Change notifications are counted only after the run loop has been
 * drained.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/net/Reachability.hpp"
#include "platform/net/ZVRInternetConnection.hpp"

namespace pellix::net {
namespace {

constexpr const char* kIpv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(ReachabilityTest, FindsADefaultRouteInTheIpv4Table) {
    struct Case {
        const char* name;
        std::string rows;
        bool expected;
    };
    // A zero destination alone is not enough. Flags 0002 lack the lowest bit that 0003 carries, so
    // that route is down; 0201 has the bit but is refused for the extra 02 in front; and lo does
    // not count even with flags 0001.
    const std::vector<Case> cases = {
        {"default via eth0", "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", true},
        {"only the local subnet", "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", false},
        {"default route that is down", "eth0\t00000000\t0100A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", false},
        {"default through loopback", "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", false},
        {"reject route", "eth0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n", false},
        {"no routes", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reachability::ipv4TableHasDefaultRoute(kIpv4Header + c.rows), c.expected) << c.name;
}

TEST(ReachabilityTest, FindsADefaultRouteInTheIpv6Table) {
    const std::string zero(32, '0');
    const std::string linkLocal = "fe800000000000000000000000000000";
    struct Case {
        const char* name;
        std::string table;
        bool expected;
    };
    // A default has an all-zero destination and prefix length 00. The second row has both and is
    // still refused: it sits on lo and carries other flags than the first.
    const std::vector<Case> cases = {
        {"default via wlan0",
         zero + " 00 " + zero + " 00 fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n",
         true},
        {"kernel's unreachable default on lo",
         zero + " 00 " + zero + " 00 " + zero + " ffffffff 00000001 00000000 00200200 lo\n", false},
        {"link-local only", linkLocal + " 40 " + zero + " 00 " + zero + " 00000100 00000001 00000000 00000001 eth0\n",
         false},
    };
    for (const auto& c : cases) EXPECT_EQ(Reachability::ipv6TableHasDefaultRoute(c.table), c.expected) << c.name;
}

TEST(ZVRInternetConnectionTest, PostsOnlyWhenTheConnectionChanges) {
    std::atomic<bool> online{true};
    // The callback reads the flag by reference, so online has to be declared before the connection
    // and outlive it.
    ZVRInternetConnection connection([&] { return online.load(); });
    int posts = 0;
    auto token = core::NotificationCenter::defaultCenter().addObserver(kReachabilityChangedNotification,
                                                                       [&](const core::Notification&) { ++posts; });
    EXPECT_TRUE(connection.isInternetConnected());
    connection.recheck();
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(posts, 0);

    online = false;
    connection.recheck();
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(connection.isInternetConnected());

    online = true;
    connection.recheck();
    // This second recheck finds the state already back online and posts nothing, so the total goes
    // from 1 to 2, not 3.
    connection.recheck();
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(posts, 2);
}

TEST(ZVRInternetConnectionTest, OfflineCheckShowsTheAlertOnlyWhenAsked) {
    ZVRInternetConnection connection([] { return false; });
    std::vector<std::pair<std::string, int>> shown;
    connection.setAlertPresenter([&](const std::string& text, int type) { shown.emplace_back(text, type); });
    EXPECT_FALSE(connection.checkInternetConnectionWithNoInternetAlert(false));
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(connection.checkInternetConnectionWithNoInternetAlert(true));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::make_pair(std::string(ZVRInternetConnection::noInternetMessage), 0));

    // With no presenter set, the message goes to the console behind the class name.
    connection.setAlertPresenter(nullptr);
    core::ConsoleCapture console;
    connection.showAlertMessage("No Internet Connection!", 0);
    EXPECT_TRUE(console.contains("ZVRInternetConnection:: No Internet Connection!"));
}

}  // namespace
}  // namespace pellix::net
