#include "tests/support/TestSupport.hpp"

#include <cstdlib>
#include <random>

#include "platform/core/Paths.hpp"

namespace pellix::test {
namespace fs = std::filesystem;

fs::path dataPath(const std::string& name) {
    const char* dir = std::getenv("PELLIX_TEST_DATA");
    return fs::path(dir ? dir : "tests/data") / name;
}

fs::path outputPath(const std::string& name) {
    const char* dir = std::getenv("PELLIX_TEST_OUTPUT");
    fs::path folder = dir ? fs::path(dir) : fs::temp_directory_path() / "pellix-test-output";
    fs::create_directories(folder);
    return folder / name;
}

TempRoot::TempRoot() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("pellix-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
    core::Paths::overrideRoot(path_);
}

TempRoot::~TempRoot() {
    core::Paths::overrideRoot(std::nullopt);
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace pellix::test
