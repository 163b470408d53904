/*
 * Judges a database name by its characters alone: "a.b" passes, while "a..b" does not.
 */
#include "content/RemoteName.hpp"

#include <algorithm>

namespace pellix {

bool isSafeRemoteName(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    // The cast keeps UTF-8 bytes above 0x7f, which are negative where char is signed, from
    // counting as control characters.
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

}  // namespace pellix
