#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Result.hpp"
#include "platform/media/ContactUsContent.hpp"

namespace pellix::media {

// Where composed mail goes: the desktop's mail program through xdg-email when there is one,
// otherwise (or when it fails) a message file in an outbox folder.
struct MailRoute {
    std::optional<std::filesystem::path> mailClient;
    std::filesystem::path outbox;

    // xdg-email found in an absolute folder of PATH; the outbox "Outbox" in the user's Documents folder.
    static MailRoute desktop();
};

// Where a message goes: to the mail program, or into the outbox.
enum class MailDestination { mailProgram, outbox };

struct MailDelivery {
    enum class Way { mailClient, outbox, failed };
    Way way = Way::failed;
    std::string detail;  // the message file in the outbox, or why nothing was delivered
    bool delivered() const { return way != Way::failed; }
};

// The support framework's mail component: composes one message from its content.
class MailComposer {
public:
    using Completion = std::function<void(const MailDelivery&)>;
    // The queue that hands messages over.
    static constexpr const char* queueLabel = "pellix.mail";

    explicit MailComposer(ContactUsContent content, MailRoute route = MailRoute::desktop());

    // Whether mail can go anywhere: a mail program, or an outbox that can be made.
    bool isComponentEnabled() const;
    // Whether a mail program is there to take the message.
    bool hasMailProgram() const;
    const MailRoute& route() const { return route_; }
    // Hands the message over on a queue of its own (a mail program may stay open until the user
    // is done) and reports on the main queue. Says on the console where the message went.
    void presentOn(Completion completion, MailDestination destination);

    // The message written as an RFC 5322 file in the outbox.
    core::Result<std::filesystem::path> saveToOutbox() const;

private:
    MailDelivery deliver(MailDestination destination) const;
    core::Result<bool> runMailClient(const std::filesystem::path& client) const;

    ContactUsContent content_;
    MailRoute route_;
};

// The two components the app makes; they behave alike.
using ContactUs = MailComposer;
using EmailShare = MailComposer;

}  // namespace pellix::media
