#pragma once
#include <memory>

#include "platform/core/UserDefaults.hpp"

namespace pellix {

// The process-wide holder of the makeup catalogues, and the way to the favourite flags of
// lip, hair and eyelash items.
class MakeupDataManager {
public:
    // The single instance, made on first access; it may be replaced.
    static std::shared_ptr<MakeupDataManager> shared();
    static void setShared(std::shared_ptr<MakeupDataManager> instance);

    // The suite "MakeupUserDefault", opened afresh at every call; a missing flag reads as false.
    core::UserDefaults& userDefault() const;
};

}  // namespace pellix
