/*
 * Checks the text of a mail message as it is composed, and where a composer delivers it. The
 * message tests work on strings alone: fixed content and a fixed envelope go in, and headers,
 * decoded parts and refusals are read back. The composer tests use a temporary folder and a shell
 * script in place of xdg-email, which leaves its arguments in a file. A delivery is started, the
 * run loop turns until the answer comes, and then the answer, the outbox and that file are
 * examined. The last test changes PATH and the working folder for the whole process and restores
 * both before its checks.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/DispatchQueue.hpp"
#include "platform/media/MailComposer.hpp"
#include "platform/media/MailMessage.hpp"
#include "tests/support/MailAttachment.hpp"
#include "tests/support/TerminalCapture.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::media {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CRLF and NUL bytes as they are; a file that cannot be opened reads as an empty
// string.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The header block of a message, one entry per line.
std::vector<std::string> headerLines(const std::string& message) {
    std::vector<std::string> lines;
    // The first blank line ends the headers; without one, the whole message is taken. Lines are
    // split at the line feed and so keep their carriage return, except the last, whose line end
    // belongs to the blank line cut off here.
    const auto end = message.find("\r\n\r\n");
    std::istringstream in(message.substr(0, end));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

ContactUsContent supportMail() {
    ContactUsContent content;
    content.recipients = {"support@example.com"};
    content.subject = "Feedback for Pellix";
    content.htmlBody = "<p><br></p><p><br></p>";
    // Zero bytes in the middle show up any step that would treat the attachment as a C string and
    // stop early.
    content.attachmentData = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0xFF, 0xD9};
    content.fileName = "spec.jpg";
    return content;
}

// Fixed values make the output predictable: time 0 gives the 1970 date, and the ID turns up in
// both the Message-ID header and the part boundary.
const MailEnvelope kEnvelope{"me@host", std::chrono::system_clock::from_time_t(0), "ID-1@host"};

TEST(MailMessageTest, ComposesADraftWithTheBodyAndTheAttachment) {
    const auto composed = MailMessage::compose(supportMail(), kEnvelope);
    ASSERT_TRUE(composed.ok()) << composed.error();
    const std::string& m = composed.value();
    const auto headers = headerLines(m);
    for (const char* expected : {"From: me@host\r", "To: support@example.com\r", "Subject: Feedback for Pellix\r",
                                 "Date: Thu, 01 Jan 1970 00:00:00 +0000\r", "Message-ID: <ID-1@host>\r",
                                 "MIME-Version: 1.0\r", "X-Unsent: 1\r"})
        EXPECT_NE(std::find(headers.begin(), headers.end(), expected), headers.end()) << expected;
    // Looks at the first line end only: the first line feed must sit one place after the first
    // CRLF begins, so a bare line feed ahead of it fails.
    EXPECT_EQ(m.find("\n", 0), m.find("\r\n", 0) + 1);  // lines end in CRLF

    const auto html = m.find("Content-Type: text/html; charset=UTF-8");
    const auto attachment = m.find("Content-Type: image/jpeg; name=\"spec.jpg\"");
    // Both must be found before they serve as starting points for the slices below.
    ASSERT_NE(html, std::string::npos);
    ASSERT_NE(attachment, std::string::npos);
    // The part's data starts after its own blank line, 4 characters long, and runs to the next
    // boundary. Base64 has no hyphen, so the search for the boundary cannot stop inside the data.
    const auto bodyStart = m.find("\r\n\r\n", html) + 4;
    const auto bodyBytes = test::decodedBase64(m.substr(bodyStart, m.find("--=_pellix_", bodyStart) - bodyStart));
    EXPECT_EQ(std::string(bodyBytes.begin(), bodyBytes.end()), "<p><br></p><p><br></p>");
    const auto dataStart = m.find("\r\n\r\n", attachment) + 4;
    EXPECT_EQ(test::decodedBase64(m.substr(dataStart, m.find("--=_pellix_", dataStart) - dataStart)),
              supportMail().attachmentData);
    EXPECT_NE(m.find("Content-Disposition: attachment; filename=\"spec.jpg\""), std::string::npos);
    EXPECT_NE(m.rfind("--=_pellix_ID-1@host--\r\n"), std::string::npos);
}

TEST(MailMessageTest, OutsideTextCannotAddHeaders) {
    auto content = supportMail();
    content.subject = "Hello\r\nBcc: everyone@example.com";
    content.fileName = "../\"x\r\nX-Evil: 1\".jpg";
    const auto composed = MailMessage::compose(content, kEnvelope);
    ASSERT_TRUE(composed.ok());
    // rfind from position 0 matches only at the start of a line. The text of the subject may still
    // hold "Bcc:", as long as it does not begin a header.
    for (const auto& line : headerLines(composed.value())) EXPECT_NE(line.rfind("Bcc:", 0), 0u) << line;
    // Searched in the whole message, since the file name is written in the headers of a part,
    // below the block that headerLines returns.
    EXPECT_EQ(composed.value().find("\nX-Evil"), std::string::npos);

    // Text beyond ASCII has to leave as a Base64 encoded word, because a plain header line cannot
    // carry it.
    content.subject = "Avis à l'équipe — merci";
    const auto encoded = MailMessage::compose(content, kEnvelope);
    ASSERT_TRUE(encoded.ok());
    EXPECT_NE(encoded.value().find("Subject: =?UTF-8?B?"), std::string::npos);
}

TEST(MailMessageTest, OnlyPlainAddressesAreRecipients) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"support@example.com", true},
        {"first.last+tag@mail.example.org", true},
        {"-oProxyCommand@x.org", false},
        {"a@b.com,c@d.com", false},
        {"a b@c.com", false},
        {"no-at-sign", false},
        {"a@b.com\r\nBcc: c@d", false},
        {"@example.com", false},
        {"a@", false},
        {"Name <a@b.com>", false},
    };
    for (const auto& [address, ok] : cases) EXPECT_EQ(MailMessage::checkAddress(address).ok(), ok) << address;
    auto content = supportMail();
    // One bad address refuses the whole message, although a good one stands beside it; an empty
    // list is refused too.
    content.recipients.push_back("a@b.com;c@d.com");
    EXPECT_FALSE(MailMessage::compose(content, kEnvelope).ok());
    content.recipients.clear();
    EXPECT_FALSE(MailMessage::compose(content, kEnvelope).ok());
}

TEST(MailMessageTest, PlainTextAndAttachmentNames) {
    // The break and the end of the paragraph give one line feed each, so an empty paragraph
    // becomes two.
    EXPECT_EQ(MailMessage::plainText("<p><br></p><p>Hi &amp; bye</p>"), "\n\nHi & bye\n");
    // Entities must be decoded after the tags are removed, or the escaped <c> would be dropped as
    // a tag.
    EXPECT_EQ(MailMessage::plainText("a<BR/>b &lt;c&gt;"), "a\nb <c>");
    EXPECT_EQ(MailMessage::attachmentName("spec.jpg"), "spec.jpg");
    EXPECT_EQ(MailMessage::attachmentName("../../etc/passwd"), "passwd");
    EXPECT_EQ(MailMessage::attachmentName("a\"b.jpg"), "ab.jpg");
    EXPECT_EQ(MailMessage::attachmentName(""), "attachment");
    EXPECT_EQ(MailMessage::attachmentName(".."), "attachment");
}

class MailComposerTest : public ::testing::Test {
protected:
    fs::path outbox() const { return root_.path() / "outbox"; }
    // The script echoes this inside single quotes, so it must not contain one.
    static constexpr const char* printed = "xdg-email: no method available for opening mailto:";
    // A stand-in for xdg-email that records its arguments, each ended by a NUL, prints on both its
    // outputs as xdg-email does without a mail program, and exits with the code.
    fs::path fakeMailClient(int exitCode) const {
        const fs::path script = root_.path() / "xdg-email";
        // The arguments are recorded before the exit, so a failing program leaves args.txt too and
        // the file's existence tells whether it ran. The stream closes at the end of the
        // statement, since Linux will not run a file still open for writing.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"" +
                                     (root_.path() / "args.txt").string() + "\"\necho '" + printed + "'\necho '" +
                                     printed + "' >&2\nexit " + std::to_string(exitCode) + "\n";
        ::chmod(script.c_str(), 0755);
        return script;
    }
    std::vector<std::string> recordedArguments() const {
        // Splitting at NUL keeps line feeds inside an argument, such as the body's four; if the
        // program never ran, the list is empty.
        std::ifstream in(root_.path() / "args.txt");
        std::vector<std::string> args;
        for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
        return args;
    }
    static MailDelivery deliver(MailComposer& composer, MailDestination destination) {
        std::optional<MailDelivery> delivered;
        composer.presentOn([&](const MailDelivery& d) { delivered = d; }, destination);
        // The callback writes to a local of this function, so the wait belongs here. Should no
        // answer come within the limit, the expectation fails and a default delivery is returned.
        EXPECT_TRUE(core::RunLoop::runUntil([&] { return delivered.has_value(); }, 20));
        return delivered.value_or(MailDelivery{});
    }

    test::TempRoot root_;
};

TEST_F(MailComposerTest, WithoutAMailProgramTheMessageLandsInTheOutbox) {
    MailComposer composer(supportMail(), {std::nullopt, outbox()});
    EXPECT_TRUE(composer.isComponentEnabled());
    const auto delivery = deliver(composer, MailDestination::outbox);
    ASSERT_EQ(delivery.way, MailDelivery::Way::outbox) << delivery.detail;
    // For the outbox, detail holds the path of the written message.
    EXPECT_EQ(fs::path(delivery.detail).parent_path(), outbox());
    EXPECT_EQ(fs::path(delivery.detail).extension(), ".eml");
    EXPECT_EQ(readText(delivery.detail).rfind("From: ", 0), 0u);
    // Exactly one entry: no second copy or working file stays beside the message.
    EXPECT_EQ(std::distance(fs::directory_iterator(outbox()), {}), 1);
}

TEST_F(MailComposerTest, AMailProgramGetsEachTextAsOneArgument) {
    auto content = supportMail();
    // Were a shell to expand this subject, it would create a file named pwned in the working
    // folder, which is looked for below.
    content.subject = "Feedback; $(touch pwned) `id`";
    MailComposer composer(content, {fakeMailClient(0), outbox()});
    const auto delivery = deliver(composer, MailDestination::mailProgram);
    ASSERT_EQ(delivery.way, MailDelivery::Way::mailClient) << delivery.detail;
    const auto args = recordedArguments();
    // One flag, three options with a value each and one recipient: 1 + 3 * 2 + 1 = 8.
    ASSERT_EQ(args.size(), 8u);
    EXPECT_EQ(args[0], "--utf8");
    EXPECT_EQ(args[1], "--subject");
    EXPECT_EQ(args[2], "Feedback; $(touch pwned) `id`");
    EXPECT_EQ(args[3], "--body");
    // The body is two empty paragraphs, each turned into two line feeds by plainText.
    EXPECT_EQ(args[4], "\n\n\n\n");
    EXPECT_EQ(args[5], "--attach");
    EXPECT_EQ(fs::path(args[6]).filename(), "spec.jpg");
    // The attachment must still be on disk after the delivery is reported, as a mail program may
    // open it later than xdg-email returns.
    const std::string attached = readText(args[6]);
    EXPECT_EQ(std::vector<std::uint8_t>(attached.begin(), attached.end()), content.attachmentData);
    EXPECT_EQ(args[7], "support@example.com");
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(outbox()));
}

TEST_F(MailComposerTest, EachDestinationTakesTheMessageOnlyWhereItSaysAndTheMailProgramStaysOffTheTerminal) {
    struct Case {
        const char* name;
        MailDestination destination;
        std::optional<int> mailProgram;  // its status; none: no mail program
        MailDelivery::Way way;
        bool programRan;
    } cases[] = {
        {"the mail program takes it", MailDestination::mailProgram, 0, MailDelivery::Way::mailClient, true},
        {"only the mail program, which fails", MailDestination::mailProgram, 3, MailDelivery::Way::failed, true},
        {"only the mail program, and there is none", MailDestination::mailProgram, std::nullopt, MailDelivery::Way::failed,
         false},
        {"only the outbox", MailDestination::outbox, 0, MailDelivery::Way::outbox, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so what an earlier one left would pass for a delivery or a
        // program run of the next.
        fs::remove_all(outbox());
        fs::remove(root_.path() / "args.txt");
        std::optional<fs::path> program;
        if (c.mailProgram) program = fakeMailClient(*c.mailProgram);
        MailComposer composer(supportMail(), {program, outbox()});
        test::TerminalCapture terminal;
        const auto delivery = deliver(composer, c.destination);
        terminal.release();
        EXPECT_EQ(delivery.way, c.way) << delivery.detail;
        EXPECT_EQ(fs::exists(root_.path() / "args.txt"), c.programRan);
        // A folder that exists but is empty counts as no delivery. The case with status 3 thus
        // shows that a failing program does not fall back to the outbox.
        EXPECT_EQ(fs::exists(outbox()) && !fs::is_empty(outbox()), c.way == MailDelivery::Way::outbox);
        EXPECT_EQ(terminal.text().find(printed), std::string::npos) << terminal.text();
    }
}

TEST_F(MailComposerTest, ABadRecipientDeliversNothing) {
    auto content = supportMail();
    // Passed on as an argument, this would be read as an option, so it has to be refused before
    // the program starts or the outbox is made.
    content.recipients = {"--help"};
    MailComposer composer(content, {fakeMailClient(0), outbox()});
    for (const MailDestination destination : {MailDestination::mailProgram, MailDestination::outbox})
        EXPECT_EQ(deliver(composer, destination).way, MailDelivery::Way::failed);
    EXPECT_FALSE(fs::exists(root_.path() / "args.txt"));
    EXPECT_FALSE(fs::exists(outbox()));
}

TEST_F(MailComposerTest, NoMailProgramAndNoOutboxMeansMailIsNotEnabled) {
    std::ofstream(root_.path() / "file") << "not a folder";
    // A folder cannot be made below a plain file, so this outbox is out of reach whatever the
    // user's rights.
    MailComposer composer(supportMail(), {std::nullopt, root_.path() / "file" / "outbox"});
    EXPECT_FALSE(composer.isComponentEnabled());
    EXPECT_EQ(deliver(composer, MailDestination::outbox).way, MailDelivery::Way::failed);
}

TEST_F(MailComposerTest, TheDesktopRouteTakesXdgEmailOnlyFromAbsoluteFolders) {
    for (const char* folder : {"relative", "absolute"}) {
        fs::create_directories(root_.path() / folder);
        std::ofstream(root_.path() / folder / "xdg-email") << "#!/bin/sh\n";
        ::chmod((root_.path() / folder / "xdg-email").c_str(), 0755);
    }
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const fs::path savedFolder = fs::current_path();
    // Makes "relative" lead to a real, runnable script; from any other folder it would not be
    // found anyway and the refusal would go untested. The relative entry also stands first in
    // PATH, so it would win if it were accepted.
    fs::current_path(root_.path());
    ::setenv("PATH", ("relative::" + (root_.path() / "absolute").string()).c_str(), 1);
    const auto found = MailRoute::desktop().mailClient;
    ::setenv("PATH", "relative:.", 1);
    // PATH now has no absolute entry, so nothing may be found although relative/xdg-email can be
    // reached from here.
    const auto none = MailRoute::desktop().mailClient;
    ::setenv("PATH", savedPath.c_str(), 1);
    // Restored before the expectations and before the temporary folder, until now the working
    // folder, is removed.
    fs::current_path(savedFolder);

    EXPECT_EQ(found, root_.path() / "absolute" / "xdg-email");
    EXPECT_EQ(none, std::nullopt);
}

}  // namespace
}  // namespace pellix::media
