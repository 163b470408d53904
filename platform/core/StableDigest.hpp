#pragma once
#include <string>
#include <string_view>

namespace pellix::core {

// 64-bit FNV-1a of the bytes as 16 hexadecimal digits: the same on every run and machine, short
// enough for a file name.
std::string stableDigest(std::string_view bytes);

}  // namespace pellix::core
