/*
 * Finds preference rows by guid, with exist reducing the result of findBy to yes or no.
 */
#include "projects/UserPreferenceDTO.hpp"

namespace pellix {

core::Result<std::shared_ptr<UserPreferenceDTO>> UserPreferenceDTO::findBy(const std::string& guid,
                                                                           support::ObjectContext& context) {
    return readByGuid<UserPreferenceDTO>(guid, context);
}

core::Result<bool> UserPreferenceDTO::exist(const std::string& guid, support::ObjectContext& context) {
    auto found = findBy(guid, context);
    // A failed read stays an error, so it is not mistaken for an absent row.
    if (!found) return core::Error{found.error()};
    return found.value() != nullptr;
}

}  // namespace pellix
