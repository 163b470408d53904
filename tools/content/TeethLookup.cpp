#include "tools/content/TeethLookup.hpp"

#include <opencv2/imgcodecs.hpp>
#include <stdexcept>

#include "tools/content/Colour.hpp"
#include "tools/content/Lut.hpp"

namespace pellix::tools {

void writeTeethLookup(const std::filesystem::path& file) {
    const cv::Mat lut = makeLut([](Rgb c) {
        const double lightness = luma(c);
        const double chroma = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
        // How tooth-like the colour is: bright enough, and not a lip, gum or skin tone.
        const double weight = smoothstep(0.25, 0.55, lightness) * (1 - smoothstep(0.18, 0.45, chroma));
        const Rgb neutral{lightness, lightness, lightness * 1.02};
        const Rgb lifted = neutral + (Rgb{1, 1, 1} - neutral) * 0.3;
        return clamp01(mix(c, lifted, 0.85 * weight));
    });
    if (!cv::imwrite(file.string(), lut)) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace pellix::tools
