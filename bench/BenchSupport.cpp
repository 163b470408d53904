#include "bench/BenchSupport.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string_view>
#include <vector>

#include "platform/core/BackgroundWork.hpp"

namespace pellix::bench {
namespace {

using Clock = std::chrono::steady_clock;

// A sample runs a side at least this long, so that timer and loop costs do not count.
constexpr double kSampleSeconds = 0.04;
// Pairs of samples a case takes: at least the first, at most the second, as many as fit in its budget.
constexpr int kMinPairs = 9;
constexpr int kMaxPairs = 41;
constexpr double kCaseBudgetSeconds = 4.0;
// Both sides run, in turn, this long before anything is timed: caches, pools and page tables settle.
constexpr double kWarmUpSeconds = 0.5;

std::vector<RatioCase>& cases() {
    static std::vector<RatioCase> all;
    return all;
}

std::vector<FigureCase>& figures() {
    static std::vector<FigureCase> all;
    return all;
}

bool& anyPlainBenchmark() {
    static bool any = false;
    return any;
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Seconds one run of `fn` takes, averaged over `runs` runs.
double timePerRun(const std::function<void()>& fn, int runs) {
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) fn();
    return secondsSince(start) / runs;
}

// The runs a sample of a side needs to last kSampleSeconds, from the time one run took.
int runsPerSample(double secondsPerRun) {
    return std::clamp(static_cast<int>(std::ceil(kSampleSeconds / std::max(secondsPerRun, 1e-9))), 1, 1 << 20);
}

double quantile(const std::vector<double>& sorted, double q) {
    const double at = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (at - static_cast<double>(below));
}

struct Measured {
    double ratio = 0, low = 0, high = 0;  // median of the pairs' ratios and their interquartile range
    double oursMs = 0, referenceMs = 0;    // median time of one run of each side
    int pairs = 0;
};

// Times the two sides interleaved (ours, reference, ours, reference, ...), so that whatever the
// machine does meanwhile weighs on both alike; each pair gives one ratio.
Measured measure(const RatioCase& c) {
    // The first run of each side makes its fixture and is not timed.
    c.ours();
    c.reference();
    double oursRun = 0, referenceRun = 0;
    for (const auto start = Clock::now(); secondsSince(start) < kWarmUpSeconds;) {
        oursRun = timePerRun(c.ours, 1);
        referenceRun = timePerRun(c.reference, 1);
    }
    const int oursRuns = runsPerSample(oursRun), referenceRuns = runsPerSample(referenceRun);
    const double pairSeconds = oursRun * oursRuns + referenceRun * referenceRuns;
    const int pairs = std::clamp(static_cast<int>(kCaseBudgetSeconds / std::max(pairSeconds, 1e-9)), kMinPairs, kMaxPairs);

    std::vector<double> ratios, oursTimes, referenceTimes;
    for (int i = 0; i < pairs; ++i) {
        oursTimes.push_back(timePerRun(c.ours, oursRuns));
        referenceTimes.push_back(timePerRun(c.reference, referenceRuns));
        ratios.push_back(oursTimes.back() / referenceTimes.back());
    }
    for (auto* v : {&ratios, &oursTimes, &referenceTimes}) std::sort(v->begin(), v->end());
    return {quantile(ratios, 0.5), quantile(ratios, 0.25), quantile(ratios, 0.75),
            quantile(oursTimes, 0.5) * 1e3, quantile(referenceTimes, 0.5) * 1e3, pairs};
}

// The --benchmark_filter option's pattern, or everything.
std::regex caseFilter(int argc, char** argv) {
    constexpr std::string_view option = "--benchmark_filter=";
    std::string pattern = ".";
    for (int i = 1; i < argc; ++i)
        if (std::string_view arg = argv[i]; arg.starts_with(option)) pattern = arg.substr(option.size());
    return std::regex(pattern);
}

}  // namespace

Registrar::Registrar(RatioCase c) { cases().push_back(std::move(c)); }

FigureRegistrar::FigureRegistrar(FigureCase c) { figures().push_back(std::move(c)); }

benchmark::internal::Benchmark* plainBenchmark(const std::string& name, void (*fn)(benchmark::State&)) {
    anyPlainBenchmark() = true;
    return benchmark::RegisterBenchmark(name.c_str(), fn);
}

}  // namespace pellix::bench

int main(int argc, char** argv) {
    using namespace pellix::bench;
    const std::regex filter = caseFilter(argc, argv);
    // Figures first, while this process is small: a program it starts carries this process's peak
    // memory into its own at exec, which for a figure of that program's peak would count ours.
    std::vector<std::pair<const FigureCase*, double>> measuredFigures;
    for (const auto& f : figures())
        if (std::regex_search(f.name, filter)) measuredFigures.emplace_back(&f, f.measure());
    std::vector<std::pair<const RatioCase*, Measured>> results;
    for (const auto& c : cases()) {
        if (!std::regex_search(c.name, filter)) continue;
        const Measured m = measure(c);
        std::printf("%-24s ours %10.3f ms  reference %10.3f ms  ratio %.3f (%.3f..%.3f, %d pairs)\n", c.name.c_str(),
                    m.oursMs, m.referenceMs, m.ratio, m.low, m.high, m.pairs);
        std::fflush(stdout);
        results.emplace_back(&c, m);
    }
    if (anyPlainBenchmark()) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    for (const auto& [c, m] : results)
        std::printf("RATIO %s %.3f target %.2f spread %.3f..%.3f\n", c->name.c_str(), m.ratio, c->target, m.low, m.high);
    for (const auto& [f, value] : measuredFigures) std::printf("RATIO %s %.0f target %.0f\n", f->name.c_str(), value, f->target);
    std::fflush(stdout);
    // The cases' fixtures (static objects made after the workers started) go before the exit's
    // turn to end the workers, and their work may use them.
    pellix::core::endBackgroundWork();
    return 0;
}
