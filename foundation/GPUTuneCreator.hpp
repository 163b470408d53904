#pragma once
#include <cstdint>

#include "foundation/Tune.hpp"

namespace pellix {

// Identifiers of the colour adjustments, which are also their positions in GPUTuneCreator::CreateTunes.
enum class HSBCTuneID : std::int64_t {
    Brightness = 0,
    Saturation = 1,
    Contrast = 2,
    Hue = 3,
    Sharpen = 4,
    Warmth = 5,  // white-balance temperature
    RGB = 6,
};

// Makes the slider parameters of the colour-adjustment tool.
class GPUTuneCreator {
public:
    GPUTuneCreator() = delete;

    // Default and value d in [lo, hi]; slider centred at 0 on -100 to 100.
    static TunePtr createTune(float d, float lo, float hi);
    // Default and value d in [lo, hi]; slider centred at 50 on 0 to 100.
    static TunePtr createSharpenTune(float d, float lo, float hi);
    // A new list of the seven adjustment tunes, each numbered by its HSBCTuneID position.
    static TuneList CreateTunes();
};

}  // namespace pellix
