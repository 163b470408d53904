/*
 * Decides whether a default route exists by parsing the text of the kernel's two route tables.
 * hasDefaultRoute reads the IPv4 table first and the IPv6 one only when the first has no match.
 * Each table function gives anyRow a test for its own column layout, and both rely on usable for
 * the interface and flag checks.
 */
#include "platform/net/Reachability.hpp"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace pellix::net {

namespace {
constexpr unsigned long kRouteUp = 0x0001;
constexpr unsigned long kRouteReject = 0x0200;

std::vector<std::string> fields(std::string_view line) {
    std::istringstream in{std::string(line)};
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

bool hexValue(const std::string& text, unsigned long& out) {
    const auto* end = text.data() + text.size();
    return std::from_chars(text.data(), end, out, 16).ptr == end;
}

bool allZero(const std::string& text) { return !text.empty() && text.find_first_not_of('0') == std::string::npos; }

// A usable route: up, not a reject route, and not through loopback.
bool usable(const std::string& interface, const std::string& flagsText) {
    // Flags are hexadecimal: 0003 has the up bit 1 and lacks the reject bit 200, so it passes.
    unsigned long flags = 0;
    return interface != "lo" && hexValue(flagsText, flags) && (flags & kRouteUp) && !(flags & kRouteReject);
}

template <class RowTest>
bool anyRow(std::string_view table, RowTest isDefault) {
    std::size_t start = 0;
    while (start < table.size()) {
        std::size_t end = table.find('\n', start);
        if (end == std::string_view::npos) end = table.size();
        if (isDefault(fields(table.substr(start, end - start)))) return true;
        start = end + 1;
    }
    return false;
}

// A file that cannot be opened reads as empty text, which has no rows and so no route.
std::string fileText(const char* path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

bool Reachability::ipv4TableHasDefaultRoute(std::string_view table) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
    return anyRow(table, [](const std::vector<std::string>& f) {
        // The size test guards f[7]. The heading row drops out because the word Destination is not
        // all zeros.
        return f.size() >= 8 && allZero(f[1]) && allZero(f[7]) && usable(f[0], f[3]);
    });
}

bool Reachability::ipv6TableHasDefaultRoute(std::string_view table) {
    // destination, prefix length, source, source prefix length, next hop, metric, refcnt, use, flags, iface
    return anyRow(table, [](const std::vector<std::string>& f) {
        // The prefix length must be zero as well, since a zero address with a longer prefix is a
        // narrower route.
        return f.size() >= 10 && allZero(f[0]) && allZero(f[1]) && usable(f[9], f[8]);
    });
}

bool Reachability::hasDefaultRoute() {
    return ipv4TableHasDefaultRoute(fileText("/proc/net/route")) ||
           ipv6TableHasDefaultRoute(fileText("/proc/net/ipv6_route"));
}

}  // namespace pellix::net
