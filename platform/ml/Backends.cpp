/*
 * Maps what a model's output means to a new backend owned by the caller, either without the
 * network or sharing the one given.
 */
#include "platform/ml/Backends.hpp"

namespace pellix::ml {

std::unique_ptr<SegmentationBackend> classicalBackend(OutputMeaning meaning) {
    switch (meaning) {
        case OutputMeaning::faceParts:
            return std::make_unique<FaceParsingBackend>();
        case OutputMeaning::hairMatte:
            return std::make_unique<HairMatteBackend>();
        case OutputMeaning::person:
            return std::make_unique<ClassicalPersonSegmentation>();
    }
    return nullptr;
}

std::unique_ptr<SegmentationBackend> learnedBackend(OutputMeaning meaning,
                                                    std::shared_ptr<const SkinHairNetwork> network) {
    // Refused here because the face and hair backends accept a null network and would quietly find
    // hair by colour instead.
    if (!network) return nullptr;
    switch (meaning) {
        case OutputMeaning::faceParts:
            return std::make_unique<FaceParsingBackend>(std::move(network));
        case OutputMeaning::hairMatte:
            return std::make_unique<HairMatteBackend>(std::move(network));
        case OutputMeaning::person:
            return std::make_unique<LearnedPersonSegmentation>(std::move(network));
    }
    // A meaning without a case above gives null, so check the result before use.
    return nullptr;
}

}  // namespace pellix::ml
