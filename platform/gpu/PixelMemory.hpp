#pragma once
#include <cstddef>
#include <cstdint>

namespace pellix::gpu {

// The pixel memory of textures that were let go, kept for the next texture of the same size whose
// maker writes it whole. Memory new from the system costs a page fault on the first touch of
// every page: for a texture the size of a photo that costs more than copying a picture into it,
// and passes make and drop such textures all the time. A zeroed texture gets new memory, whose
// untouched pages stay off the resident memory (a mask drawn in a small box touches few). What is
// kept is bounded (the oldest goes first), so memory at the peak grows by at most that bound.
// Safe to use from several threads.
namespace pixel_memory {

// Memory of `bytes`, zeroed or as it happens to be; null when there is none. Give it back with
// `release`.
std::uint8_t* take(std::size_t bytes, bool zeroed);
// Memory from `take` of that size, kept for another texture or freed.
void release(std::uint8_t* memory, std::size_t bytes);

}  // namespace pixel_memory
}  // namespace pellix::gpu
