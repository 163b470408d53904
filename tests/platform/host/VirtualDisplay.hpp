#pragma once
#include <string>
#include <sys/types.h>

namespace pellix::host::test {

// An X display for a test: $DISPLAY when set, else an Xvfb server started on a free display for
// the object's lifetime (and stopped with it).
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool available() const { return available_; }
    // Why no display could be had.
    const std::string& reason() const { return reason_; }

private:
    bool available_ = false;
    std::string reason_;
    pid_t server_ = -1;
};

}  // namespace pellix::host::test
