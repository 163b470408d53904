#include "platform/core/InstanceChannel.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Utf8.hpp"

namespace pellix::core {
namespace fs = std::filesystem;

namespace instance_channel {

// How long one side waits for the other's next bytes before giving the connection up.
constexpr int exchangeTimeoutSeconds = 5;
constexpr const char* taken = "OK\n";
constexpr const char* refused = "NO\n";

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

Result<sockaddr_un> addressOf(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.empty() || text.size() >= sizeof address.sun_path)
        return Error{"the socket path is too long: " + text};
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

Descriptor streamSocket() { return Descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)); }

void setTimeouts(int fd) {
    const timeval limit{exchangeTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

enum class Connected { yes, nobody, failed };

// Whether an instance listens at the address now.
Connected connectTo(int fd, const sockaddr_un& address) {
    while (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINTR) continue;
        return errno == ECONNREFUSED || errno == ENOENT ? Connected::nobody : Connected::failed;
    }
    return Connected::yes;
}

// A folder of the user's own that nobody else may enter.
bool privateFolder(const fs::path& folder) {
    struct stat info{};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

}  // namespace instance_channel

namespace ic = instance_channel;

Result<fs::path> InstanceChannel::userSocketPath() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && ic::privateFolder(runtime))
        return fs::path(runtime) / "pellix.sock";
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec) / ("pellix-" + std::to_string(::getuid()));
    if (ec) return Error{"no temporary folder for the instance socket: " + ec.message()};
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Error{ic::systemError("cannot make " + folder.string())};
    if (!ic::privateFolder(folder))
        return Error{folder.string() + " is not a folder of this user's that only this user may enter"};
    return folder / "pellix.sock";
}

bool InstanceChannel::acceptable(const std::string& message) {
    if (message.empty() || message.size() > maximumMessageBytes) return false;
    for (std::size_t i = 0; i < message.size();) {
        const unsigned char c = static_cast<unsigned char>(message[i]);
        if (c < 0x20 || c == 0x7F) return false;
        const std::size_t length = utf8Length(message, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

Result<std::unique_ptr<InstanceChannel>> InstanceChannel::listen(const fs::path& socket, Receiver receiver) {
    auto address = ic::addressOf(socket);
    if (!address) return Error{address.error()};
    ic::Descriptor listener = ic::streamSocket();
    if (listener.get() < 0) return Error{ic::systemError("cannot make a socket")};
    for (bool retried = false;;) {
        if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) break;
        if (errno != EADDRINUSE || retried) return Error{ic::systemError("cannot listen at " + socket.string())};
        retried = true;
        // Something is there: a live instance, or the socket file of one that crashed.
        struct stat info{};
        if (::lstat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
            return Error{socket.string() + " exists and is not a socket; not replacing it"};
        ic::Descriptor probe = ic::streamSocket();
        switch (ic::connectTo(probe.get(), *address)) {
            case ic::Connected::yes:
                return Error{"another instance is running at " + socket.string()};
            case ic::Connected::failed:
                return Error{ic::systemError("cannot tell whether an instance runs at " + socket.string())};
            case ic::Connected::nobody:
                log("InstanceChannel:: taking over the socket left at " + socket.string());
                if (::unlink(socket.c_str()) != 0 && errno != ENOENT)
                    return Error{ic::systemError("cannot remove the old socket " + socket.string())};
                break;
        }
    }
    ::chmod(socket.c_str(), 0600);
    if (::listen(listener.get(), 8) != 0) return Error{ic::systemError("cannot listen at " + socket.string())};
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        ::unlink(socket.c_str());
        return Error{ic::systemError("cannot make the channel's wake-up pipe")};
    }
    return std::unique_ptr<InstanceChannel>(new InstanceChannel(socket, listener.release(), wake[0], wake[1], std::move(receiver)));
}

InstanceChannel::InstanceChannel(fs::path path, int listener, int wakeRead, int wakeWrite, Receiver receiver)
    : path_(std::move(path)), listener_(listener), wakeRead_(wakeRead), wakeWrite_(wakeWrite), receiver_(std::move(receiver)) {
    thread_ = std::thread([this] { serve(); });
}

InstanceChannel::~InstanceChannel() {
    *open_ = false;
    const char stop = 1;
    while (::write(wakeWrite_, &stop, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    ::unlink(path_.c_str());
    ::close(listener_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

void InstanceChannel::serve() {
    for (;;) {
        pollfd watched[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            log(ic::systemError("InstanceChannel:: stopped listening"));
            return;
        }
        if (watched[1].revents) return;
        if (!(watched[0].revents & POLLIN)) continue;
        ic::Descriptor connection(::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC));
        if (connection.get() >= 0) answer(connection.get());
    }
}

void InstanceChannel::answer(int connection) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
        log("InstanceChannel:: refused a connection from another user");
        return;
    }
    ic::setTimeouts(connection);
    // The sender's whole message, up to its close: one line with its end. Reading stops past the
    // limit, so a longer message is refused unread; bytes after the line end (however they were cut
    // into packets) make it no message.
    std::string message;
    char chunk[1024];
    bool ended = false;
    while (message.size() <= maximumMessageBytes + 1) {
        const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ended = n == 0;
            break;
        }
        message.append(chunk, static_cast<std::size_t>(n));
    }
    const bool complete = ended && !message.empty() && message.find('\n') == message.size() - 1;
    if (complete) message.pop_back();
    if (!complete || !acceptable(message)) {
        log("InstanceChannel:: refused a message that is not one printable line of at most " +
            std::to_string(maximumMessageBytes) + " bytes");
        ic::sendAll(connection, ic::refused);
        return;
    }
    ic::sendAll(connection, ic::taken);
    DispatchQueue::main().async([receiver = receiver_, open = open_, message = std::move(message)] {
        if (*open && receiver) receiver(message);
    });
}

Result<bool> InstanceChannel::forward(const fs::path& socket, const std::string& message) {
    if (!acceptable(message)) return Error{"not sent: a message is one printable line of at most " +
                                           std::to_string(maximumMessageBytes) + " bytes"};
    auto address = ic::addressOf(socket);
    if (!address) return Error{address.error()};
    ic::Descriptor connection = ic::streamSocket();
    if (connection.get() < 0) return Error{ic::systemError("cannot make a socket")};
    switch (ic::connectTo(connection.get(), *address)) {
        case ic::Connected::nobody:
            return false;
        case ic::Connected::failed:
            return Error{ic::systemError("cannot reach the instance at " + socket.string())};
        case ic::Connected::yes:
            break;
    }
    ic::setTimeouts(connection.get());
    if (!ic::sendAll(connection.get(), message + "\n")) return Error{ic::systemError("cannot send to the running instance")};
    ::shutdown(connection.get(), SHUT_WR);
    char reply[4] = {};
    std::size_t got = 0;
    while (got < 3) {
        const ssize_t n = ::recv(connection.get(), reply + got, 3 - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (std::string(reply, got) == ic::taken) return true;
    if (std::string(reply, got) == ic::refused) return Error{"the running instance refused the message"};
    return Error{"the running instance did not answer"};
}

}  // namespace pellix::core
