/*
 * Passes both device questions on to `SpaceChecker`, so detection rules are changed there.
 */
#include "foundation/DeviceWrapper.hpp"

#include "foundation/SpaceChecker.hpp"

namespace pellix {

bool DeviceWrapper::isIphoneX() { return SpaceChecker::hasNotch(); }

bool DeviceWrapper::isIpad() { return SpaceChecker::isIPad(); }

}  // namespace pellix
