/*
 * Checks where console lines end up: which stream a level is written to, which levels the shown
 * level holds back, and what a ConsoleCapture still records of those. The level is shared by the
 * whole process, so tests that change it use a fixture that restores it.
 */
#include <gtest/gtest.h>

#include "platform/core/Console.hpp"

namespace pellix::core {
namespace {

// Sets the console's level for one test and puts the old one back.
class ConsoleLevel : public ::testing::Test {
protected:
    void TearDown() override { setLogLevel(saved_); }

private:
    // Read while the fixture is constructed, before a test body can change the level.
    LogLevel saved_ = logLevel();
};

struct Routing {
    LogLevel shown, line;
    bool onStdout, onStderr;
};

// The shown level is an inclusive threshold: with info shown, info passes and debug does not. Of
// the lines that pass, info goes to stdout and the other levels to stderr.
TEST_F(ConsoleLevel, EachLineGoesToItsStreamOnlyAtOrAboveTheShownLevel) {
    const Routing cases[] = {
        {LogLevel::info, LogLevel::debug, false, false},  {LogLevel::info, LogLevel::info, true, false},
        {LogLevel::info, LogLevel::warning, false, true}, {LogLevel::info, LogLevel::error, false, true},
        {LogLevel::debug, LogLevel::debug, false, true},  {LogLevel::debug, LogLevel::info, true, false},
        {LogLevel::error, LogLevel::warning, false, false}, {LogLevel::error, LogLevel::info, false, false},
    };
    for (const auto& c : cases) {
        setLogLevel(c.shown);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        log(c.line, "line of the case");
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        SCOPED_TRACE(testing::Message() << "shown " << int(c.shown) << ", line " << int(c.line));
        EXPECT_EQ(out, c.onStdout ? "line of the case\n" : "");
        EXPECT_EQ(err, c.onStderr ? "line of the case\n" : "");
    }
}

TEST_F(ConsoleLevel, DiagnosticsAreDebugLinesAndTheCaptureSeesEveryLevel) {
    setLogLevel(LogLevel::error);
    ConsoleCapture capture;
    testing::internal::CaptureStderr();
    // Without a level the line counts as debug, so the error threshold keeps it off stderr.
    log("sigma >> 0.279");
    log(LogLevel::info, "a result");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"sigma >> 0.279", "a result"}));
}

TEST(Console, LevelsAreNamedAsTheEnvironmentNamesThem) {
    EXPECT_EQ(logLevelNamed("debug"), LogLevel::debug);
    EXPECT_EQ(logLevelNamed("info"), LogLevel::info);
    EXPECT_EQ(logLevelNamed("warning"), LogLevel::warning);
    EXPECT_EQ(logLevelNamed("error"), LogLevel::error);
    // An unknown name yields no level instead of a fallback.
    EXPECT_EQ(logLevelNamed("loud"), std::nullopt);
    EXPECT_EQ(logLevelNamed(""), std::nullopt);
}

}  // namespace
}  // namespace pellix::core
