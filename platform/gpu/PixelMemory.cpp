#include "platform/gpu/PixelMemory.hpp"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace pellix::gpu::pixel_memory {
namespace {

// Small textures come from the heap's own free memory and fault little: only larger ones are kept.
constexpr std::size_t kLeastKeptBytes = 256 * 1024;
// A few photo-sized textures in all, each at most half of that: keeping the textures of
// pictures of 2048 pixels raised the peak memory of the main job on large group photos by more
// than the store holds.
constexpr std::size_t kMostKeptBytes = 16 * 1024 * 1024;
constexpr std::size_t kLargestKeptBytes = kMostKeptBytes / 2;

struct Kept {
    std::uint8_t* memory;
    std::size_t bytes;
};

struct Store {
    std::mutex mutex;
    std::vector<Kept> kept;  // oldest first
    std::size_t keptBytes = 0;
};

Store& store() {
    static Store* shared = new Store;  // outlives every texture, even static ones
    return *shared;
}

}  // namespace

std::uint8_t* take(std::size_t bytes, bool zeroed) {
    if (zeroed) return static_cast<std::uint8_t*>(std::calloc(bytes, 1));
    if (bytes >= kLeastKeptBytes && bytes <= kLargestKeptBytes) {
        Store& s = store();
        std::lock_guard lock(s.mutex);
        const auto it = std::find_if(s.kept.rbegin(), s.kept.rend(), [&](const Kept& k) { return k.bytes == bytes; });
        if (it != s.kept.rend()) {
            std::uint8_t* found = it->memory;
            s.keptBytes -= bytes;
            s.kept.erase(std::next(it).base());
            return found;
        }
    }
    return static_cast<std::uint8_t*>(std::malloc(bytes));
}

void release(std::uint8_t* memory, std::size_t bytes) {
    if (!memory) return;
    if (bytes < kLeastKeptBytes || bytes > kLargestKeptBytes) return std::free(memory);
    std::vector<std::uint8_t*> dropped;
    {
        Store& s = store();
        std::lock_guard lock(s.mutex);
        s.kept.push_back({memory, bytes});
        s.keptBytes += bytes;
        auto oldest = s.kept.begin();
        while (s.keptBytes > kMostKeptBytes) {
            s.keptBytes -= oldest->bytes;
            dropped.push_back(oldest->memory);
            ++oldest;
        }
        s.kept.erase(s.kept.begin(), oldest);
    }
    for (std::uint8_t* m : dropped) std::free(m);
}

}  // namespace pellix::gpu::pixel_memory
