#pragma once
// What the processor offers beyond the x86-64 baseline, asked once: kernels take their wide paths
// only where it is there and give the same bytes either way.

namespace pellix::core {

inline bool hasAVX2() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

inline bool hasAVX2AndFMA() {
    static const bool available = hasAVX2() && __builtin_cpu_supports("fma");
    return available;
}

// AVX-512's double-word operations, gathers and permutes.
inline bool hasAVX512() {
    static const bool available = __builtin_cpu_supports("avx512f");
    return available;
}

// AVX-512 byte and word operations with the byte permutes (VBMI).
inline bool hasAVX512ByteShuffles() {
    static const bool available = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
    return available;
}

// Those and the byte dot products (VNNI).
inline bool hasAVX512ByteDotProducts() {
    static const bool available = hasAVX512ByteShuffles() && __builtin_cpu_supports("avx512vnni");
    return available;
}

}  // namespace pellix::core
