#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/Result.hpp"

namespace pellix::core {

// The whole file's bytes; none when it cannot be read.
std::optional<std::string> readTextFile(const std::filesystem::path& path);
// A file holding one JSON object; an error says whether it was unreadable or not an object.
Result<nlohmann::json> readJsonObject(const std::filesystem::path& path);
// Writes bytes beside the target under a name no other writer uses, then renames, so readers see
// the old or the new file, never half; a failed write leaves no temporary file behind.
Result<bool> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace pellix::core
