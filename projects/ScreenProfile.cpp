/*
 * Keeps one profile for the whole process behind a mutex; callers get a copy, which a later
 * setCurrent does not change.
 */
#include "projects/ScreenProfile.hpp"

#include <mutex>

namespace pellix {

namespace {
std::mutex profileMutex;
ScreenProfile& installed() {
    static ScreenProfile profile;
    return profile;
}
}  // namespace

ScreenProfile ScreenProfile::current() {
    std::lock_guard lock(profileMutex);
    return installed();
}

void ScreenProfile::setCurrent(const ScreenProfile& profile) {
    std::lock_guard lock(profileMutex);
    installed() = profile;
}

}  // namespace pellix
