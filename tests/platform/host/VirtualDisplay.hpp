#pragma once
#include <optional>
#include <string>
#include <sys/types.h>

namespace pellix::host::test {

// An X display for a test: $DISPLAY when set, else an Xvfb server started on a free display for
// the object's lifetime (and stopped with it). A test that ends the server asks for one of its own
// whatever $DISPLAY says; $DISPLAY is as it was once the object goes.
class VirtualDisplay {
public:
    enum class Server { anyDisplay, ownServer };
    explicit VirtualDisplay(Server server = Server::anyDisplay);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool available() const { return available_; }
    // Why no display could be had.
    const std::string& reason() const { return reason_; }
    // Stops the server this object started, as the end of a session does; false when it started none.
    bool endServer();

private:
    bool available_ = false;
    std::string reason_;
    pid_t server_ = -1;
    std::optional<std::string> displayBefore_;
};

}  // namespace pellix::host::test
