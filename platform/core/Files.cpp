#include "platform/core/Files.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdint>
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

Result<bool> writeFileAtomically(const fs::path& path, std::string_view bytes) {
    static std::atomic<std::uint64_t> lastWrite{0};
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const fs::path partial = path.string() + "." + std::to_string(::getpid()) + "-" +
                             std::to_string(++lastWrite) + ".partial";
    const auto fail = [&](const std::string& what) {
        fs::remove(partial, ec);
        return Error{what};
    };
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) return fail("cannot write " + partial.string());
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) return fail("cannot write " + partial.string());
    }
    fs::rename(partial, path, ec);
    if (ec) return fail("cannot move " + partial.string() + " to " + path.string() + ": " + ec.message());
    return true;
}

}  // namespace pellix::core
