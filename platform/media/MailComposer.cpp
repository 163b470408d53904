/*
 * Delivers one mail either to the desktop's mail program or as an .eml file in the outbox folder.
 * presentOn copies the composer onto the mail queue, where deliver checks the recipients and
 * follows the one destination it was given; a mail program that fails makes the delivery failed.
 * The outcome is logged on that queue first and then reported on the main one. saveToOutbox can
 * also be called directly, because composing the message checks the recipients again.
 */
#include "platform/media/MailComposer.hpp"

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/core/Console.hpp"
#include "platform/core/DesktopPrograms.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Files.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/Uuid.hpp"
#include "platform/media/MailMessage.hpp"

namespace pellix::media {

namespace fs = std::filesystem;

namespace {
std::string hostName() {
    // The buffer starts zeroed and gethostname is offered one byte less than its size, so even a
    // name cut short ends in a null.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
    return name;
}

std::string userName() {
    // The user database may have no entry for this user id, as can happen in containers; the
    // sender address still needs something before its "@".
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name && *entry->pw_name) return entry->pw_name;
    return "user";
}

}  // namespace

MailRoute MailRoute::desktop() {
    MailRoute route;
    route.outbox = core::Paths::documents() / "Outbox";
    route.mailClient = core::desktopProgram("xdg-email");
    return route;
}

MailComposer::MailComposer(ContactUsContent content, MailRoute route)
    : content_(std::move(content)), route_(std::move(route)) {}

// Execute permission is tested at each call, so a program removed after the route was made no
// longer counts.
bool MailComposer::hasMailProgram() const { return route_.mailClient && ::access(route_.mailClient->c_str(), X_OK) == 0; }

bool MailComposer::isComponentEnabled() const {
    if (hasMailProgram()) return true;
    std::error_code ec;
    // Asking has a side effect: without a mail program the outbox folder is created here, as
    // making it is the test. A folder that already exists is no error.
    fs::create_directories(route_.outbox, ec);
    return !ec && fs::is_directory(route_.outbox, ec);
}

void MailComposer::presentOn(Completion completion, MailDestination destination) {
    // The work holds a copy of the whole composer, so the caller may drop its own as soon as this
    // returns.
    core::DispatchQueue::named(queueLabel).async([composer = *this, completion = std::move(completion), destination] {
        const MailDelivery delivery = composer.deliver(destination);
        switch (delivery.way) {
            case MailDelivery::Way::mailClient:
                core::log("Mail:: handed to the mail program");
                break;
            case MailDelivery::Way::outbox:
                core::log("Mail:: not sent; saved to " + delivery.detail);
                break;
            case MailDelivery::Way::failed:
                core::log("Mail:: not delivered: " + delivery.detail);
                break;
        }
        if (completion) core::DispatchQueue::main().async([completion, delivery] { completion(delivery); });
    });
}

MailDelivery MailComposer::deliver(MailDestination destination) const {
    // Recipients become command line arguments in runMailClient, where one with a leading dash
    // would be taken for an option. The first bad address fails the whole delivery. An empty list
    // passes here: compose refuses it for the outbox, while the mail program is started without a
    // recipient.
    for (const auto& address : content_.recipients)
        if (auto valid = MailMessage::checkAddress(address); !valid) return {MailDelivery::Way::failed, valid.error()};
    if (destination == MailDestination::mailProgram) {
        if (!route_.mailClient) return {MailDelivery::Way::failed, "no mail program is set up"};
        auto ran = runMailClient(*route_.mailClient);
        if (!ran) return {MailDelivery::Way::failed, ran.error()};
        return {MailDelivery::Way::mailClient, route_.mailClient->string()};
    }
    auto saved = saveToOutbox();
    if (!saved) return {MailDelivery::Way::failed, saved.error()};
    return {MailDelivery::Way::outbox, saved.value().string()};
}

core::Result<bool> MailComposer::runMailClient(const fs::path& client) const {
    // The mail program is given plain text, so the HTML body is flattened and the subject kept to
    // a single line.
    std::vector<std::string> args{"--utf8", "--subject", MailMessage::headerSafe(content_.subject), "--body",
                                  MailMessage::plainText(content_.htmlBody)};
    if (!content_.attachmentData.empty()) {
        // The mail program reads the file after we return, so it stays in the temporary folder,
        // which only this user may enter. Each message of a name hands over the same file, written
        // anew in one piece: messages leave no copies behind, and a mail program that reads the
        // file late finds it whole.
        auto temporary = core::Paths::temporary();
        if (!temporary) return core::Error{temporary.error()};
        auto folder = core::makePrivateFolder(temporary.value() / "mail-attachments");
        if (!folder) return core::Error{folder.error()};
        const fs::path file = folder.value() / MailMessage::attachmentName(content_.fileName);
        const std::string_view bytes(reinterpret_cast<const char*>(content_.attachmentData.data()), content_.attachmentData.size());
        if (auto written = core::writeFileAtomically(file, bytes); !written) return written;
        args.insert(args.end(), {"--attach", file.string()});
    }
    args.insert(args.end(), content_.recipients.begin(), content_.recipients.end());

    auto started = core::startDetached(client, args);
    if (!started) return core::Error{started.error()};
    const pid_t pid = started.value();
    int status = 0;
    // A signal can interrupt the wait while the program is still running; only other errors mean
    // that its exit status is lost.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return core::Error{"lost " + client.string() + ": " + std::strerror(errno)};
    // Only a normal exit with status 0 counts as handed over; a program ended by a signal does
    // not.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return core::Error{client.filename().string() + " failed with status " + std::to_string(WEXITSTATUS(status))};
    return true;
}

core::Result<fs::path> MailComposer::saveToOutbox() const {
    // One identifier names both the message and its file, so they can be matched later, and each
    // save gets a file of its own.
    const std::string id = core::makeUuidString();
    const std::string host = hostName();
    auto text =
        MailMessage::compose(content_, {userName() + "@" + host, std::chrono::system_clock::now(), id + "@" + host});
    if (!text) return core::Error{text.error()};
    std::error_code ec;
    fs::create_directories(route_.outbox, ec);
    if (ec) return core::Error{"cannot make the outbox " + route_.outbox.string() + ": " + ec.message()};
    const fs::path file = route_.outbox / ("mail-" + id + ".eml");
    if (auto written = core::writeFileAtomically(file, text.value(), core::Links::refused); !written)
        return core::Error{written.error()};
    return file;
}

}  // namespace pellix::media
