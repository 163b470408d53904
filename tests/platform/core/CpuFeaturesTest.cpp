// The cap on the kernels' instruction sets: what each PELLIX_CPU value leaves of what a processor
// has, and a value that names no cap.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Console.hpp"
#include "platform/core/CpuFeatures.hpp"

namespace pellix::core {
namespace {

// A processor with every wide instruction set the kernels know.
constexpr CpuFeatures kEverything{true, true, true, true, true};
// Without the byte permutes and dot products, as many servers are.
constexpr CpuFeatures kAVX512WithoutBytes{true, true, true, false, false};
// AVX2 and FMA only, as most desktops and laptops are.
constexpr CpuFeatures kAVX2{true, true, false, false, false};
constexpr CpuFeatures kNone{};

struct CapCase {
    const char* setting;
    CpuFeatures processor, expected;
};

TEST(CpuFeatures, EachCapLeavesWhatItNamesOfWhatTheProcessorHas) {
    const CapCase cases[] = {
        {nullptr, kEverything, kEverything},
        {"", kEverything, kEverything},
        {"avx512", kEverything, kAVX512WithoutBytes},
        {"avx2", kEverything, kAVX2},
        {"scalar", kEverything, kNone},
        {"avx512", kAVX512WithoutBytes, kAVX512WithoutBytes},
        // A cap above what the processor has gives what it has.
        {"avx512", kAVX2, kAVX2},
        {"avx2", kNone, kNone},
        {nullptr, kAVX2, kAVX2},
        {"avx2", {true, false, false, false, false}, {true, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "unset");
        EXPECT_EQ(featuresUnder(c.processor, c.setting), c.expected);
    }
}

TEST(CpuFeatures, AValueThatNamesNoCapIsSaidAndCapsNothing) {
    for (const char* setting : {"AVX2", "avx", "sse2", "avx2 ", "all"}) {
        SCOPED_TRACE(setting);
        EXPECT_EQ(cpuCapNamed(setting), std::nullopt);
        ConsoleCapture console;
        testing::internal::CaptureStderr();
        EXPECT_EQ(featuresUnder(kEverything, setting), kEverything);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string("PELLIX_CPU=") + setting + " names no instruction set"), std::string::npos) << said;
    }
    ConsoleCapture console;
    EXPECT_EQ(featuresUnder(kEverything, "avx2"), kAVX2);
    EXPECT_TRUE(console.lines().empty()) << "a known value is taken silently";
}

TEST(CpuFeatures, ThisProcessGoesByItsOwnSetting) {
    // Run under each cap as well as without one.
    const CpuCap cap = cpuCapNamed(std::getenv("PELLIX_CPU")).value_or(CpuCap::all);
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2"), avx512 = __builtin_cpu_supports("avx512f");
    const bool vbmi = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
    EXPECT_EQ(hasAVX2(), avx2 && cap >= CpuCap::avx2);
    EXPECT_EQ(hasAVX512(), avx512 && cap >= CpuCap::avx512);
    EXPECT_EQ(hasAVX512ByteShuffles(), vbmi && cap == CpuCap::all);
    EXPECT_EQ(cpuFeatures(), currentCpuFeatures()) << "asked once, the same as asked again";
}

}  // namespace
}  // namespace pellix::core
