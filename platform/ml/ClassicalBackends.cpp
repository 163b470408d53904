/*
 * Picks the backend that needs no network for a model's output meaning; each call makes a new one.
 */
#include "platform/ml/ClassicalBackends.hpp"

namespace pellix::ml {

std::unique_ptr<SegmentationBackend> classicalBackend(OutputMeaning meaning) {
    switch (meaning) {
        case OutputMeaning::faceParts:
            return std::make_unique<ClassicalFaceParsing>();
        case OutputMeaning::hairMatte:
            return std::make_unique<ClassicalHairMatte>();
        case OutputMeaning::person:
            return std::make_unique<ClassicalPersonSegmentation>();
    }
    // Null answers a meaning that no case handles.
    return nullptr;
}

}  // namespace pellix::ml
