#pragma once
#include <functional>
#include <string>

namespace pellix::bench {

// One speed figure: the median time of `ours` divided by the median time of `reference`,
// both run in this process on the same machine state. Printed as
// "RATIO <name> <value> target <target>" after all cases ran.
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

// A case's fixture, made on the case's first run: a case the filter leaves out costs nothing.
template <class T>
T& fixture() {
    static T t;
    return t;
}

}  // namespace pellix::bench
