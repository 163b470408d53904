#pragma once
#include <string_view>

namespace pellix {

// Names that arrive from the database (categories, folders, identifiers) may become one segment of
// a path or URL only when they cannot lead elsewhere: not empty, no "/", "\", ".." or control
// characters.
bool isSafeRemoteName(std::string_view name);

}  // namespace pellix
