#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Result.hpp"

namespace pellix {

// Unpacks a zip archive into a folder. The archive comes from a server, so every entry is checked
// before anything is written: a name that is empty, absolute, holds a ".." part, a "\" or a control
// character, and an entry that is a link, refuse the whole archive. The entries are unpacked into a
// fresh folder beside their target and moved into place only when all of them came out whole (CRC
// checked), so an interruption, a damaged archive or a full disk leaves no half file in the folder.
// With overwrite off, an entry whose target exists is an error and the existing file stays.
// Answers the top-level names moved into the folder.
core::Result<std::vector<std::string>> extractZip(const std::filesystem::path& archive,
                                                  const std::filesystem::path& folder, bool overwrite);

}  // namespace pellix
