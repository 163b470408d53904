#pragma once
#include "platform/support/ZVCoreObject.hpp"
#include "projects/ProjectDTO.hpp"
#include "projects/UserPreferenceDTO.hpp"

namespace pellix {

// Entities of the store that the app keeps in its model but does not write today; each class
// only names its entity, so rows of these entities come back as objects of their own class.
class CollageDTO : public ProjectDTO {
public:
    static constexpr const char* entity = "CollageDTO";
};

#define PELLIX_STORED_ENTITY(Name)                   \
    class Name : public support::ZVCoreObject {      \
    public:                                          \
        static constexpr const char* entity = #Name; \
    };

PELLIX_STORED_ENTITY(TuneDTO)
PELLIX_STORED_ENTITY(CurveTuneDTO)
PELLIX_STORED_ENTITY(VignetteDTO)
PELLIX_STORED_ENTITY(LensBlurDTO)
PELLIX_STORED_ENTITY(StyleInfoDTO)
PELLIX_STORED_ENTITY(ArtworkDTO)

// The guid of a project the store deleted, kept until its pictures are gone: what the clean-up
// at start may remove, and the only thing it removes.
PELLIX_STORED_ENTITY(RemovedProjectDTO)
// The landing (`PictureFileWriter::RowSave`) of a set of pictures whose row's save stored it,
// under "name": a start that finds the landing of a process that ended keeps the set's pictures.
// Kept until the landing is gone.
PELLIX_STORED_ENTITY(PictureSetLandingDTO)

#undef PELLIX_STORED_ENTITY

}  // namespace pellix
