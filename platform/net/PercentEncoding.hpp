#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pellix::net {

// Percent-encodes everything but the unreserved characters (letters, digits, "-", "_", ".", "~")
// and those of `alsoKeep`.
std::string percentEncoded(std::string_view text, std::string_view alsoKeep = {});
// Each "%" with two hex digits as its byte; none when a "%" is not followed by two hex digits.
std::optional<std::string> percentDecoded(std::string_view text);

}  // namespace pellix::net
