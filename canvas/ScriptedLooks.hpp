#pragma once
// The looks an edit made without the editor puts on (the main job's scripted edit; tests that
// need a lip or hair colour as the panels hand them over): a glossy red lip and auburn hair.
#include <memory>
#include <string>

#include "content/HairRecolorModel.hpp"
#include "content/LipRecolorModel.hpp"

namespace pellix {

inline std::shared_ptr<LipRecolorModel> scriptedLipColour() {
    auto lip = std::make_shared<LipRecolorModel>("Glossy", 1, 0);
    lip->color_code_lower_lip = "#C8124A";
    lip->color_code_lower_mid_lip = "#E03060";
    lip->color_code_upper_mid_lip = "#D02050";
    lip->color_code_upper_lip = "#B0103A";
    lip->createTunes();
    return lip;
}

// Auburn unless another colour (a "#RRGGBB" code) is asked for.
inline std::shared_ptr<HairRecolorModel> scriptedHairColour(const std::string& colour = "#A0522D") {
    auto hair = std::make_shared<HairRecolorModel>("Natural", 1, 0);
    hair->method = HairMetalMethod::hsv;
    hair->methodString = "hsv";
    hair->colorCodeDown = hair->colorCodeUp = colour;
    hair->createTunes();
    return hair;
}

}  // namespace pellix
