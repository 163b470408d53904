/*
 * Turns what the processor reports and the PELLIX_CPU setting into the features the kernels may
 * use. currentCpuFeatures asks the processor, featuresUnder reads the setting as a cap, and
 * featuresWithin drops what lies above that cap; a cap never adds a feature the processor lacks.
 */
#include "platform/core/CpuFeatures.hpp"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/Console.hpp"

namespace pellix::core {

std::optional<CpuCap> cpuCapNamed(const char* setting) {
    if (!setting || !*setting) return CpuCap::all;
    for (const auto& [name, cap] : {std::pair{"avx2", CpuCap::avx2}, {"avx512", CpuCap::avx512}, {"scalar", CpuCap::scalar}})
        if (std::strcmp(setting, name) == 0) return cap;
    return std::nullopt;
}

CpuFeatures featuresWithin(const CpuFeatures& processor, CpuCap cap) {
    // Starts with everything off and copies level by level, relying on the order of CpuCap. Under
    // `avx512`, the avx2, fma and avx512 flags pass through and both byte flags stay false.
    CpuFeatures allowed;
    if (cap >= CpuCap::avx2) {
        allowed.avx2 = processor.avx2;
        allowed.fma = processor.fma;
    }
    if (cap >= CpuCap::avx512) allowed.avx512 = processor.avx512;
    if (cap >= CpuCap::all) {
        allowed.avx512ByteShuffles = processor.avx512ByteShuffles;
        allowed.avx512ByteDotProducts = processor.avx512ByteDotProducts;
    }
    return allowed;
}

CpuFeatures featuresUnder(const CpuFeatures& processor, const char* setting) {
    const std::optional<CpuCap> cap = cpuCapNamed(setting);
    // A null setting yields `all`, so `setting` is not null when it is joined to the message.
    if (!cap)
        log(LogLevel::error, std::string("PELLIX_CPU=") + setting +
                                 " names no instruction set (avx2, avx512 or scalar); the kernels use all the processor has");
    return featuresWithin(processor, cap.value_or(CpuCap::all));
}

CpuFeatures currentCpuFeatures() {
    // Before any constructor has run the processor may not have been asked yet.
    __builtin_cpu_init();
    CpuFeatures processor;
    processor.avx2 = __builtin_cpu_supports("avx2");
    processor.fma = __builtin_cpu_supports("fma");
    processor.avx512 = __builtin_cpu_supports("avx512f");
    processor.avx512ByteShuffles = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
    // Builds on the shuffles flag, so a kernel that tests only this one may use the byte permutes
    // too.
    processor.avx512ByteDotProducts = processor.avx512ByteShuffles && __builtin_cpu_supports("avx512vnni");
    return featuresUnder(processor, std::getenv("PELLIX_CPU"));
}

}  // namespace pellix::core
