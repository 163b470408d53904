#include "platform/ml/ModelFolder.hpp"

#include <cstdlib>
#include <mutex>

#include "platform/core/Paths.hpp"

namespace pellix::ml {
namespace {

std::mutex mutex;
std::optional<std::filesystem::path> chosen;

}  // namespace

std::filesystem::path ModelFolder::path() {
    {
        std::lock_guard lock(mutex);
        if (chosen) return *chosen;
    }
    if (const char* env = std::getenv("PELLIX_MODELS"); env && *env) return env;
    return core::Paths::documents() / "models";
}

void ModelFolder::setPath(std::optional<std::filesystem::path> path) {
    std::lock_guard lock(mutex);
    chosen = std::move(path);
}

}  // namespace pellix::ml
