#pragma once

namespace pellix {

// The features of the four face-reshape tools; a raw value is the feature's state in the canvas's
// memory of slider values.
enum class EyesBlendFeature : int { size = 0, width = 1, height = 2, distance = 3 };
enum class NoseBlendFeature : int { size = 0, width = 1, lift = 2, tip = 3 };
enum class LipBlendFeature : int { size = 0, height = 1, width = 2 };
enum class FaceBlendFeature : int { smile = 0, width = 1, jaw = 2 };

}  // namespace pellix
