#pragma once
// Keeps the desktop's mail program out of a test: with no PATH, mail goes to the outbox.
#include <cstdlib>
#include <string>

namespace pellix::test {

class NoMailProgram {
public:
    NoMailProgram() {
        if (const char* path = std::getenv("PATH")) saved_ = path;
        ::setenv("PATH", "", 1);
    }
    ~NoMailProgram() { ::setenv("PATH", saved_.c_str(), 1); }
    NoMailProgram(const NoMailProgram&) = delete;
    NoMailProgram& operator=(const NoMailProgram&) = delete;

private:
    std::string saved_;
};

}  // namespace pellix::test
