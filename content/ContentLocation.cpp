/*
 * Joins a folder and remotely supplied names into one location, answered only when each name and
 * the finished whole pass their checks.
 */
#include "content/ContentLocation.hpp"

#include "content/RemoteName.hpp"
#include "platform/net/PercentEncoding.hpp"

namespace pellix {

std::optional<std::string> contentLocation(const std::string& folder, const std::vector<std::string>& parts,
                                           LocationEncoding encoding, const cloud::LocationAllowList& allowList) {
    std::string location = folder;
    for (const auto& part : parts) {
        // Checked in raw form, before encoding can rewrite the characters the check looks for.
        if (!isSafeRemoteName(part)) return std::nullopt;
        location += '/';
        location += encoding == LocationEncoding::queryAllowed ? net::percentEncoded(part, "!$&'()*+,;=:@?") : part;
    }
    if (!cloud::parseLocation(location) || !allowList.allows(location)) return std::nullopt;
    return location;
}

}  // namespace pellix
