#pragma once
// The reference of the picture benchmarks: a memcpy of one 2048 × 1536 BGRA picture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace pellix::bench {

constexpr std::size_t kPictureBytes = std::size_t(2048) * 1536 * 4;

inline void copyPicture() {
    static std::vector<std::uint8_t> source(kPictureBytes, 7), destination(kPictureBytes);
    std::memcpy(destination.data(), source.data(), source.size());
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
}

}  // namespace pellix::bench
