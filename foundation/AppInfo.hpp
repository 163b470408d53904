#pragma once
#include <string>

#include "platform/ui/ViewController.hpp"

namespace pellix {

// The application's information: its display name and the like, from the bundle's "Info.json"
// when it has one, else the built-in values.
struct AppInfo {
    // Key index 2 is the display name ("CFBundleDisplayName"); numbers come back as their text,
    // unknown indices and missing values as an empty text.
    static std::string stringValueForKey(int keyIndex);
};

// The storyboard navigation's view of the screens.
struct AppStoryboard {
    // The root screen of the application delegate's window (the key window's when the delegate
    // shows none): a navigation controller's visible screen, else the root screen itself.
    static ui::ViewController* visibleViewController();
};

}  // namespace pellix
