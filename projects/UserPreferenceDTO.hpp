#pragma once
#include <memory>
#include <string>

#include "platform/core/Result.hpp"
#include "platform/support/ObjectContext.hpp"
#include "platform/support/ZVCoreObject.hpp"

namespace pellix {

// The stored row of the user's preferences, found by its guid.
class UserPreferenceDTO : public support::ZVCoreObject {
public:
    static constexpr const char* entity = "UserPreferenceDTO";

    // The row with that guid, or null when there is none.
    static core::Result<std::shared_ptr<UserPreferenceDTO>> findBy(const std::string& guid,
                                                                   support::ObjectContext& context);
    static core::Result<bool> exist(const std::string& guid, support::ObjectContext& context);
};

}  // namespace pellix
