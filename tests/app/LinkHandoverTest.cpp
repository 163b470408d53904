// A second start of the app with a link while the app runs: the link goes to the running app,
// which opens what it names, and the second start goes no further.
#include "tests/app/AppShellFixture.hpp"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/LinkHandover.hpp"
#include "panels/ZVRArtWorkViewController.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Paths.hpp"
#include "tests/app/NoMailProgram.hpp"

namespace pellix {
namespace {
namespace fs = std::filesystem;

class LinkHandoverTest : public test::AppShellFixture {
public:  // the table of cases reads what the running app shows
    // A start of the app at the test's socket; its links go to the launched app.
    core::Result<LinkHandover> start(const std::optional<std::string>& link) {
        return LinkHandover::start(socket, link, [this](const std::string& url) {
            if (delegate) delegate->openURL(url);
        });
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

    test::NoMailProgram noMail;
    fs::path socket = root.path() / "pellix.sock";
};

TEST_F(LinkHandoverTest, ALinkOfASecondStartOpensItsScreenInTheRunningApp) {
    struct Case {
        std::string link;
        std::function<bool(LinkHandoverTest&)> opened;  // what the running app shows once the link arrived
    } cases[] = {
        {"pellix://newcontent?category=Summer+Hats",
         [](LinkHandoverTest& t) { return t.artworkBrowser() && t.artworkBrowser()->categoryPromo == "Summer Hats"; }},
        {"pellix://contactus",
         [](LinkHandoverTest& t) {
             const auto alert = t.presentedOnHome<ui::AlertController>();
             return alert && alert->alertTitle() == "Message saved" && t.outboxMessages().size() == 1 &&
                    t.attachedPicture(t.outboxMessages()[0]);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        launch();
        const auto launches = test::eventsNamed("App_launched").size();
        auto running = start(std::nullopt);
        ASSERT_TRUE(running.ok()) << running.error();
        ASSERT_TRUE(running->listening()) << running->aloneBecause();

        auto second = start(c.link);
        ASSERT_TRUE(second.ok()) << second.error();
        EXPECT_TRUE(second->handedOver());
        EXPECT_FALSE(second->listening()) << "the second start goes no further";
        EXPECT_TRUE(settleUntil([&] { return c.opened(*this); }, 60));
        EXPECT_EQ(test::eventsNamed("App_launched").size(), launches) << "no second launch of the app";
        for (const auto& message : outboxMessages()) fs::remove(message);
    }
}

TEST_F(LinkHandoverTest, ALinkTheRunningAppDoesNotKnowOpensNothingAndIsSaid) {
    launch();
    auto running = start(std::nullopt);
    ASSERT_TRUE(running.ok() && running->listening());
    core::ConsoleCapture console;
    const auto screens = stackKinds();
    for (const std::string link : {"pellix://unknown?category=x", "https://newcontent?category=x", "pellix:contactus"}) {
        auto second = start(link);
        ASSERT_TRUE(second.ok()) << second.error();
        EXPECT_TRUE(second->handedOver());
        EXPECT_TRUE(settleUntil([&] { return console.contains("not opened: " + link); }, 60)) << link;
    }
    EXPECT_EQ(stackKinds(), screens);
    EXPECT_FALSE(home()->presentedViewController());
    EXPECT_TRUE(outboxMessages().empty());
}

TEST_F(LinkHandoverTest, WithNoAppRunningAStartTakesTheLinksOfLaterOnesAndAPlainSecondStartRunsAlone) {
    for (const std::optional<std::string>& link : {std::optional<std::string>{}, std::optional<std::string>{"pellix://rate"}}) {
        auto first = start(link);
        ASSERT_TRUE(first.ok()) << first.error();
        EXPECT_FALSE(first->handedOver()) << "nobody to hand it to";
        EXPECT_TRUE(first->listening());

        auto plain = start(std::nullopt);
        ASSERT_TRUE(plain.ok()) << plain.error();
        EXPECT_FALSE(plain->handedOver());
        EXPECT_FALSE(plain->listening());
        EXPECT_NE(plain->aloneBecause().find("another instance"), std::string::npos) << plain->aloneBecause();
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

}  // namespace
}  // namespace pellix
