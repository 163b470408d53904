#include "platform/core/Files.hpp"

#include <fstream>
#include <sstream>

namespace pellix::core {
namespace fs = std::filesystem;

std::optional<std::string> readTextFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Result<nlohmann::json> readJsonObject(const fs::path& path) {
    const auto text = readTextFile(path);
    if (!text) return Error{"cannot read " + path.string()};
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) return Error{path.string() + " is not a JSON object"};
    return json;
}

bool writeFileAtomically(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const fs::path partial = path.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << bytes;
        out.flush();
        if (!out) return false;
    }
    fs::rename(partial, path, ec);
    return !ec;
}

}  // namespace pellix::core
