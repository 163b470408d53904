#pragma once
#include <filesystem>
#include <optional>

namespace pellix::ml {

// Where user-supplied model files (<name>.onnx with its sidecar <name>.json) are looked for: the
// folder set here, else $PELLIX_MODELS, else "models" in the user's data folder.
class ModelFolder {
public:
    static std::filesystem::path path();
    // Null returns to the environment and the default.
    static void setPath(std::optional<std::filesystem::path> path);
};

}  // namespace pellix::ml
