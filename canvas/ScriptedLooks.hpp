#pragma once
// The looks an edit made without the editor puts on (the main job's scripted edit; tests that
// need a lip or hair colour as the panels hand them over): a glossy red lip and auburn hair.
#include <memory>
#include <string>

#include "content/HairRecolorModel.hpp"
#include "content/LipRecolorModel.hpp"

namespace pellix {

// A lip colour look of a category (which sets its tunes' defaults) from its four colour codes.
inline std::shared_ptr<LipRecolorModel> lipColourLook(const std::string& category, const std::string& lower,
                                                      const std::string& lowerMiddle, const std::string& upperMiddle,
                                                      const std::string& upper) {
    auto lip = std::make_shared<LipRecolorModel>(category, 1, 0);
    lip->color_code_lower_lip = lower;
    lip->color_code_lower_mid_lip = lowerMiddle;
    lip->color_code_upper_mid_lip = upperMiddle;
    lip->color_code_upper_lip = upper;
    lip->createTunes();
    return lip;
}

inline std::shared_ptr<LipRecolorModel> scriptedLipColour() {
    return lipColourLook("Glossy", "#C8124A", "#E03060", "#D02050", "#B0103A");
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
