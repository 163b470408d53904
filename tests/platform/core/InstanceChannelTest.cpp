/*
 * Exercises the Unix socket on which a running instance takes one-line messages from later
 * instances. Messages reach it by the real forward call, from a second process, or as raw bytes
 * from clients that break the protocol. The sender gets its answer as soon as the message is
 * judged, but the receiver is called on the main queue, so a test must run the loop before it
 * looks at what was received. To show that something did not arrive, tests run the loop until it
 * is idle.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/DispatchQueue.hpp"
#include "platform/core/InstanceChannel.hpp"
#include "tests/support/TestSupport.hpp"

// POSIX leaves this declaration to the program; no header is bound to provide it.
extern char** environ;

using namespace pellix;
using core::InstanceChannel;

namespace {

// Both variables carry the child's arguments and act as its switch: without them the second
// instance's test skips itself in an ordinary run.
constexpr const char* childSocketVariable = "PELLIX_TEST_CHANNEL_SOCKET";
constexpr const char* childMessageVariable = "PELLIX_TEST_CHANNEL_MESSAGE";

// The root is declared before the socket path because the path's initializer uses it. The receiver
// captures the fixture, so a channel must not outlive it; tests hold theirs in a local, which goes
// first.
struct Channel : ::testing::Test {
    test::TempRoot root;
    std::filesystem::path socket = root.path() / "pellix.sock";
    std::vector<std::string> received;

    // Returns null after recording the failure. An ASSERT macro cannot stand here because it
    // returns void from the enclosing function.
    std::unique_ptr<InstanceChannel> listen() {
        auto channel = InstanceChannel::listen(socket, [this](const std::string& m) { received.push_back(m); });
        EXPECT_TRUE(channel.ok()) << channel.error();
        return channel.ok() ? std::move(channel).value() : nullptr;
    }
    // Stops as soon as n messages are in, so a surplus one may still be queued. A test that rules
    // out extras runs the loop until idle afterwards.
    bool receivedCount(std::size_t n) {
        return core::RunLoop::runUntil([&] { return received.size() >= n; });
    }
};

// A client that sends raw bytes, as another program might, and reads the answer.
std::string sendRaw(const std::filesystem::path& socket, const std::string& bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return "no connection";
    }
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // One send may take only part of a long message, hence the loop. MSG_NOSIGNAL turns a
        // write to a closed peer into an error instead of a SIGPIPE that would end the whole test
        // program.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the instance stopped reading
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    // Shutting down only the writing side ends the message and leaves the socket open for the
    // answer. Seven bytes are kept at most: "OK\n" fits whole, while a longer refusal is cut but
    // still shows its leading "NO ".
    char reply[8] = {};
    const ssize_t n = ::recv(fd, reply, sizeof reply - 1, 0);
    ::close(fd);
    // Empty stands for a connection that ended or failed before an answer could be read.
    return n > 0 ? std::string(reply, static_cast<std::size_t>(n)) : "";
}

// Runs this test program again as a second instance that forwards one message.
int runSecondInstance(const std::filesystem::path& socket, const std::string& message) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(childSocketVariable) + "=" + socket.string());
    env.push_back(std::string(childMessageVariable) + "=" + message);
    std::vector<char*> envp;
    // Pointers are taken only once the list of strings is complete: a later push_back could move
    // the strings and leave these dangling. The null that follows ends the array, as the spawn
    // call requires.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Names the running test binary whatever folder or path it was started from.
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=SecondInstance.ForwardsItsMessage";
    char* argv[] = {program.data(), filter.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    // A skipped test also exits with 0, so a caller has to check that the message arrived as well.
    // -1 covers a child that could not be started or was ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs only inside the second instance started above.
TEST(SecondInstance, ForwardsItsMessage) {
    const char* socket = std::getenv(childSocketVariable);
    const char* message = std::getenv(childMessageVariable);
    if (!socket || !message) GTEST_SKIP() << "runs as the second instance only";
    auto sent = InstanceChannel::forward(socket, message);
    ASSERT_TRUE(sent.ok()) << sent.error();
    EXPECT_TRUE(sent.value());
}

// The test thread sits in waitpid until the child has had its answer and ended, so the channel has
// to accept and answer without the main queue. The receiver runs only when the loop does, in
// receivedCount.
TEST_F(Channel, ASecondProcessHandsItsLinkToTheRunningInstanceOnTheMainQueue) {
    auto channel = listen();
    ASSERT_EQ(runSecondInstance(socket, "pellix://contactus"), 0);
    ASSERT_TRUE(receivedCount(1));
    EXPECT_EQ(received, std::vector<std::string>{"pellix://contactus"});
    struct stat info{};
    ASSERT_EQ(::stat(socket.c_str(), &info), 0);
    // The mask 077 picks the group and other bits: mode 0600 gives 0 and passes, 0660 gives 060
    // and fails.
    EXPECT_EQ(info.st_mode & 077, 0u) << "only the user may reach the socket";
}

// Finding nobody listening is an ordinary outcome, a successful result holding false, and not an
// error. That lets a caller tell it from a message that was refused.
TEST_F(Channel, WithNoInstanceListeningForwardingSaysSoAndASecondListenerIsRefused) {
    auto none = InstanceChannel::forward(socket, "pellix://rate");
    ASSERT_TRUE(none.ok()) << none.error();
    EXPECT_FALSE(none.value());

    auto first = listen();
    auto second = InstanceChannel::listen(socket, [](const std::string&) {});
    EXPECT_FALSE(second.ok()) << "one instance listens at a time";
    auto sent = InstanceChannel::forward(socket, "pellix://rate");
    ASSERT_TRUE(sent.ok()) << sent.error();
    EXPECT_TRUE(sent.value()) << "the refused listener left the first one's socket in place";
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(socket)) << "a closed channel removes its socket";
}

TEST_F(Channel, AChannelClosedBeforeTheMainQueueRunsDeliversNothing) {
    auto channel = listen();
    auto sent = InstanceChannel::forward(socket, "pellix://rate");
    ASSERT_TRUE(sent.ok() && sent.value());
    // The sender has already been told that its message was taken, yet the delivery still waits on
    // the main queue. Closing the channel must cancel it, or the receiver would be called after
    // its owner is gone.
    channel.reset();  // whoever listened is gone
    core::RunLoop::runUntilIdle();
    EXPECT_TRUE(received.empty());
}

TEST_F(Channel, TheSocketOfACrashedInstanceIsTakenOverButNothingElseIsReplaced) {
    {
        // A crashed instance leaves its bound socket file behind with nobody listening.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket.c_str());
        // Binding creates the socket file and closing the descriptor does not remove it. As listen
        // was never called on it, a connection to it is refused, which sets it apart from the live
        // socket that a second listener must respect.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    ASSERT_TRUE(std::filesystem::is_socket(socket));
    auto channel = listen();
    ASSERT_NE(channel, nullptr);
    ASSERT_TRUE(InstanceChannel::forward(socket, "pellix://notification").value());
    ASSERT_TRUE(receivedCount(1));

    channel.reset();
    // The reset has removed the socket, so the name is free for an ordinary file. The temporary
    // stream closes at the end of the statement, before the channel looks at the path.
    std::ofstream(socket) << "a user's file";
    EXPECT_FALSE(InstanceChannel::listen(socket, [](const std::string&) {}).ok());
    EXPECT_TRUE(std::filesystem::is_regular_file(socket)) << "a file that is not a socket is left alone";
}

TEST_F(Channel, LongOrBinaryInputIsRefusedAndTheChannelGoesOnListening) {
    auto channel = listen();
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The NUL case gives its length, 16, because a string built from the bare literal would stop
    // after the 13 bytes before the NUL. The bytes ff and fe occur nowhere in valid UTF-8.
    const std::vector<Case> cases{
        {"a megabyte without a line end", std::string(1 << 20, 'a')},
        {"one byte over the limit", std::string(InstanceChannel::maximumMessageBytes + 1, 'a') + "\n"},
        {"a NUL byte", std::string("pellix://rate\0x\n", 16)},
        {"a control character", "pellix://ra\x1bte\n"},
        {"invalid UTF-8", "pellix://r\xff\xfe\n"},
        {"two lines", "pellix://rate\npellix://contactus\n"},
        {"nothing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reply = sendRaw(socket, c.bytes);
        // An empty reply passes because an instance that stops reading may be gone before its
        // answer is read. "no connection" does not pass, so a channel that died on an earlier case
        // is noticed.
        EXPECT_TRUE(reply.starts_with("NO ") || reply.empty()) << reply;
        EXPECT_FALSE(InstanceChannel::forward(socket, c.bytes).ok()) << "the sender refuses it too";
    }
    // The limit counts the message without its line end: this one sends maximumMessageBytes plus
    // one byte and is taken.
    EXPECT_EQ(sendRaw(socket, std::string(InstanceChannel::maximumMessageBytes, 'a') + "\n"), "OK\n")
        << "a message of exactly the limit crosses";
    EXPECT_EQ(sendRaw(socket, "pellix://newcontent?category=Summer+Hats\n"), "OK\n");
    ASSERT_TRUE(receivedCount(2));
    // The line end belongs to the transfer and is stripped before the receiver sees the message.
    EXPECT_EQ(received.back(), "pellix://newcontent?category=Summer+Hats");
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(received.size(), 2u) << "nothing refused reached the receiver";
}

// A sender that connects and says nothing more than the bytes given, as a stuck or hostile program
// might. Its connection does not wait: when the instance takes no more connections it has none.
class IdleSender {
public:
    IdleSender(const std::filesystem::path& socket, const std::string& bytes = "")
        : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket.c_str());
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // Counts as connected only if the opening bytes went out whole as well, so a test that
        // checks it knows they were sent.
        if (connected_ && !bytes.empty()) connected_ = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    ~IdleSender() { ::close(fd_); }
    IdleSender(const IdleSender&) = delete;
    IdleSender& operator=(const IdleSender&) = delete;

    bool connected() const { return connected_; }
    // What the instance says before it lets the sender go; "no answer" when it keeps it beyond
    // any reasonable wait.
    std::string answer() const {
        std::string said;
        char chunk[256];
        // Collects until the instance closes the connection, so a returned text also proves that
        // the sender was let go. The socket does not block, so without the poll an early recv
        // would fail at once and look like the end. The limit of 60,000 ms applies to each wait,
        // not to the total.
        for (;;) {
            pollfd wait{fd_, POLLIN, 0};
            if (::poll(&wait, 1, 60'000) != 1) return "no answer";
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return said;
            said.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    int fd_;
    bool connected_ = false;
};

TEST_F(Channel, SendersThatSayNothingHoldUpNoOtherSender) {
    // Nine fill the queue of connections a one-at-a-time instance would keep; forty are more than
    // the channel serves at once.
    for (const int idle : {9, 40}) {
        SCOPED_TRACE(std::to_string(idle) + " idle senders");
        // The fixture lives through both rounds, so the first round's messages would otherwise
        // count in the second.
        received.clear();
        auto channel = listen();
        std::vector<std::unique_ptr<IdleSender>> senders;
        // Even senders stay silent and odd ones stop in the middle of a line: of nine, five say
        // nothing and four send a fragment. Holding them in the list keeps their sockets open
        // while the real messages are forwarded.
        for (int i = 0; i < idle; ++i) senders.push_back(std::make_unique<IdleSender>(socket, i % 2 ? "pellix://ra" : ""));
        for (const std::string link : {"pellix://rate", "pellix://contactus"}) {
            auto sent = InstanceChannel::forward(socket, link);
            ASSERT_TRUE(sent.ok()) << sent.error();
            EXPECT_TRUE(sent.value());
        }
        ASSERT_TRUE(receivedCount(2));
        EXPECT_EQ(received, (std::vector<std::string>{"pellix://rate", "pellix://contactus"}));
    }
}

TEST_F(Channel, ASenderIsLetGoOnceItsTimeIsUpWithoutAWholeMessage) {
    auto channel = InstanceChannel::listen(socket, [this](const std::string& m) { received.push_back(m); }, {},
                                           {.readSeconds = 0.05, .connections = 4});
    ASSERT_TRUE(channel.ok()) << channel.error();
    // The second text is a complete line, yet it meets the same refusal, because the end of the
    // sender's stream is what completes a message.
    for (const std::string sent : {"", "pellix://rate\n"}) {
        SCOPED_TRACE(sent);
        IdleSender idle(socket, sent);  // never closes its side
        ASSERT_TRUE(idle.connected());
        EXPECT_EQ(idle.answer(), "NO no whole message arrived in time\n");
    }
    core::RunLoop::runUntilIdle();
    EXPECT_TRUE(received.empty()) << "a message is whole only once its sender closes its side";
}

TEST_F(Channel, TheInstancesVerdictAndItsReasonReachTheSender) {
    auto channel = InstanceChannel::listen(
        socket, [this](const std::string& m) { received.push_back(m); },
        [](const std::string& m) -> std::optional<std::string> {
            // No value takes the message; a string refuses it and is the reason. The empty string
            // for "quiet" is still a value, so it refuses without a reason and the sender gets a
            // general wording instead.
            if (m.starts_with("pellix://")) return std::nullopt;
            return m == "quiet" ? "" : "only pellix links are taken";
        });
    ASSERT_TRUE(channel.ok()) << channel.error();
    struct Case {
        std::string message;
        std::optional<std::string> refusal;  // none: taken
    } cases[] = {
        {"pellix://rate", std::nullopt},
        {"https://example.org/", "only pellix links are taken"},
        {"quiet", "the running instance refused the message"},
        {"pellix://contactus", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto sent = InstanceChannel::forward(socket, c.message);
        // A refusal makes the result an error, unlike the plain false for an absent instance.
        EXPECT_EQ(sent.ok(), !c.refusal);
        if (c.refusal) {
            EXPECT_EQ(sent.error(), *c.refusal);
        }
    }
    ASSERT_TRUE(receivedCount(2));
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(received, (std::vector<std::string>{"pellix://rate", "pellix://contactus"})) << "only what was taken arrives";
}

TEST(InstanceSocketPath, IsInAFolderOnlyTheUserMayEnter) {
    auto path = InstanceChannel::userSocketPath(std::filesystem::temp_directory_path() / "profile");
    ASSERT_TRUE(path.ok()) << path.error();
    struct stat info{};
    // The stat succeeds only if the folder exists by now, so asking for the path must also provide
    // its folder.
    ASSERT_EQ(::stat(path.value().parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_EQ(info.st_mode & 077, 0u);
}

// Apps of two data folders never meet on one socket, however long the folders' names; one folder
// however spelled is one socket, short enough for a socket address.
TEST(InstanceSocketPath, FollowsTheProfileFolderWhateverItsSpelling) {
    test::TempRoot root;
    const std::filesystem::path profile = root.path() / "data" / "pellix";
    std::filesystem::create_directories(profile);
    std::filesystem::create_directory_symlink(root.path() / "data", root.path() / "linked");
    const std::string name = InstanceChannel::socketName(profile);
    // Spellings must be resolved, not compared as text: one goes through a link, another through
    // "x", which does not exist. The differing ones share a prefix or the last folder name, so
    // neither alone can decide the socket's name. The 300-byte name is longer than the 255 bytes
    // usual Linux file systems allow, so a name must come out even for a folder that cannot exist.
    struct Case {
        std::filesystem::path spelling;
        bool same;
    } cases[] = {
        {profile / "", true},
        {root.path() / "data" / "." / "pellix", true},
        {root.path() / "data" / "x" / ".." / "pellix", true},
        {root.path() / "linked" / "pellix", true},
        {root.path() / "data" / "pellix2", false},
        {root.path() / "other" / "pellix", false},
        {root.path() / std::string(300, 'd') / "pellix", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spelling.string());
        EXPECT_EQ(InstanceChannel::socketName(c.spelling) == name, c.same);
        // A fixed bound, even for the 300-byte folder, leaves room for the folder in front: a
        // socket address holds 108 bytes on Linux.
        EXPECT_LT(InstanceChannel::socketName(c.spelling).size(), 40u);
    }
}

}  // namespace
