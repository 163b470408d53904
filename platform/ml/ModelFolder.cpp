/*
 * Resolves the model folder afresh on each call, with one process-wide choice behind a mutex.
 */
#include "platform/ml/ModelFolder.hpp"

#include <cstdlib>
#include <mutex>

#include "platform/core/Paths.hpp"

namespace pellix::ml {
namespace {

std::mutex folderMutex;
std::optional<std::filesystem::path> chosenFolder;

}  // namespace

std::filesystem::path ModelFolder::path() {
    {
        std::lock_guard lock(folderMutex);
        // Copied while the lock is held, as setPath may replace it at once afterwards.
        if (chosenFolder) return *chosenFolder;
    }
    // An empty variable counts as unset.
    if (const char* env = std::getenv("PELLIX_MODELS"); env && *env) return env;
    return core::Paths::documents() / "models";
}

void ModelFolder::setPath(std::optional<std::filesystem::path> path) {
    std::lock_guard lock(folderMutex);
    chosenFolder = std::move(path);
}

}  // namespace pellix::ml
