#pragma once
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace pellix::gpu {

// Bytes that vertex and fragment functions read (shared storage: the CPU may write them).
class Buffer {
public:
    Buffer(const void* bytes, std::size_t length) : bytes_(length) {
        if (bytes && length) std::memcpy(bytes_.data(), bytes, length);
    }
    explicit Buffer(std::size_t length) : bytes_(length) {}

    std::size_t length() const { return bytes_.size(); }
    void* contents() { return bytes_.data(); }
    const void* contents() const { return bytes_.data(); }
    std::string label;

private:
    std::vector<std::byte> bytes_;
};

using BufferPtr = std::shared_ptr<Buffer>;

}  // namespace pellix::gpu
