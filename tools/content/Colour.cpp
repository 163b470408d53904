/*
 * Converts colours between six-digit hex codes, hue-saturation-value and the Rgb struct of 0…1
 * doubles that the grading code works in.
 */
#include "tools/content/Colour.hpp"

#include <cstdio>
#include <stdexcept>

namespace pellix::tools {

Rgb fromHex(std::string_view hex) {
    unsigned value = 0;
    if (hex.size() != 6 || std::sscanf(std::string(hex).c_str(), "%6x", &value) != 1)
        throw std::invalid_argument("bad colour code " + std::string(hex));
    // "B0552A" gives 176/255, 85/255 and 42/255.
    return {((value >> 16) & 255) / 255.0, ((value >> 8) & 255) / 255.0, (value & 255) / 255.0};
}

std::string toHex(Rgb colour) {
    // Clamping first keeps a channel to two digits: 1.2 becomes FF.
    const auto byte = [](double v) { return static_cast<unsigned>(std::lround(clamp01(v) * 255)); };
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", byte(colour.r), byte(colour.g), byte(colour.b));
    return text;
}

Rgb fromHSV(double hue, double saturation, double value) {
    // The second fmod brings negative hues into range: -30 becomes 330, so h is 5.5 and the last
    // branch applies.
    const double h = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0) / 60.0;
    const double c = value * saturation;
    const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    const double m = value - c;
    Rgb out;
    if (h < 1) out = {c, x, 0};
    else if (h < 2) out = {x, c, 0};
    else if (h < 3) out = {0, c, x};
    else if (h < 4) out = {0, x, c};
    else if (h < 5) out = {x, 0, c};
    else out = {c, 0, x};
    return out + Rgb{m, m, m};
}

}  // namespace pellix::tools
