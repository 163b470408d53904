#include "bench/BenchSupport.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

namespace pellix::bench {
namespace {
std::vector<RatioCase>& cases() {
    static std::vector<RatioCase> all;
    return all;
}

// Keeps the median real time of every benchmark run, besides printing as usual.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    // No colours: the RATIO lines that follow must read cleanly.
    MedianReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};
}  // namespace

Registrar::Registrar(RatioCase c) { cases().push_back(std::move(c)); }

}  // namespace pellix::bench

int main(int argc, char** argv) {
    using namespace pellix::bench;
    for (auto& c : cases()) {
        for (const char* side : {"ours", "reference"}) {
            const bool isOurs = std::string(side) == "ours";
            const auto* fn = isOurs ? &c.ours : &c.reference;
            benchmark::RegisterBenchmark((c.name + "/" + side).c_str(), [fn](benchmark::State& state) {
                for (auto _ : state) (*fn)();
            })
                // The first run makes the case's fixture: warmed up, it is neither timed nor taken as
                // the measure of how many runs a repetition needs.
                ->MinWarmUpTime(0.5)
                ->Repetitions(7)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& c : cases()) {
        const auto ours = reporter.medians.find(c.name + "/ours");
        const auto ref = reporter.medians.find(c.name + "/reference");
        if (ours == reporter.medians.end() || ref == reporter.medians.end() || ref->second <= 0) continue;
        std::printf("RATIO %s %.3f target %.2f\n", c.name.c_str(), ours->second / ref->second, c.target);
    }
    benchmark::Shutdown();
    return 0;
}
