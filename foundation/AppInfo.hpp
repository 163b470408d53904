#pragma once
#include <optional>
#include <string>

namespace pellix {

// The application's information, from the bundle's "Info.json" (the display name has a built-in
// value). A fresh instance is made at each use; it keeps nothing.
struct AppInfo {
    // Index 0 "UIMainStoryboardFile", 1 "CFBundleName", 2 "CFBundleDisplayName",
    // 3 "CFBundleIdentifier", 4 "CFBundleShortVersionString", 5 "CFBundleVersion"; any other
    // index an empty text.
    static std::string keyMapper(long long index);
    // Text as it is, a number as its decimal text; an unknown index or a missing value an empty text.
    static std::string stringValueForKey(long long keyIndex);
    // The value when it is a number.
    static std::optional<double> numberValueForKey(long long keyIndex);
    // The main storyboard's name.
    static std::string defaultStoryboardName() { return stringValueForKey(0); }
};

}  // namespace pellix
