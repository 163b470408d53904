// A second start of the app while the app runs: it hands over to the running app, which comes to
// the front and opens what the link names, and the second start goes no further. A link the
// running app does not open is the second start's error.
#include "tests/app/AppShellFixture.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/LinkHandover.hpp"
#include "panels/ZVRArtWorkViewController.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Files.hpp"
#include "platform/core/Paths.hpp"
#include "platform/media/MailComposer.hpp"
#include "tests/app/NoMailProgram.hpp"
#include "tests/platform/host/VirtualDisplay.hpp"
#include "tests/support/DesktopOpenerStandIn.hpp"
#include "tests/support/HeldQueue.hpp"
#include "tests/support/Processes.hpp"

namespace pellix {
namespace {
namespace fs = std::filesystem;

class LinkHandoverTest : public test::AppShellFixture {
public:  // the table of cases reads what the running app shows
    // A start of the app at the test's socket; what it is handed goes to the launched app.
    core::Result<LinkHandover> start(const std::optional<std::string>& link) {
        return LinkHandover::start(socket, link,
                                   {.comeToFront = [this] { ++broughtToFront; },
                                    .openLink = [this](const std::string& url) {
                                        if (delegate) delegate->openURL(url);
                                    }});
    }
    std::vector<fs::path> outboxMessages() const {
        std::vector<fs::path> messages;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(core::Paths::documents() / "Outbox", ec))
            if (entry.path().extension() == ".eml") messages.push_back(entry.path());
        return messages;
    }
    // Whether the message carries the details picture as a JPEG.
    bool attachedPicture(const fs::path& message) const {
        std::stringstream text;
        text << std::ifstream(message, std::ios::binary).rdbuf();
        return text.str().find("filename=\"spec.jpg\"") != std::string::npos && text.str().find("/9j/") != std::string::npos;
    }
    std::shared_ptr<accessories::ZVRArtWorkViewController> artworkBrowser() const {
        return std::dynamic_pointer_cast<accessories::ZVRArtWorkViewController>(navigation()->viewControllers().back());
    }
    // Clicks the alert's button of the title, where it is on the screen.
    void click(const ui::AlertController& alert, const std::string& title) {
        for (std::size_t i = 0; i < alert.actions().size(); ++i)
            if (alert.actions()[i].title == title) {
                const ui::Button& button = *alert.buttonForAction(i);
                host->tap(button.convertPointTo({button.bounds().midX(), button.bounds().midY()}, nullptr));
                return;
            }
        FAIL() << "no button " << title;
    }

    test::NoMailProgram noMail;
    fs::path socket = root.path() / "pellix.sock";
    int broughtToFront = 0;
};

TEST_F(LinkHandoverTest, ALinkOfASecondStartOpensItsScreenInTheRunningAppWhichComesToTheFront) {
    struct Case {
        std::string link;
        std::function<bool(LinkHandoverTest&)> opened;  // what the running app shows once the link arrived
    } cases[] = {
        {"pellix://newcontent?category=Summer+Hats",
         [](LinkHandoverTest& t) { return t.artworkBrowser() && t.artworkBrowser()->categoryPromo == "Summer Hats"; }},
        // Only the mail is opened, for the user to write: with no mail program, the offer to save it.
        {"pellix://contactus",
         [](LinkHandoverTest& t) {
             const auto offer = t.presentedOnHome<ui::AlertController>();
             return offer && offer->alertTitle() == "Write to support";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        launch();
        const auto launches = test::eventsNamed("App_launched").size();
        auto running = start(std::nullopt);
        ASSERT_TRUE(running.ok()) << running.error();
        ASSERT_TRUE(running->listening()) << running->aloneBecause();
        broughtToFront = 0;

        auto second = start(c.link);
        ASSERT_TRUE(second.ok()) << second.error();
        EXPECT_TRUE(second->handedOver());
        EXPECT_FALSE(second->listening()) << "the second start goes no further";
        EXPECT_TRUE(settleUntil([&] { return c.opened(*this); }, 60));
        EXPECT_EQ(broughtToFront, 1);
        EXPECT_EQ(test::eventsNamed("App_launched").size(), launches) << "no second launch of the app";
        EXPECT_TRUE(outboxMessages().empty()) << "a link writes nothing by itself";
    }
}

TEST_F(LinkHandoverTest, AContactLinkWritesTheMessageOnlyWhenTheUserSavesIt) {
    launch();
    auto running = start(std::nullopt);
    ASSERT_TRUE(running.ok() && running->listening());
    for (const char* choice : {"Cancel", "Save"}) {
        SCOPED_TRACE(choice);
        ASSERT_TRUE(start("pellix://contactus").ok());
        ASSERT_TRUE(settleUntil([&] { return presentedOnHome<ui::AlertController>() != nullptr; }, 60));
        const auto offer = presentedOnHome<ui::AlertController>();
        ASSERT_EQ(offer->alertTitle(), "Write to support");
        settle();
        EXPECT_TRUE(outboxMessages().empty()) << "nothing is written while the user decides";
        click(*offer, choice);
        settle();
        EXPECT_NE(presentedOnHome<ui::AlertController>(), offer);
    }
    ASSERT_TRUE(settleUntil([&] {
        const auto notice = presentedOnHome<ui::AlertController>();
        return notice && notice->alertTitle() == "Message saved";
    }, 60));
    ASSERT_EQ(outboxMessages().size(), 1u) << "one message, for the one Save";
    EXPECT_TRUE(attachedPicture(outboxMessages()[0]));
    EXPECT_NE(presentedOnHome<ui::AlertController>()->message().find(outboxMessages()[0].string()), std::string::npos)
        << "the user is told where";
}

TEST_F(LinkHandoverTest, AThousandNewContentLinksLeaveOneAccessoriesScreenOnTheLastCategory) {
    launch();
    auto running = start(std::nullopt);
    ASSERT_TRUE(running.ok() && running->listening());
    ASSERT_TRUE(start("pellix://newcontent?category=Hats").ok());
    ASSERT_TRUE(settleUntil([&] { return stackKinds().size() == 3; }, 60));
    const std::weak_ptr<accessories::ZVRArtWorkViewController> first = artworkBrowser();
    ASSERT_FALSE(first.expired());
    for (int i = 1; i <= 1000; ++i) {
        auto sent = start("pellix://newcontent?category=Pack+" + std::to_string(i));
        ASSERT_TRUE(sent.ok() && sent->handedOver()) << sent.error();
    }
    ASSERT_TRUE(settleUntil([&] { return artworkBrowser() && artworkBrowser()->categoryPromo == "Pack 1000"; }, 60));
    EXPECT_EQ(stackKinds(), (std::vector<std::string>{"initial", "home", "other"})) << "one accessories screen";
    EXPECT_EQ(artworkBrowser(), first.lock()) << "the screen already shown turned to each category";
}

// Links of every kind, faster than anyone answers them: each alert a link opened gives way to the
// next link's, so the window ends on the last link's alert alone, which Escape closes.
TEST_F(LinkHandoverTest, AThousandLinksOfEveryKindLeaveOneAlertThatEscapeCloses) {
    launch();
    auto running = start(std::nullopt);
    ASSERT_TRUE(running.ok() && running->listening());
    const std::string kinds[] = {"pellix://rate", "pellix://newcontent?category=Pack+", "pellix://notification",
                                 "pellix://contactus"};
    for (int i = 0; i < 1000; ++i) {
        const std::string& kind = kinds[i % 4];
        auto sent = start(kind.ends_with("+") ? kind + std::to_string(i) : kind);
        ASSERT_TRUE(sent.ok() && sent->handedOver()) << sent.error();
    }
    ASSERT_TRUE(settleUntil([&] { return broughtToFront == 1000; }, 60));
    settle();
    std::vector<std::shared_ptr<ui::ViewController>> presented;
    for (auto shown = navigation()->presentedViewController(); shown; shown = shown->presentedViewController())
        presented.push_back(shown);
    ASSERT_EQ(presented.size(), 1u) << "one alert stands over the screens";
    const auto alert = std::dynamic_pointer_cast<ui::AlertController>(presented[0]);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "Write to support") << "the last link's";

    EXPECT_TRUE(host->press(ui::KeyCommand::escape));
    settle();
    EXPECT_FALSE(navigation()->presentedViewController());
    EXPECT_EQ(stackKinds(), (std::vector<std::string>{"initial", "home", "other"})) << "the last category's screen";
}

// A newer link closes the alerts an earlier link left and nothing else: a screen the user opened
// after answering the earlier link's alert stays, with the newer link's alert over it.
TEST_F(LinkHandoverTest, ANewerLinkLeavesAScreenTheUserOpenedAfterAnEarlierLinksAlert) {
    launch();
    auto running = start(std::nullopt);
    ASSERT_TRUE(running.ok() && running->listening());
    ASSERT_TRUE(start("pellix://contactus").ok());
    ASSERT_TRUE(settleUntil([&] { return presentedOnHome<ui::AlertController>() != nullptr; }, 60));
    click(*presentedOnHome<ui::AlertController>(), "Cancel");
    settle();
    ASSERT_FALSE(home()->presentedViewController());

    const ui::Button& menuButton = home()->btnSettings();
    host->tap(menuButton.convertPointTo({menuButton.bounds().midX(), menuButton.bounds().midY()}, nullptr));
    settle();
    const auto menu = presentedOnHome<ui::NavigationController>();
    ASSERT_TRUE(menu) << "the menu button opens the menu";

    ASSERT_TRUE(start("pellix://contactus").ok());
    ASSERT_TRUE(settleUntil([&] { return broughtToFront == 2; }, 60));
    settle();
    EXPECT_TRUE(home()->presentedViewController() == menu) << "the newer link closed the menu the user opened";
    const auto offer = std::dynamic_pointer_cast<ui::AlertController>(menu->presentedViewController());
    ASSERT_TRUE(offer) << "the newer link's alert stands over the menu";
    EXPECT_EQ(offer->alertTitle(), "Write to support");
}

// While the mail program holds an earlier link's support mail, later contact links are turned away
// with a line instead of queueing a message each; once it is settled, the next one opens again.
TEST_F(LinkHandoverTest, ContactLinksWhileTheMailProgramHoldsAnEarlierOneAreTurnedAway) {
    test::DesktopOpenerStandIn mailProgram(root.path() / "desktop", 3, test::DesktopOpenerStandIn::Ends::whenLetGo,
                                           "xdg-email");
    launch();
    auto running = start(std::nullopt);
    ASSERT_TRUE(running.ok() && running->listening());
    core::ConsoleCapture console;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(start("pellix://contactus").ok());
    ASSERT_TRUE(settleUntil([&] { return broughtToFront == 4 && !mailProgram.addresses().empty(); }, 60));
    const auto turnedAway = [&] {
        const auto lines = console.lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("the support mail of an earlier link is not settled yet") != std::string::npos;
        });
    };
    EXPECT_EQ(turnedAway(), 3);

    // The mail program fails: the offer to save stands for the first link alone.
    ASSERT_TRUE(mailProgram.letOneGo());
    ASSERT_TRUE(settleUntil([&] { return presentedOnHome<ui::AlertController>() != nullptr; }, 60));
    settle();
    EXPECT_TRUE(host->press(ui::KeyCommand::escape));
    settle();
    EXPECT_FALSE(home()->presentedViewController());
    ASSERT_TRUE(start("pellix://contactus").ok());
    EXPECT_TRUE(settleUntil([&] { return mailProgram.addresses().size() == 2; }, 60)) << "settled, a link opens again";
    EXPECT_EQ(turnedAway(), 3);
    ASSERT_TRUE(mailProgram.letOneGo());
    EXPECT_TRUE(settleUntil([&] { return presentedOnHome<ui::AlertController>() != nullptr; }, 60));
}

// Holds the mail queue's worker in the task that handed its answer to the main queue, until
// released: that task, and all it holds, stays alive while the main queue goes on.
class HeldMailTask {
public:
    HeldMailTask() {
        core::DispatchQueue::setMainWaker([opening = gate_.opening()] {
            if (core::DispatchQueue::named(media::MailComposer::queueLabel).isCurrent()) opening.wait();
        });
    }
    ~HeldMailTask() {
        release();
        // A task that handed its answer to the main queue may not yet have woken it: once the
        // queue is idle, no task of it can meet the next holder's gate.
        core::DispatchQueue::named(media::MailComposer::queueLabel).sync([] {});
        core::DispatchQueue::setMainWaker(nullptr);  // the headless host has none
    }

    void release() { gate_.open(); }

private:
    test::Gate gate_;
};

// Once the offer to save an earlier link's mail is closed, answered or not, the next contact link
// opens, even while the mail queue still holds the earlier mail's task.
TEST_F(LinkHandoverTest, AContactLinkOpensOnceTheEarlierOfferIsClosedWhateverTheMailQueueStillHolds) {
    struct Case {
        std::string closedBy;
        std::function<void(LinkHandoverTest&)> close;
    } cases[] = {
        {"Escape", [](LinkHandoverTest& t) { EXPECT_TRUE(t.host->press(ui::KeyCommand::escape)); }},
        {"a newer link", [](LinkHandoverTest& t) { EXPECT_TRUE(t.delegate->openURL("pellix://notification")); }},
    };
    test::DesktopOpenerStandIn mailProgram(root.path() / "desktop", 3, test::DesktopOpenerStandIn::Ends::atOnce,
                                           "xdg-email");
    launch();
    const auto offerShown = [&] {
        const auto offer = presentedOnHome<ui::AlertController>();
        return offer && offer->alertTitle() == "Write to support";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closedBy);
        const auto asked = mailProgram.addresses().size();
        HeldMailTask held;
        ASSERT_TRUE(delegate->openURL("pellix://contactus"));
        ASSERT_TRUE(settleUntil(offerShown, 60)) << "the mail program failed: the offer to save";
        settle();
        c.close(*this);
        settle();
        ASSERT_FALSE(home()->presentedViewController()) << "the offer is closed";

        core::ConsoleCapture console;
        ASSERT_TRUE(delegate->openURL("pellix://contactus"));
        ASSERT_FALSE(console.contains("not settled yet")) << "the closed offer's mail still counts as under way";
        held.release();
        EXPECT_TRUE(settleUntil([&] { return mailProgram.addresses().size() == asked + 2; }, 60))
            << "the newer link's mail goes to the mail program";
        ASSERT_TRUE(settleUntil(offerShown, 60));
        settle();
        EXPECT_TRUE(host->press(ui::KeyCommand::escape));
        settle();
    }
}

// A contact link's mail that the mail program gives back once the user has opened another screen
// over the link's has no offer to show there: it is settled all the same, and the next contact
// link opens.
TEST_F(LinkHandoverTest, AContactLinkWhoseOfferFindsItsScreenCoveredLeavesTheNextOneFree) {
    test::DesktopOpenerStandIn mailProgram(root.path() / "desktop", 3, test::DesktopOpenerStandIn::Ends::whenLetGo,
                                           "xdg-email");
    launch();
    ASSERT_TRUE(delegate->openURL("pellix://contactus"));
    ASSERT_TRUE(settleUntil([&] { return mailProgram.addresses().size() == 1; }, 60));
    const ui::Button& menuButton = home()->btnSettings();
    host->tap(menuButton.convertPointTo({menuButton.bounds().midX(), menuButton.bounds().midY()}, nullptr));
    settle();
    ASSERT_TRUE(presentedOnHome<ui::NavigationController>()) << "the menu button opens the menu";

    core::ConsoleCapture console;
    ASSERT_TRUE(mailProgram.letOneGo());
    ASSERT_TRUE(settleUntil([&] { return console.contains("already presenting"); }, 60))
        << "the mail program failed: the offer finds the menu over the screen";
    EXPECT_TRUE(presentedOnHome<ui::NavigationController>()) << "the menu stays, with no offer over it";
    home()->dismiss(false);
    settle();
    ASSERT_FALSE(home()->presentedViewController());

    ASSERT_TRUE(delegate->openURL("pellix://contactus"));
    ASSERT_FALSE(console.contains("not settled yet")) << "the earlier mail still counts as under way";
    EXPECT_TRUE(settleUntil([&] { return mailProgram.addresses().size() == 2; }, 60))
        << "the newer link's mail goes to the mail program";
    ASSERT_TRUE(mailProgram.letOneGo());
    EXPECT_TRUE(settleUntil([&] { return presentedOnHome<ui::AlertController>() != nullptr; }, 60));
}

TEST_F(LinkHandoverTest, ALinkTheRunningAppDoesNotOpenIsTheSecondStartsErrorAndOpensNothing) {
    launch();
    auto running = start(std::nullopt);
    ASSERT_TRUE(running.ok() && running->listening());
    const auto screens = stackKinds();
    for (const std::string link : {"pellix://unknown?category=x", "https://newcontent?category=x", "pellix:contactus"}) {
        auto second = start(link);
        ASSERT_FALSE(second.ok()) << link;
        EXPECT_NE(second.error().find("not a link Pellix opens"), std::string::npos) << second.error();
    }
    settle();
    EXPECT_EQ(stackKinds(), screens);
    EXPECT_FALSE(home()->presentedViewController());
    EXPECT_EQ(broughtToFront, 0);
}

TEST_F(LinkHandoverTest, WithNoAppRunningAStartTakesOverAndAPlainSecondStartHandsOverToIt) {
    for (const std::optional<std::string>& link : {std::optional<std::string>{}, std::optional<std::string>{"pellix://rate"}}) {
        broughtToFront = 0;
        auto first = start(link);
        ASSERT_TRUE(first.ok()) << first.error();
        EXPECT_FALSE(first->handedOver()) << "nobody to hand over to";
        EXPECT_TRUE(first->listening());

        auto plain = start(std::nullopt);
        ASSERT_TRUE(plain.ok()) << plain.error();
        EXPECT_TRUE(plain->handedOver()) << "no second window on the same store";
        EXPECT_FALSE(plain->listening());
        EXPECT_TRUE(settleUntil([&] { return broughtToFront == 1; }, 60)) << "the running app comes to the front";
    }
    EXPECT_FALSE(fs::exists(socket)) << "the channel's socket goes with its app";
}

TEST_F(LinkHandoverTest, ALinkThatCannotCrossIsRefusedWhetherOrNotTheAppRunsAndNothingArrives) {
    std::string tenThousandPieces = "pellix://newcontent?";
    for (int i = 0; i < 10000; ++i) tenThousandPieces += "category=x" + std::to_string(i) + "&";
    const std::string links[] = {
        tenThousandPieces,
        "pellix://newcontent?category=a\nb",
        "pellix://newcontent?category=\xff\xfe",
        "pellix://newcontent?category=\xc0\xaf",
        "",
    };
    launch();
    for (bool appRuns : {false, true}) {
        std::optional<LinkHandover> running;
        if (appRuns) running.emplace(std::move(start(std::nullopt)).value());
        for (const auto& link : links) {
            auto refused = start(link);
            EXPECT_FALSE(refused.ok()) << link.substr(0, 40);
            EXPECT_NE(refused.error().find("printable line"), std::string::npos) << refused.error();
        }
    }
    settle();
    EXPECT_EQ(stackKinds(), (std::vector<std::string>{"initial", "home"}));
}

#ifdef PELLIX_APP_PROGRAM
// The program started while the app of its data folder runs says that it handed over, also when
// what it prints goes to a file or a pipe (a launcher or a script reads it), and ends with status 0.
TEST_F(LinkHandoverTest, TheProgramStartedWhileTheAppRunsSaysItHandedOver) {
    const fs::path user = root.path() / "program", printed = root.path() / "printed.txt", said = root.path() / "said.txt";
    const std::vector<std::string> environment = test::ownFoldersEnvironment(user);
    socket = user / "run" / core::InstanceChannel::socketName(user / "data" / "pellix");
    const auto running = start(std::nullopt);
    ASSERT_TRUE(running.ok()) << running.error();
    ASSERT_TRUE(running->listening());
    const auto started = test::startProgram({PELLIX_APP_PROGRAM}, environment, printed, said);
    ASSERT_TRUE(started) << started.error();
    int status = 0;
    ASSERT_TRUE(settleUntil([&] { return ::waitpid(*started, &status, WNOHANG) == *started; }, 60));
    const std::string errors = core::readTextFile(said).value_or("");
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": " << errors;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_EQ(core::readTextFile(printed).value_or(""),
              "pellix: Pellix is already running; it was asked to come to the front\n");
    EXPECT_EQ(broughtToFront, 1);
}

// An app of another data folder (another profile, another test's program) that meets this one in
// the same runtime folder is not this app: the program neither hands over to it nor answers it,
// and opens the app of its own data folder, which later starts of that folder reach.
TEST(LinkHandoverProgram, TheProgramOfAnotherDataFolderOpensAnAppOfItsOwn) {
    host::test::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    test::TempRoot root;
    const fs::path user = root.path() / "program", said = root.path() / "said.txt";
    const std::vector<std::string> environment = test::ownFoldersEnvironment(user);
    const fs::path own = user / "run" / core::InstanceChannel::socketName(user / "data" / "pellix");
    std::vector<std::string> otherAppTook;
    auto otherApp = core::InstanceChannel::listen(
        user / "run" / core::InstanceChannel::socketName(root.path() / "other" / "data" / "pellix"),
        [&](const std::string& message) { otherAppTook.push_back(message); });
    ASSERT_TRUE(otherApp.ok()) << otherApp.error();
    ASSERT_NE(own, (*otherApp)->path());
    const auto started = test::startProgram({PELLIX_APP_PROGRAM}, environment, root.path() / "printed.txt", said);
    ASSERT_TRUE(started) << started.error();
    int status = 0;
    bool ended = false;
    core::RunLoop::runUntil(
        [&] {
            ended = ::waitpid(*started, &status, WNOHANG) == *started;
            // Its store is opened once its window is up, and a close then ends it as a user's does.
            return ended || (fs::exists(own) && fs::exists(user / "data" / "pellix" / "CoreDataModels.sqlite"));
        },
        120);
    ASSERT_FALSE(ended) << "ended with status " << status << ": " << core::readTextFile(said).value_or("");
    const auto reached = core::InstanceChannel::forward(own, "front");
    ::kill(*started, SIGTERM);
    ASSERT_EQ(::waitpid(*started, &status, 0), *started);
    core::RunLoop::runUntilIdle();
    const std::string errors = core::readTextFile(said).value_or("");
    ASSERT_TRUE(reached.ok()) << reached.error();
    EXPECT_TRUE(*reached) << "a later start of its data folder reaches it";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": " << errors;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_TRUE(otherAppTook.empty());
}
#endif

}  // namespace
}  // namespace pellix
