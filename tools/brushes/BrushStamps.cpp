// Draws the brushes' stamp pictures: white discs whose opacity falls off smoothly towards a clear
// border, so a dab has no visible edge and sampling at the stamp's rim adds nothing.
#include <algorithm>
#include <cmath>

#include "tools/support/Generator.hpp"

namespace {

struct Stamp {
    const char* file;
    int side;        // pixels
    float hardness;  // share of the radius that is fully opaque
};

// The point-sprite particle is soft throughout; the line brushes' stamp has a solid core; the
// mask editor has a nearly hard dab and a soft one.
constexpr Stamp kStamps[] = {
    {"Particle.png", 64, 0.0f},
    {"vq_brush_image_gl.png", 128, 0.5f},
    {"brush.png", 128, 0.85f},
    {"brush_smooth.png", 128, 0.3f},
};

float smoothstep(float t) { return t * t * (3 - 2 * t); }

pellix::img::Bitmap softDisc(const Stamp& stamp) {
    pellix::img::Bitmap disc(stamp.side, stamp.side);
    const float centre = stamp.side / 2.0f;
    const float radius = centre - 1;  // the outer ring of pixels stays clear
    for (int y = 0; y < stamp.side; ++y) {
        std::uint8_t* row = disc.row(y);
        for (int x = 0; x < stamp.side; ++x) {
            const float distance = std::hypot(x + 0.5f - centre, y + 0.5f - centre) / radius;
            const float fall = std::clamp((distance - stamp.hardness) / (1 - stamp.hardness), 0.0f, 1.0f);
            const auto alpha = static_cast<std::uint8_t>(std::lround((1 - smoothstep(fall)) * 255));
            // Premultiplied white: every channel carries the opacity.
            for (int k = 0; k < 4; ++k) row[4 * x + k] = alpha;
        }
    }
    return disc;
}

}  // namespace

int main(int argc, char** argv) {
    return pellix::tools::runGenerator(argc, argv, [](const std::filesystem::path& folder) {
        for (const Stamp& stamp : kStamps)
            if (!pellix::tools::writePicture(folder, stamp.file, softDisc(stamp))) return false;
        return true;
    });
}
