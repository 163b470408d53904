/*
 * Finds the folders tests read from and write to, an environment variable winning over the
 * default, and points the path lookup at a temporary root while a TempRoot lives.
 */
#include "tests/support/TestSupport.hpp"

#include <cstdlib>
#include <random>
#include <stdexcept>

#include "platform/core/Paths.hpp"

namespace pellix::test {
namespace fs = std::filesystem;

fs::path dataPath(const std::string& name) {
    // CTest names the folder; a test binary run on its own finds the source tree's.
    const char* dir = std::getenv("PELLIX_TEST_DATA");
    const fs::path file = fs::path(dir ? dir : PELLIX_SOURCE_TEST_DATA) / name;
    // With an error code, a folder that cannot be examined also ends in the message below.
    std::error_code ec;
    if (!fs::exists(file, ec))
        throw std::runtime_error("the test data file " + file.string() +
                                 " is missing; set PELLIX_TEST_DATA to the tests/data folder of the source tree");
    return file;
}

fs::path outputPath(const std::string& name) {
    const char* dir = std::getenv("PELLIX_TEST_OUTPUT");
    fs::path folder = dir ? fs::path(dir) : fs::temp_directory_path() / "pellix-test-output";
    fs::create_directories(folder);
    return folder / name;
}

TempRoot::TempRoot() {
    std::random_device rd;
    // An existing folder would be accepted silently, so two random numbers keep concurrent runs
    // apart.
    path_ = fs::temp_directory_path() / ("pellix-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
    core::Paths::overrideRoot(path_);
}

TempRoot::~TempRoot() {
    core::Paths::overrideRoot(std::nullopt);
    // A throw from a destructor would end the program, so a failed removal is ignored.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace pellix::test
