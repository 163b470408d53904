#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Result.hpp"

namespace pellix::core {

// The whole file's bytes; none when it cannot be read.
std::optional<std::string> readTextFile(const std::filesystem::path& path);
// A file holding one JSON object; an error says whether it was unreadable or not an object.
Result<nlohmann::json> readJsonObject(const std::filesystem::path& path);
// Writes bytes beside the target and renames, so readers see the old or the new file, never half.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes);

}  // namespace pellix::core
