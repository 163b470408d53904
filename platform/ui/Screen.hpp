#pragma once
#include <string>

#include "platform/core/Geometry.hpp"
#include "platform/ui/DeviceProfile.hpp"

namespace pellix::ui {

// The main screen: its size in points and pixels per point, from the current device profile (the
// scale is the one pictures are drawn at, shared with the picture layer).
class Screen {
public:
    static const Screen& main();
    core::Rect2D bounds() const;
    double scale() const;
};

// The device the application runs on: its profile (set by the host; the phone profile at the
// picture layer's screen scale until then), its idiom and its hardware model identifier.
class Device {
public:
    static Device& current();

    const DeviceProfile& profile() const { return profile_; }
    // Windows made afterwards take the profile's safe-area insets.
    void applyProfile(const DeviceProfile& profile);
    UserInterfaceIdiom userInterfaceIdiom() const { return profile_.idiom; }
    void setUserInterfaceIdiom(UserInterfaceIdiom idiom) { profile_.idiom = idiom; }
    // The machine's hardware name as the kernel reports it ("x86_64" on a desktop PC).
    std::string machine() const;

private:
    Device();
    DeviceProfile profile_;
};

}  // namespace pellix::ui
