#pragma once
#include <string>

#include "platform/cloud/LocationAllowList.hpp"

namespace pellix {

// The content server as the settings describe it.
struct ContentServer {
    std::string baseURL;                  // scheme and host (or file root), ending in "/"
    cloud::LocationAllowList allowList;   // where locations read from the database may point

    // From the cloud options: their content server URL (else the generated local tree) and their
    // allowed content roots, to which the content server itself always belongs.
    static ContentServer configured();
};

// The content server's base URL, ending in "/".
std::string contentServerBaseURL();

}  // namespace pellix
