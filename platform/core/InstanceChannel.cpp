/*
 * Carries one-line messages from a later start of the program to the instance already running,
 * over a Unix socket. On the instance's side, listen() binds the path and starts a thread that
 * runs serve(), which waits in poll() on the listener, a wake-up pipe and the open connections. A
 * connection enters through admit(), collects bytes in read() and is settled by answer(), which
 * replies and queues the message for the main queue. On the sender's side, forward() connects,
 * writes the line, closes its writing half and reads the reply. The list of senders belongs to the
 * serving thread alone, so it needs no lock.
 */
#include "platform/core/InstanceChannel.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/StableDigest.hpp"
#include "platform/core/Utf8.hpp"

namespace pellix::core {
namespace fs = std::filesystem;

namespace instance_channel {

using SteadyClock = std::chrono::steady_clock;

// How long a sender waits for the instance to take its message and answer.
constexpr int exchangeTimeoutSeconds = 5;
// forward() compares the whole reply with this, line end included.
constexpr const char* taken = "OK\n";
// forward() cuts the reason out of a refusal by position and counts on these being two characters.
constexpr const char* refused = "NO";
// The longest answer a sender reads: "NO", a blank, the reason and the line end.
constexpr std::size_t longestAnswer = 1024;

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Owns one file descriptor and closes it when it goes; -1 stands for none. It can be moved but not
// copied, so no descriptor is closed twice.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = other.release();
        }
        return *this;
    }
    int get() const { return fd_; }
    // Hands the descriptor to the caller, who must close it from then on.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

Result<sockaddr_un> addressOf(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The path needs room for its closing zero byte as well, so one exactly as long as the field
    // is already too long. Cutting it short would name a different socket.
    if (text.empty() || text.size() >= sizeof address.sun_path)
        return Error{"the socket path is too long: " + text};
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

Descriptor streamSocket() { return Descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)); }

// The limit holds for each single send or receive, not for the exchange as a whole. A receive that
// runs out of time fails, which ends the reading loop of forward().
void setTimeouts(int fd) {
    const timeval limit{exchangeTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
        // connection closed at the other end into an error here; without it the process would get
        // SIGPIPE, which ends it by default.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// The answer to a sender; it fits any socket's buffer, so a sender that reads nothing holds up nobody.
void answerWith(int fd, const std::string& text) {
    // MSG_DONTWAIT keeps the serving thread from blocking on one sender. A failure other than an
    // interruption is dropped, since the connection is let go right after the answer.
    while (::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno == EINTR) {
    }
}

// A reason as one printable line of the answer.
std::string answerLine(std::string reason) {
    // A line end inside the reason would end the answer early for the sender, so control
    // characters become blanks.
    for (char& c : reason)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    // Leaves room for what is put around the reason: 1016 bytes with "NO", a blank and the line
    // end make 1020, below the 1024 a sender reads.
    if (reason.size() > longestAnswer - 8) reason.resize(longestAnswer - 8);
    while (!reason.empty() && !isUtf8(reason)) reason.pop_back();  // a character cut in two goes
    return std::string(refused) + (reason.empty() ? "" : " " + reason) + "\n";
}

enum class Connected { yes, nobody, failed };

// Whether an instance listens at the address now.
Connected connectTo(int fd, const sockaddr_un& address) {
    while (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINTR) continue;
        // ECONNREFUSED means a socket file that nobody listens on, ENOENT no file at all. With any
        // other error it is unknown whether an instance runs, and callers read errno for the
        // reason.
        return errno == ECONNREFUSED || errno == ENOENT ? Connected::nobody : Connected::failed;
    }
    return Connected::yes;
}

// A folder of the user's own that nobody else may enter.
bool privateFolder(const fs::path& folder) {
    struct stat info{};
    // lstat does not follow links, so a symbolic link to a folder fails the folder test. The mask
    // 077 covers every permission of group and others: 0700 passes, 0750 does not.
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

std::string notAMessage() {
    return "not one printable line of at most " + std::to_string(InstanceChannel::maximumMessageBytes) + " bytes";
}

}  // namespace instance_channel

namespace ic = instance_channel;

// A sender being served: what it sent so far and when its time is up.
struct InstanceChannel::Sender {
    // Closes together with the sender, so dropping a Sender from the list hangs up on it.
    ic::Descriptor connection;
    std::string bytes;
    // Set once on admission; bytes that trickle in do not extend it.
    ic::SteadyClock::time_point deadline;
};

std::string InstanceChannel::socketName(const fs::path& profile) {
    std::error_code ec;
    // The weak form also resolves a path whose last parts do not exist yet, so the name can be
    // worked out before the profile folder is made.
    fs::path full = fs::weakly_canonical(fs::absolute(profile, ec), ec);
    if (ec) full = profile.lexically_normal();
    return "pellix-" + stableDigest(full.string()) + ".sock";
}

Result<fs::path> InstanceChannel::userSocketPath(const fs::path& profile) {
    const std::string name = socketName(profile);
    // An unset or empty variable, or a folder that others may enter, leads to the temporary folder
    // below.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && ic::privateFolder(runtime))
        return fs::path(runtime) / name;
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec) / ("pellix-" + std::to_string(::getuid()));
    if (ec) return Error{"no temporary folder for the instance socket: " + ec.message()};
    // A folder that is already there is fine at this point, but mkdir then says nothing about its
    // owner or permissions, so the check after it is needed in both cases.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Error{ic::systemError("cannot make " + folder.string())};
    if (!ic::privateFolder(folder))
        return Error{folder.string() + " is not a folder of this user's that only this user may enter"};
    return folder / name;
}

bool InstanceChannel::acceptable(const std::string& message) {
    if (message.empty() || message.size() > maximumMessageBytes) return false;
    for (std::size_t i = 0; i < message.size();) {
        const unsigned char c = static_cast<unsigned char>(message[i]);
        // This also refuses a line end inside the message, which is what marks its end on the
        // socket.
        if (c < 0x20 || c == 0x7F) return false;
        // Steps over whole characters, so the check above looks at the first byte of each; a
        // length of 0 refuses the message.
        const std::size_t length = utf8Length(message, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

Result<std::unique_ptr<InstanceChannel>> InstanceChannel::listen(const fs::path& socket, Receiver receiver, Judge judge,
                                                                 Limits limits) {
    auto address = ic::addressOf(socket);
    if (!address) return Error{address.error()};
    ic::Descriptor listener = ic::streamSocket();
    if (listener.get() < 0) return Error{ic::systemError("cannot make a socket")};
    // Binds at most twice: a second try follows only when a left-over socket file was removed, and
    // a path still in use after that is an error.
    for (bool retried = false;;) {
        if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) break;
        if (errno != EADDRINUSE || retried) return Error{ic::systemError("cannot listen at " + socket.string())};
        retried = true;
        // Something is there: a live instance, or the socket file of one that crashed.
        struct stat info{};
        // Only a socket may be removed further down; an ordinary file or a link at the path stays
        // untouched.
        if (::lstat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
            return Error{socket.string() + " exists and is not a socket; not replacing it"};
        // Connecting tells a live instance from a left-over file, as the file looks the same in
        // both cases. A live instance sees this probe close without a message.
        ic::Descriptor probe = ic::streamSocket();
        switch (ic::connectTo(probe.get(), *address)) {
            case ic::Connected::yes:
                return Error{"another instance is running at " + socket.string()};
            case ic::Connected::failed:
                return Error{ic::systemError("cannot tell whether an instance runs at " + socket.string())};
            // The break at the end leaves only the switch, and the loop then binds again. A file
            // that is already gone is no error, since the path is free either way.
            case ic::Connected::nobody:
                log("InstanceChannel:: taking over the socket left at " + socket.string());
                if (::unlink(socket.c_str()) != 0 && errno != ENOENT)
                    return Error{ic::systemError("cannot remove the old socket " + socket.string())};
                break;
        }
    }
    ::chmod(socket.c_str(), 0600);
    // Senders are taken as they come, so the queue of connections not yet taken stays short.
    if (::fcntl(listener.get(), F_SETFL, O_NONBLOCK) != 0 || ::listen(listener.get(), SOMAXCONN) != 0) {
        ::unlink(socket.c_str());
        return Error{ic::systemError("cannot listen at " + socket.string())};
    }
    // The serving thread may wait in poll() with no time limit; a byte in this pipe is how the
    // destructor wakes it.
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        ::unlink(socket.c_str());
        return Error{ic::systemError("cannot make the channel's wake-up pipe")};
    }
    // admit() lets senders.front() go when the list is full, so a limit of 0 would make it reach
    // into an empty list.
    limits.connections = std::max<std::size_t>(limits.connections, 1);
    // The plain descriptors pass to the channel here, and its destructor closes them.
    return std::unique_ptr<InstanceChannel>(new InstanceChannel(socket, listener.release(), wake[0], wake[1],
                                                                std::move(receiver), std::move(judge), limits));
}

InstanceChannel::InstanceChannel(fs::path path, int listener, int wakeRead, int wakeWrite, Receiver receiver, Judge judge,
                                 Limits limits)
    : path_(std::move(path)),
      listener_(listener),
      wakeRead_(wakeRead),
      wakeWrite_(wakeWrite),
      receiver_(std::move(receiver)),
      judge_(std::move(judge)),
      limits_(limits) {
    // Started in the constructor's body, when all members are set, because serve() uses them at
    // once.
    thread_ = std::thread([this] { serve(); });
}

InstanceChannel::~InstanceChannel() {
    *open_ = false;
    // The value does not matter; serve() only looks at whether the pipe has something to read.
    const char stop = 1;
    while (::write(wakeWrite_, &stop, 1) < 0 && errno == EINTR) {
    }
    // The thread must have ended before the descriptors are closed: it still polls them, and a
    // closed number can be given to another file.
    thread_.join();
    ::unlink(path_.c_str());
    ::close(listener_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

// Runs on the channel's thread until the pipe wakes it or poll() fails. In each round it waits,
// serves the senders it had, and only then takes new ones.
void InstanceChannel::serve() {
    std::vector<Sender> senders;
    std::vector<pollfd> watched;
    for (;;) {
        // The order is fixed: listener at 0, pipe at 1, and sender i at i + 2.
        watched.assign({{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}});
        for (const Sender& sender : senders) watched.push_back({sender.connection.get(), POLLIN, 0});
        int timeout = -1;  // milliseconds to the first sender's deadline
        if (!senders.empty()) {
            const auto first = std::min_element(senders.begin(), senders.end(), [](const Sender& a, const Sender& b) {
                                   return a.deadline < b.deadline;
                               })->deadline;
            // Rounded up, because 0.4 ms rounded down to 0 would make poll() return at once, over
            // and over, until the deadline.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(first - ic::SteadyClock::now()).count();
            // A deadline already past gives 0, an immediate return. The upper bound keeps the
            // value within int; a longer wait just takes another round.
            timeout = static_cast<int>(std::clamp<long long>(wait, 0, 60'000));
        }
        if (::poll(watched.data(), watched.size(), timeout) < 0) {
            if (errno == EINTR) continue;
            log(ic::systemError("InstanceChannel:: stopped listening"));
            return;
        }
        if (watched[1].revents) return;
        const auto now = ic::SteadyClock::now();
        // Those who stay are moved over in their old order, longest waiting first, which admit()
        // relies on. The others are closed when this list replaces the old one.
        std::vector<Sender> waiting;
        for (std::size_t i = 0; i < senders.size(); ++i) {
            Sender& sender = senders[i];
            // A sender that has sent part of its message still goes through the deadline check
            // below.
            if (watched[i + 2].revents && read(sender)) continue;
            if (now >= sender.deadline) {
                log("InstanceChannel:: let go of a sender that sent no whole message in time");
                ic::answerWith(sender.connection.get(), ic::answerLine("no whole message arrived in time"));
                continue;
            }
            waiting.push_back(std::move(sender));
        }
        senders = std::move(waiting);
        // Comes last because admit() changes the list, and its positions would no longer match
        // those in watched.
        if (watched[0].revents & POLLIN) admit(senders);
    }
}

void InstanceChannel::admit(std::vector<Sender>& senders) {
    // Takes connections until none is left; the listener does not block, so EAGAIN ends the loop.
    for (;;) {
        ic::Descriptor connection(::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (connection.get() < 0) {
            // ECONNABORTED means that one sender gave up before it was taken; others may still be
            // queued.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) log(ic::systemError("InstanceChannel:: cannot take a connection"));
            return;
        }
        ucred peer{};
        socklen_t size = sizeof peer;
        // The kernel supplies the user id of the other end, so it does not rest on anything the
        // sender says. When it cannot be had, the connection is dropped as well.
        if (::getsockopt(connection.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
            log("InstanceChannel:: refused a connection from another user");
            continue;
        }
        if (senders.size() >= limits_.connections) {
            // The sender that has waited longest is the likeliest to be idle.
            log("InstanceChannel:: too many senders at once; letting the one that waited longest go");
            // The answer goes out before the erase, which closes the connection. With a limit of
            // 16, the 17th sender pushes out the first.
            ic::answerWith(senders.front().connection.get(), ic::answerLine("too many senders at once"));
            senders.erase(senders.begin());
        }
        const auto deadline = ic::SteadyClock::now() + std::chrono::duration_cast<ic::SteadyClock::duration>(
                                                           std::chrono::duration<double>(limits_.readSeconds));
        senders.push_back({std::move(connection), {}, deadline});
    }
}

bool InstanceChannel::read(Sender& sender) {
    // The sender's whole message, up to its close: one line with its end. Reading stops past the
    // limit, so a longer message is refused unread.
    char chunk[1024];
    for (;;) {
        const ssize_t n = ::recv(sender.connection.get(), chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            sender.bytes.append(chunk, static_cast<std::size_t>(n));
            // One byte over the maximum is allowed for the line end: 8193 bytes read on, 8194 are
            // refused.
            if (sender.bytes.size() <= maximumMessageBytes + 1) continue;
            ic::answerWith(sender.connection.get(), ic::answerLine(ic::notAMessage()));
            log("InstanceChannel:: refused a message that is " + ic::notAMessage());
            return true;
        }
        // The sender has closed its writing half, so the message is complete, and the answer can
        // still go back the other way.
        if (n == 0) {
            answer(sender);
            return true;
        }
        if (errno == EINTR) continue;
        // False when there is just nothing to read yet, which keeps the sender waiting for more.
        return errno != EAGAIN && errno != EWOULDBLOCK;  // a broken connection has nobody to answer
    }
}

void InstanceChannel::answer(Sender& sender) {
    std::string message = std::move(sender.bytes);
    // Bytes after the line end (however they were cut into packets) make it no message.
    const bool complete = !message.empty() && message.find('\n') == message.size() - 1;
    // "open\n" has its first line end at 4, the last place, and becomes "open"; "a\nb\n" has it at
    // 1 and not at 3, so it is refused.
    if (complete) message.pop_back();
    // The judge sees only messages that have passed acceptable().
    std::optional<std::string> refusal;
    if (!complete || !acceptable(message))
        refusal = ic::notAMessage();
    else if (judge_)
        refusal = judge_(message);
    if (refusal) {
        log("InstanceChannel:: refused a message: " + *refusal);
        ic::answerWith(sender.connection.get(), ic::answerLine(*refusal));
        return;
    }
    // Sent before the receiver runs, so the sender learns that its message was taken, not what
    // came of it.
    ic::answerWith(sender.connection.get(), ic::taken);
    // Captures copies and no pointer to the channel, which may be destroyed before the main queue
    // gets here. The shared flag outlives it and tells.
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
            // Kept apart from an error so that the caller can tell that no instance is there.
            return false;
        case ic::Connected::failed:
            return Error{ic::systemError("cannot reach the instance at " + socket.string())};
        case ic::Connected::yes:
            break;
    }
    ic::setTimeouts(connection.get());
    // The line is followed by closing the writing half: read() answers only at the end of the
    // stream, so without that both sides would wait until a time limit.
    if (!ic::sendAll(connection.get(), message + "\n")) return Error{ic::systemError("cannot send to the running instance")};
    ::shutdown(connection.get(), SHUT_WR);
    std::string reply;
    char chunk[256];
    // The answer may arrive in pieces, so reading goes on to its line end, up to the longest
    // answer accepted.
    while (reply.find('\n') == std::string::npos && reply.size() < ic::longestAnswer) {
        const ssize_t n = ::recv(connection.get(), chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        reply.append(chunk, static_cast<std::size_t>(n));
    }
    if (reply == ic::taken) return true;
    // Whatever follows the line end makes the reply no proper refusal.
    if (reply.starts_with(ic::refused) && reply.find('\n') == reply.size() - 1) {
        // Drops "NO" and the line end: "NO busy\n" has 8 characters, so 5 are kept from position
        // 2, " busy", and the blank goes next. A bare "NO\n" leaves an empty reason.
        std::string reason = reply.substr(2, reply.size() - 3);
        if (reason.starts_with(' ')) reason.erase(0, 1);
        // Only a printable line of the instance's own is passed on as its reason.
        if (!reason.empty() && acceptable(reason)) return Error{reason};
        return Error{"the running instance refused the message"};
    }
    return Error{"the running instance did not answer"};
}

}  // namespace pellix::core
