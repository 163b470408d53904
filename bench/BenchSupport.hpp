#pragma once
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace pellix::bench {

// One speed figure: `ours` and `reference` are timed in turn in this process, a sample of each
// after the other, and each pair of samples gives a ratio of their times a run. Printed after all
// cases ran as "RATIO <name> <median ratio> target <target> spread <first>..<third quartile>".
struct RatioCase {
    std::string name;
    double target;
    std::function<void()> ours;
    std::function<void()> reference;
};

// Registers a case at static-initialisation time: `static Registrar r{{...}};`
struct Registrar {
    explicit Registrar(RatioCase c);
};

// A figure that is no ratio of times (a peak memory in MB, say): measured once, before the ratio
// cases, and printed with them as "RATIO <name> <value> target <target>".
struct FigureCase {
    std::string name;
    double target;
    std::function<double()> measure;
};

struct FigureRegistrar {
    explicit FigureRegistrar(FigureCase c);
};

// A figure without a reference, timed by Google Benchmark after the ratio cases; returned for
// its options to be set.
benchmark::internal::Benchmark* plainBenchmark(const std::string& name, void (*fn)(benchmark::State&));

// A case's fixture, made on the case's first run: a case the filter leaves out costs nothing.
template <class T>
T& fixture() {
    static T t;
    return t;
}

}  // namespace pellix::bench
