#pragma once
// The reference most benchmarks measure against: a memcpy of as many bytes as their work writes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace pellix::bench {

class ByteCopy {
public:
    explicit ByteCopy(std::size_t bytes) : from_(bytes, 7), to_(bytes) {}

    void copy() {
        std::memcpy(to_.data(), from_.data(), from_.size());
        benchmark::DoNotOptimize(to_.data());
        benchmark::ClobberMemory();
    }

private:
    std::vector<std::uint8_t> from_, to_;
};

// One 2048 × 1536 BGRA picture: the photo, canvas or drawable of the picture benchmarks.
constexpr std::size_t kPictureBytes = std::size_t(2048) * 1536 * 4;

// A case's reference copying `bytes` a run; its buffers are made on its first run.
inline std::function<void()> copying(std::size_t bytes) {
    return [bytes, buffers = std::shared_ptr<ByteCopy>()]() mutable {
        if (!buffers) buffers = std::make_shared<ByteCopy>(bytes);
        buffers->copy();
    };
}

}  // namespace pellix::bench
