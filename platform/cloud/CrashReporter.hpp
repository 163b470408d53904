#pragma once
#include <filesystem>
#include <string>

namespace pellix::cloud {

// The crash reporter: a local handler that, when the process dies of a fatal signal, writes a
// report (the signal and the stack) into a file of the reports folder, then lets the signal end
// the process as it would have. Nothing leaves the machine; the connection string is kept for
// the options' sake only.
class CrashReporter {
public:
    struct Options {
        std::string connectionString;
        bool debug = false;  // says on the console's diagnostics where reports go
    };
    // Installs the handler once per process; later calls change nothing.
    static void start(const Options& options);
    // Where reports are written: "crash-reports" in the caches folder.
    static std::filesystem::path reportsFolder();
};

}  // namespace pellix::cloud
