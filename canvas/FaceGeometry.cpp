/*
 * Saves the mask pointers, boxes and points of the given face records at construction and writes
 * them back on request. Both directions walk the same two tables of member pointers, so slot k
 * always goes back to the field it came from.
 */
#include "canvas/FaceGeometry.hpp"

namespace pellix {
namespace {

// Five entries here and four in kBoxes match the array sizes in Face; a longer table would index
// past those arrays.
constexpr std::array kMasks{&FaceData::mask_hair, &FaceData::mask_beard, &FaceData::mask_lip_up,
                            &FaceData::mask_lip_lower, &FaceData::mask_teeth};
constexpr std::array kBoxes{&FaceData::hairbox, &FaceData::lipbox, &FaceData::teethbox, &FaceData::beardbox};

}  // namespace

FaceGeometry::FaceGeometry(const std::vector<std::shared_ptr<FaceData>>& faces,
                           std::array<gpu::TexturePtr, 2> warpSinceFound)
    : warpSinceFound_(std::move(warpSinceFound)) {
    for (const auto& record : faces) {
        if (!record) continue;
        Face& face = faces_.emplace_back(Face{record, {}, {}, {}});
        for (std::size_t k = 0; k < kMasks.size(); ++k) face.masks[k] = (*record).*kMasks[k];
        for (std::size_t k = 0; k < kBoxes.size(); ++k) face.boxes[k] = (*record).*kBoxes[k];
        if (record->landmark) face.points = *record->landmark;
    }
}

void FaceGeometry::restoreFaces() const {
    for (const Face& face : faces_) {
        const auto record = face.record.lock();
        if (!record) continue;
        for (std::size_t k = 0; k < kMasks.size(); ++k) (*record).*kMasks[k] = face.masks[k];
        for (std::size_t k = 0; k < kBoxes.size(); ++k) (*record).*kBoxes[k] = face.boxes[k];
        // Writes into the landmark object the record holds now, so other holders of that object
        // see the points too.
        if (record->landmark && face.points) *record->landmark = *face.points;
    }
}

}  // namespace pellix
