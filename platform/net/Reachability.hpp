#pragma once
#include <string_view>

namespace pellix::net {

// Whether the machine has a way out to other networks: a default route through an interface
// other than loopback, read from the kernel's routing tables (no traffic is sent).
class Reachability {
public:
    static bool hasDefaultRoute();
    // The same test on the text of /proc/net/route and /proc/net/ipv6_route.
    static bool ipv4TableHasDefaultRoute(std::string_view table);
    static bool ipv6TableHasDefaultRoute(std::string_view table);
};

}  // namespace pellix::net
