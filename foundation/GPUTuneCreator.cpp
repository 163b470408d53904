#include "foundation/GPUTuneCreator.hpp"

namespace pellix {

TunePtr GPUTuneCreator::createTune(float d, float lo, float hi) {
    return Tune::createTuneForFace1(d, lo, hi, 0, -100, 100);
}

TunePtr GPUTuneCreator::createSharpenTune(float d, float lo, float hi) {
    return Tune::createTuneForFace1(d, lo, hi, 50, 0, 100);
}

TuneList GPUTuneCreator::CreateTunes() {
    // Ordered by HSBCTuneID; each initial slider position converts to its default.
    TuneList tunes{
        createTune(0, -0.5f, 0.5f),     // brightness
        createTune(1, 0, 2),            // saturation
        createTune(1, 0.5f, 1.5f),      // contrast
        createTune(0, -180, 180),       // hue
        createSharpenTune(0, -3.5f, 3.5f),
        createTune(5000, 3000, 7000),   // warmth
        createTune(1, 0.5f, 1.5f),      // RGB
    };
    for (std::size_t position = 0; position < tunes.size(); ++position) tunes[position]->setID(static_cast<std::int64_t>(position));
    return tunes;
}

}  // namespace pellix
