#pragma once
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "platform/core/Result.hpp"

namespace pellix::core {

// One running instance per user: the first listens on a local socket that only its user can
// reach, and a later start hands its address (a URL) over that socket and ends. A socket file
// left by an instance that crashed is taken over. A message is one line of printable UTF-8 of at
// most `maximumMessageBytes`; anything else is refused and the channel goes on listening.
class InstanceChannel {
public:
    using Receiver = std::function<void(const std::string& message)>;

    static constexpr std::size_t maximumMessageBytes = 8192;

    // "$XDG_RUNTIME_DIR/pellix.sock" when that folder is the user's own and closed to others, else
    // "pellix.sock" in a folder "pellix-<uid>" of the system's temporary folder, made closed to
    // others (refused when someone else owns it or others may enter it).
    static Result<std::filesystem::path> userSocketPath();

    // Listens at the path; each message received goes to the receiver on the main queue. Refused
    // while another instance listens there, or when the path holds something that is not a socket.
    static Result<std::unique_ptr<InstanceChannel>> listen(const std::filesystem::path& socket, Receiver receiver);

    // Hands a message to the instance listening at the path: true when it took it, false when no
    // instance listens there; an error when it refused the message or did not answer.
    static Result<bool> forward(const std::filesystem::path& socket, const std::string& message);

    // Whether a message may cross the channel.
    static bool acceptable(const std::string& message);

    // Stops listening and removes the socket file.
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    InstanceChannel(std::filesystem::path path, int listener, int wakeRead, int wakeWrite, Receiver receiver);
    void serve();
    void answer(int connection);

    std::filesystem::path path_;
    int listener_, wakeRead_, wakeWrite_;
    Receiver receiver_;
    // False once the channel is closed: a message still on its way to the main queue then goes
    // nowhere, since whoever listened may be gone with it. Read and written on the main queue.
    std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
    std::thread thread_;
};

}  // namespace pellix::core
