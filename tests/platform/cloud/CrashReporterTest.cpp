// The local crash reporter: a fatal signal leaves a report file, and the process still dies of it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/cloud/CrashReporter.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {
namespace fs = std::filesystem;

TEST(CrashReporter, AFatalSignalWritesAReportAndStillEndsTheProcess) {
    test::TempRoot root;
    const fs::path folder = cloud::CrashReporter::reportsFolder();
    EXPECT_EXIT(
        {
            cloud::CrashReporter::start({"ignored", false});
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    ASSERT_TRUE(fs::is_directory(folder));
    std::string report;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        report += text.str();
    }
    EXPECT_NE(report.find("signal 11"), std::string::npos) << report;
    EXPECT_NE(report.find("Stack:"), std::string::npos) << report;
}

}  // namespace
}  // namespace pellix
