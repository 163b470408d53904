#pragma once
#include <filesystem>
#include <string>

namespace pellix::test {

// A file of tests/data, where small fixtures and the real portrait live (PELLIX_TEST_DATA, else the
// source tree's). Throws, naming the file, when it is not there: the test fails saying what is missing.
std::filesystem::path dataPath(const std::string& name);
// A folder under the build tree where tests write pictures for a person to look at.
std::filesystem::path outputPath(const std::string& name);

// A fresh temporary folder, removed at the end of the scope; also the root of the user folders.
class TempRoot {
public:
    TempRoot();
    ~TempRoot();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace pellix::test
