#pragma once
#include <string>
#include <string_view>

namespace pellix::net {

// Percent-encodes everything but the unreserved characters (letters, digits, "-", "_", ".", "~")
// and those of `alsoKeep`.
std::string percentEncoded(std::string_view text, std::string_view alsoKeep = {});

}  // namespace pellix::net
