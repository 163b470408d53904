#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Result.hpp"

namespace pellix::core {

// How an instance channel serves its senders.
struct InstanceChannelLimits {
    // How long a sender has, from its connection, to send its whole message.
    double readSeconds = 2;
    // Senders served at once; past that, the one that has waited longest is let go.
    std::size_t connections = 16;
};

// One running instance per user and profile: the first listens on a local socket that only its
// user can reach, and a later start hands its message (a URL, say) over that socket, waits for the
// answer and ends. A socket file left by an instance that crashed is taken over. A message is one line of
// printable UTF-8 of at most `maximumMessageBytes`; anything else is refused and the channel goes
// on listening. Senders are served side by side: one that connects and says nothing holds up no
// other, and is let go once its time is up.
class InstanceChannel {
public:
    // Takes a message the channel took, on the main queue.
    using Receiver = std::function<void(const std::string& message)>;
    // Why a message is refused, or nothing when it is taken. Runs on the channel's own thread, as
    // the sender waits for the answer, so it may only read the message.
    using Judge = std::function<std::optional<std::string>(const std::string& message)>;

    static constexpr std::size_t maximumMessageBytes = 8192;

    using Limits = InstanceChannelLimits;

    // The socket of the instance whose data lives in the profile folder: `socketName(profile)` in
    // "$XDG_RUNTIME_DIR" when that folder is the user's own and closed to others, else in a folder
    // "pellix-<uid>" of the system's temporary folder, made closed to others (refused when someone
    // else owns it or others may enter it). Instances of other profiles never meet on it.
    static Result<std::filesystem::path> userSocketPath(const std::filesystem::path& profile);
    // "pellix-<digest of the profile folder's full path>.sock": short enough for a socket address
    // whatever the folder's length, and the same for every spelling of one folder.
    static std::string socketName(const std::filesystem::path& profile);

    // Listens at the path; each message the judge takes (every acceptable one without a judge) is
    // answered as taken and goes to the receiver on the main queue. Refused while another instance
    // listens there, or when the path holds something that is not a socket.
    static Result<std::unique_ptr<InstanceChannel>> listen(const std::filesystem::path& socket, Receiver receiver,
                                                           Judge judge = {}, Limits limits = {});

    // Hands a message to the instance listening at the path: true when it took it, false when no
    // instance listens there; an error when it refused the message (the instance's reason, when
    // it gave one) or did not answer.
    static Result<bool> forward(const std::filesystem::path& socket, const std::string& message);

    // Whether a message may cross the channel.
    static bool acceptable(const std::string& message);

    // Stops listening, lets every sender go and removes the socket file.
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    struct Sender;
    InstanceChannel(std::filesystem::path path, int listener, int wakeRead, int wakeWrite, Receiver receiver, Judge judge,
                    Limits limits);
    void serve();
    void admit(std::vector<Sender>& senders);
    // Reads what the sender has sent; true once it is answered and may go.
    bool read(Sender& sender);
    void answer(Sender& sender);

    std::filesystem::path path_;
    int listener_, wakeRead_, wakeWrite_;
    Receiver receiver_;
    Judge judge_;
    Limits limits_;
    // False once the channel is closed: a message still on its way to the main queue then goes
    // nowhere, since whoever listened may be gone with it. Read and written on the main queue.
    std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
    std::thread thread_;
};

}  // namespace pellix::core
