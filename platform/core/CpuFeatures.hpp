#pragma once
// What the processor offers beyond the x86-64 baseline, asked once: kernels take their wide paths
// only where it is there and give the same bytes either way. PELLIX_CPU caps what they may take,
// so that one machine can run and measure every path: "avx2" (AVX2 and FMA, no AVX-512),
// "avx512" (AVX-512 without the byte permutes and dot products) or "scalar" (no wide path); unset,
// everything the processor has.
#include <optional>

namespace pellix::core {

// How far up the kernels may go, lowest first: each allows what those below it allow.
enum class CpuCap { scalar, avx2, avx512, all };

// The wide instructions the kernels may use.
struct CpuFeatures {
    bool avx2 = false;
    bool fma = false;
    // AVX-512's double-word operations, gathers and permutes (with byte and word operations where
    // the processor has them).
    bool avx512 = false;
    // AVX-512 byte and word operations with the byte permutes (VBMI).
    bool avx512ByteShuffles = false;
    // Those and the byte dot products (VNNI).
    bool avx512ByteDotProducts = false;

    bool operator==(const CpuFeatures&) const = default;
};

// The cap a PELLIX_CPU value names; `all` when unset or empty, none for a value that names no cap.
std::optional<CpuCap> cpuCapNamed(const char* setting);

// What the processor offers, as far as the cap allows.
CpuFeatures featuresWithin(const CpuFeatures& processor, CpuCap cap);

// The processor's features under the cap `setting` (PELLIX_CPU) names; a value that names none is
// said on standard error and caps nothing.
CpuFeatures featuresUnder(const CpuFeatures& processor, const char* setting);

// The processor's features under this process's PELLIX_CPU, asked anew.
CpuFeatures currentCpuFeatures();

// The same, asked once: what every kernel goes by.
inline const CpuFeatures& cpuFeatures() {
    static const CpuFeatures features = currentCpuFeatures();
    return features;
}

inline bool hasAVX2() { return cpuFeatures().avx2; }
inline bool hasAVX2AndFMA() { return cpuFeatures().avx2 && cpuFeatures().fma; }
inline bool hasAVX512() { return cpuFeatures().avx512; }
inline bool hasAVX512ByteShuffles() { return cpuFeatures().avx512ByteShuffles; }
inline bool hasAVX512ByteDotProducts() { return cpuFeatures().avx512ByteDotProducts; }

}  // namespace pellix::core
