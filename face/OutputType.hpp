#pragma once
#include <array>
#include <optional>

namespace pellix {

// The face parts a mask can be asked for. Parsing classes carry the face-parsing model's class
// index; 6 and 7 select the two matted masks.
enum class OutputType : int {
    all = 0,
    skin = 1,
    eyeBrowLeft = 2,
    eyeBrowRight = 3,
    eyeLeft = 4,
    eyeRight = 5,
    nose = 10,
    teeth = 11,
    lipUpper = 12,
    lipLower = 13,
    neck = 14,
    cloth = 16,
    hair = 17,
    hat = 18,
    beardWithMatting = 6,
    hairWithMatting = 7,
};

inline constexpr std::array<OutputType, 16> allOutputTypes{
    OutputType::all,  OutputType::skin,     OutputType::eyeBrowLeft, OutputType::eyeBrowRight,
    OutputType::eyeLeft, OutputType::eyeRight, OutputType::nose,    OutputType::teeth,
    OutputType::lipUpper, OutputType::lipLower, OutputType::neck,   OutputType::cloth,
    OutputType::hair, OutputType::hat,      OutputType::beardWithMatting, OutputType::hairWithMatting};

// None for 8, 9, 15, negatives and anything above 18.
inline std::optional<OutputType> outputTypeFromRawValue(int raw) {
    for (OutputType t : allOutputTypes)
        if (static_cast<int>(t) == raw) return t;
    return std::nullopt;
}

inline int rawValue(OutputType t) { return static_cast<int>(t); }

}  // namespace pellix
