#pragma once
#include <string>

#include "platform/image/Image.hpp"

namespace pellix {

// The kinds of home entries, by raw value.
enum class FeatureType : int {
    editPhoto = 0,
    smoothenSkin = 1,
    whitenTeeth = 2,
    applyAccessories = 3,
    aestheticFilters = 4,
    reshapeFace = 5,
    makeup = 6,
};

// The words under a home entry's picture.
const char* featureTitle(FeatureType type);

// A home entry and its picture, which is never absent.
struct FeatureModel {
    FeatureType type;
    img::ImagePtr icon;

    // The picture is the bundle's of that name; a missing one ends the program.
    static FeatureModel make(FeatureType type, const std::string& pictureName);
};

// Hears the entry a user chose on the home screen's tiles or video row.
class FeaturesNibDelegate {
public:
    virtual ~FeaturesNibDelegate() = default;
    virtual void featureSelected(const FeatureModel& model) = 0;
};

}  // namespace pellix
