#pragma once
#include <string_view>

namespace pellix::support {

// The support framework's debug switch: while on, the object store prints what it does.
class CDDebugLog {
public:
    static void setDebugModeOn(bool on);
    static bool isDebugModeOn();
    // One console line with the prefix "CDDebugLog: ".
    static void write(std::string_view line);
};

}  // namespace pellix::support
