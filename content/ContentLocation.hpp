#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/LocationAllowList.hpp"

namespace pellix {

// How the parts after the folder are written into a location.
enum class LocationEncoding {
    asWritten,       // used as they stand: a part with a blank forms no location
    queryAllowed,    // percent-encoded but for the characters a URL query allows ("/" and ":" stay)
};

// The location of a file under a content folder: the folder, then "/" and the parts. Every part
// comes from remote data, so none may lead elsewhere (a "/", "\", ".." or control character);
// the whole must form a location that the allow list accepts. None otherwise.
std::optional<std::string> contentLocation(const std::string& folder, const std::vector<std::string>& parts,
                                           LocationEncoding encoding, const cloud::LocationAllowList& allowList);

}  // namespace pellix
