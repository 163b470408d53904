#pragma once
// The reference of the window-frame benchmarks: a copy of a whole window's framebuffer bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/ui/DeviceProfile.hpp"

namespace pellix::bench {

class WindowBytes {
public:
    explicit WindowBytes(const ui::DeviceProfile& profile)
        : from_(static_cast<std::size_t>(profile.screenSize.width * profile.scale) *
                    static_cast<std::size_t>(profile.screenSize.height * profile.scale) * 4,
                1),
          to_(from_.size()) {}

    // Copies the frame; answers a byte of it so the copy is not optimised away.
    std::uint8_t copy() {
        std::memcpy(to_.data(), from_.data(), from_.size());
        return to_[to_.size() / 2];
    }

private:
    std::vector<std::uint8_t> from_, to_;
};

}  // namespace pellix::bench
