// The settings screen in a desktop window (under Xvfb when there is no display), walked through as
// a new user would: home, the menu, then every row in turn. Each screen is written as a PNG under
// the build folder. Pages go to a stand-in browser, mail to a stand-in mail program or the outbox;
// the stand-ins may stay running, as a browser or mail program does, while the window answers.
#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "app/DeviceSpecifcationViewController.hpp"
#include "app/SettingsTableView.hpp"
#include "app/SettingsViewController.hpp"
#include "app/SupportMail.hpp"
#include "app/VQTutorialViewController.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/SystemDescription.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/host/HostWindow.hpp"
#include "platform/host/SdlHost.hpp"
#include "platform/media/URLOpener.hpp"
#include "tests/app/AppShellFixture.hpp"
#include "tests/app/NoMailProgram.hpp"
#include "tests/platform/host/SdlInput.hpp"
#include "tests/platform/host/VirtualDisplay.hpp"
#include "tests/support/DesktopOpenerStandIn.hpp"
#include "tests/support/MailAttachment.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TerminalCapture.hpp"

namespace pellix {
namespace {
namespace fs = std::filesystem;

class SettingsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::reopenStore();
        ProjectManager::shared().setProjects({});
        AppDelegate::registerStoryboards();
        for (const char* scheme : {"http", "https"})
            media::URLOpener::shared().setHandler(scheme, [this](const std::string& url) {
                pages.push_back(url);
                return true;
            });
    }
    void TearDown() override {
        homeScreen.reset();
        sdl.reset();
        ui::Application::shared().setDelegate(nullptr);
        delegate.reset();
        for (const char* scheme : {"http", "https"}) media::URLOpener::shared().setHandler(scheme, nullptr);
        ProjectManager::shared().setProjects({});
        test::reopenStore();
    }
    // Draws until nothing moves, then writes what the window shows.
    void shot(const std::string& name) {
        settle();
        const auto written = img::Image::make(img::Bitmap(sdl->capturedFrame().mat().clone()))->writePNG(test::outputPath("settings-window/" + name + ".png"));
        ASSERT_TRUE(written.ok()) << written.error();
    }
    void click(const ui::View& view) {
        host::test::pushClick(*sdl, view.convertPointTo({view.bounds().midX(), view.bounds().midY()}, nullptr));
    }
    void clickRow(SettingsViewController& settings, int section, int row) {
        host::test::pushClick(*sdl, rowCentre(settings, section, row));
    }
    static core::Point2D rowCentre(SettingsViewController& settings, int section, int row) {
        auto& table = *settings.settingsTableView;
        const core::Rect2D r = table.rectForRow({section, row});
        return table.convertPointTo({r.midX(), r.midY()}, nullptr);
    }
    // One frame of the window: what came in is handled and the frame drawn.
    void frame() {
        clock.clock().advance(1.0 / 60);
        sdl->runOnce(0);
    }
    // Frames until nothing on the screen moves any more.
    void settle() {
        for (int i = 0; i < 600; ++i) {
            frame();
            if (!host::frameNeeded()) return;
        }
    }
    // The grey of the row's background in the last frame, beside the arrow where nothing is drawn
    // on it (255: white, as a row at rest is).
    int rowShade(SettingsViewController& settings, int section, int row) const {
        auto& table = *settings.settingsTableView;
        const core::Rect2D r = table.rectForRow({section, row});
        const auto [x, y] = sdl->toWindowCoordinates(table.convertPointTo({r.maxX() - 48, r.midY()}, nullptr));
        const cv::Mat& pixels = sdl->capturedFrame().mat();
        return pixels.at<cv::Vec4b>(y, x)[1];
    }
    // Whether something dark turns where the row's arrow would be: a spinner, grey spokes on the
    // row (the arrow at rest is narrower and leaves this strip white).
    bool spinnerTurns(SettingsViewController& settings, int section, int row) const {
        auto& table = *settings.settingsTableView;
        const core::Rect2D r = table.rectForRow({section, row});
        const auto [left, top] = sdl->toWindowCoordinates(table.convertPointTo({r.maxX() - 37, r.midY() - 10}, nullptr));
        const auto [right, bottom] = sdl->toWindowCoordinates(table.convertPointTo({r.maxX() - 30, r.midY() + 10}, nullptr));
        const cv::Mat& pixels = sdl->capturedFrame().mat();
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (pixels.at<cv::Vec4b>(y, x)[1] < 170) return true;
        return false;
    }
    // Frames over the seconds of the window's clock.
    void framesFor(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) frame();
    }
    // Clicks the shown alert's button of the title where it is drawn.
    void clickAction(const ui::AlertController& alert, const std::string& title) {
        for (std::size_t i = 0; i < alert.actions().size(); ++i)
            if (alert.actions()[i].title == title) return click(*alert.buttonForAction(i));
        ADD_FAILURE() << "no button " << title;
    }

    static std::vector<fs::path> outboxMessages() {
        std::vector<fs::path> messages;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(core::Paths::documents() / "Outbox", ec))
            if (entry.path().extension() == ".eml") messages.push_back(entry.path());
        return messages;
    }
    // The message's picture is the details card of this machine, its system and the locale's
    // country, line by line.
    static void expectDetailsOfThisMachine(const fs::path& message) {
        const DeviceDetails details = DeviceDetails::current();
        EXPECT_EQ(details.country, "GB");
        EXPECT_EQ(details.deviceModel, core::SystemDescription::machineModel());
        EXPECT_EQ(details.systemVersion, core::SystemDescription::systemName());
        std::stringstream text;
        text << std::ifstream(message, std::ios::binary).rdbuf();
        const auto attached = img::Image::decode(test::attachedFile(text.str(), SupportMail::attachmentFileName), 1);
        ASSERT_TRUE(attached.ok()) << attached.error();
        const auto drawn = DeviceSpecifcationViewController(details).getDeviceSpecificationImage();
        ASSERT_EQ(attached.value()->pixels()->mat().size(), drawn->pixels()->mat().size());
        cv::Mat a, b, difference, lines;
        cv::cvtColor(attached.value()->pixels()->mat(), a, cv::COLOR_BGRA2GRAY);
        cv::cvtColor(drawn->pixels()->mat(), b, cv::COLOR_BGRA2GRAY);
        cv::absdiff(a, b, difference);
        cv::reduce(difference, lines, 1, cv::REDUCE_AVG, CV_32F);
        double worst = 0;
        cv::minMaxLoc(lines, nullptr, &worst);
        EXPECT_LT(worst, 1.0) << "each line of pixels differs only by JPEG's loss";
    }

    // The app in its window through its launch to the home screen; false (saying why in `skipped`)
    // when no window opens.
    bool launch() {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        sdl = std::make_unique<host::SdlHost>(ui::DeviceProfile::phone());
        if (auto opened = sdl->open("Pellix settings test"); !opened) {
            skipped = opened.error();
            return false;
        }
        sdl->setCapturesFrames(true);
        if (!sdl->window().rootViewController()) delegate->applicationDidFinishLaunching(ui::Application::shared());
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(sdl->window().rootViewController());
        if (!navigation) return true;
        homeScreen = std::dynamic_pointer_cast<AllProjectViewController>(navigation->topViewController()->shared_from_this());
        // The launch video comes first; the home screen is the user's once it has gone.
        for (int i = 0; homeScreen && i < 1200 && homeScreen->videoLaunchScreenVC; ++i) {
            clock.clock().advance(1.0 / 60);
            sdl->runOnce(0);
        }
        if (homeScreen && homeScreen->videoLaunchScreenVC) homeScreen.reset();  // the launch did not end
        return true;
    }
    // The settings screen, opened from the home screen's menu button.
    std::shared_ptr<SettingsViewController> openSettings() {
        click(homeScreen->btnSettings());
        shot("settings");
        const auto menu = std::dynamic_pointer_cast<ui::NavigationController>(homeScreen->presentedViewController());
        return menu ? std::dynamic_pointer_cast<SettingsViewController>(menu->topViewController()->shared_from_this()) : nullptr;
    }
    // Runs the window until the screen presents an alert (the desktop's opener answers in its own time).
    std::shared_ptr<ui::AlertController> alertOn(ui::ViewController& screen) {
        core::RunLoop::runUntil([&] {
            sdl->runOnce(0.01);
            return screen.presentedViewController() != nullptr;
        }, 60);
        return std::dynamic_pointer_cast<ui::AlertController>(screen.presentedViewController());
    }
    // Runs the window until the stand-in has been asked `count` times in all.
    bool askedOf(const test::DesktopOpenerStandIn& program, std::size_t count) {
        return core::RunLoop::runUntil([&] {
            sdl->runOnce(0.01);
            return program.addresses().size() >= count;
        }, 60);
    }

    host::test::VirtualDisplay display;
    test::TempRoot root;
    core::ScopedManualClock clock;
    test::NoMailProgram noMail;
    std::shared_ptr<AppDelegate> delegate;
    std::unique_ptr<host::SdlHost> sdl;
    std::vector<std::string> pages;
    std::shared_ptr<AllProjectViewController> homeScreen;
    std::string skipped;
};

TEST_F(SettingsWindow, ANewUserOpensEveryRowFromTheHomeMenu) {
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    if (!launch()) GTEST_SKIP() << "skipped: " << skipped;
    ASSERT_TRUE(homeScreen);
    shot("1-home");

    click(homeScreen->btnSettings());
    shot("2-settings");
    const auto menu = std::dynamic_pointer_cast<ui::NavigationController>(homeScreen->presentedViewController());
    ASSERT_TRUE(menu);
    auto settings = std::dynamic_pointer_cast<SettingsViewController>(menu->topViewController()->shared_from_this());
    ASSERT_TRUE(settings);

    clickRow(*settings, 0, 0);
    shot("3-tutorial");
    auto tutorials = std::dynamic_pointer_cast<VQTutorialViewController>(settings->presentedViewController());
    ASSERT_TRUE(tutorials) << "Tutorial opens the tutorial list";
    tutorials->dismiss(false);
    shot("4-settings-again");

    core::UserDefaults::standard().setValue("AppStoreIdentifier", "42");  // the store page is a build's setting
    struct PageRow {
        int section, row;
        const char* name;
    } pageRows[] = {{0, 1, "5-rate"}, {1, 1, "6-faq"}, {1, 2, "7-privacy"}, {1, 3, "8-terms"}};
    for (const auto& r : pageRows) {
        const auto before = pages.size();
        clickRow(*settings, r.section, r.row);
        shot(r.name);
        EXPECT_EQ(pages.size(), before + 1) << r.name << " opens its page";
        EXPECT_FALSE(settings->presentedViewController()) << r.name;
    }
    core::UserDefaults::standard().removeObject("AppStoreIdentifier");

    // Contact Support, with a mail program that stays a while and then fails (no mail account):
    // the row answers at once and waits while the mail program stays, a second click meanwhile
    // starts no second message, and nothing is written until the user says so. The attachment waits where only this user may look,
    // whatever the umask, and names this machine and the country of the user's locale.
    test::ScopedEnvironment britishLocale({{"LANG", "en_GB.UTF-8"}, {"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt}});
    std::optional<test::ScopedUmask> openUmask(std::in_place, 0);
    test::DesktopOpenerStandIn mailProgram(root.path() / "desktop", 3, test::DesktopOpenerStandIn::Ends::whenLetGo,
                                           "xdg-email");
    settings->mailRoute.mailClient = mailProgram.program();
    clickRow(*settings, 1, 0);
    frame();
    EXPECT_LT(rowShade(*settings, 1, 0), 230) << "the row answers the click at once";
    ASSERT_TRUE(askedOf(mailProgram, 1));
    EXPECT_EQ(mailProgram.addresses().back(), "support@pellix.app");
    clickRow(*settings, 1, 0);
    frame();
    EXPECT_LT(rowShade(*settings, 1, 0), 230) << "the row waits while the mail program stays";
    openUmask.reset();
    const fs::path temporary = core::Paths::temporary().value();
    const auto mode = [](const fs::path& folder) { return static_cast<unsigned>(fs::status(folder).permissions()); };
    int mailFolders = 0;
    for (const auto& entry : fs::directory_iterator(temporary)) {
        mailFolders += entry.path().filename().string().starts_with("mail-");
        EXPECT_EQ(mode(entry), 0700u) << entry.path();
    }
    EXPECT_EQ(mailFolders, 1) << "the attachment handed to the mail program waits in a folder of its own";
    EXPECT_EQ(mode(temporary), 0700u);

    ASSERT_TRUE(mailProgram.letOneGo());
    const auto offer = alertOn(*settings);
    ASSERT_TRUE(offer);
    shot("9-contact-support-offer");
    EXPECT_EQ(offer->alertTitle(), "Write to support") << "the user is asked before anything is written";
    EXPECT_TRUE(outboxMessages().empty());
    clickAction(*offer, "Save");
    settle();
    const auto saved = core::RunLoop::runUntil([&] {
        sdl->runOnce(0.01);
        const auto notice = std::dynamic_pointer_cast<ui::AlertController>(settings->presentedViewController());
        return notice && notice != offer;
    }, 60);
    ASSERT_TRUE(saved);
    shot("10-contact-support-saved");
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(settings->presentedViewController());
    EXPECT_EQ(alert->alertTitle(), "Message saved");
    const auto messages = outboxMessages();
    ASSERT_EQ(messages.size(), 1u) << "one click, one message";
    EXPECT_EQ(mailProgram.addresses().size(), 1u) << "the second click handed nothing to the mail program";
    expectDetailsOfThisMachine(messages[0]);
    click(*alert->buttonForAction(0));
    shot("10-settings-after-mail");
    EXPECT_FALSE(settings->presentedViewController());

    click(*settings->btnClose);
    shot("11-home-again");
    EXPECT_FALSE(homeScreen->presentedViewController()) << "Close returns to the home screen";
}

// No browser on the desktop: xdg-open is there, takes its time, and then nothing opens the page
// (its status 3). Each row answers the click at once and the window keeps answering while
// xdg-open runs; once it has ended, the row says so.
TEST_F(SettingsWindow, WithNoBrowserEachPageRowAnswersAtOnceAndSaysSoOnceXdgOpenHasEnded) {
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    if (!launch()) GTEST_SKIP() << "skipped: " << skipped;
    ASSERT_TRUE(homeScreen) << "the launch did not end";
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    for (const char* scheme : {"http", "https"}) media::URLOpener::shared().restoreDesktopHandler(scheme);
    test::DesktopOpenerStandIn noBrowser(root.path() / "desktop", 3, test::DesktopOpenerStandIn::Ends::whenLetGo);
    auto& defaults = core::UserDefaults::standard();
    struct Row {
        int section, row;
        const char* name;
        std::optional<std::string> storeIdentifier;  // none: the build names no store page
        const char* title;
        std::optional<std::string> page;  // what xdg-open is asked to open
    } rows[] = {
        {0, 1, "12-rate-us", "42", "The page could not be opened", "https://itunes.apple.com/app/42?action=write-review"},
        {0, 1, "13-rate-us-without-store-page", std::nullopt, "The store page cannot be opened", std::nullopt},
        {1, 1, "14-faq", std::nullopt, "The page could not be opened", "https://pellix.app/support/"},
        {1, 2, "15-privacy", std::nullopt, "The page could not be opened", "https://pellix.app/privacy/"},
        {1, 3, "16-terms", std::nullopt, "The page could not be opened", "https://pellix.app/terms-conditions/"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.storeIdentifier)
            defaults.setValue("AppStoreIdentifier", *r.storeIdentifier);
        else
            defaults.removeObject("AppStoreIdentifier");
        const auto asked = noBrowser.addresses().size();
        test::TerminalCapture terminal;
        clickRow(*settings, r.section, r.row);
        frame();
        EXPECT_LT(rowShade(*settings, r.section, r.row), 230) << "the row answers the click at once";
        if (r.page) {
            ASSERT_TRUE(askedOf(noBrowser, asked + 1));
            EXPECT_EQ(noBrowser.addresses().back(), *r.page);
            // The window answers while xdg-open stays: another row lights up under the pressed
            // button, and lifted off the list it does nothing.
            host::test::pushMouse(*sdl, SDL_MOUSEBUTTONDOWN, rowCentre(*settings, 0, 0));
            frame();
            EXPECT_LT(rowShade(*settings, 0, 0), 230);
            host::test::pushMouse(*sdl, SDL_MOUSEBUTTONUP, settings->btnClose->convertPointTo({-40, 20}, nullptr));
            frame();
            EXPECT_EQ(rowShade(*settings, 0, 0), 255);
            EXPECT_FALSE(settings->presentedViewController()) << "xdg-open has not answered yet";
            ASSERT_TRUE(noBrowser.letOneGo());
        }
        const auto alert = alertOn(*settings);
        terminal.release();
        ASSERT_TRUE(alert) << "the row did something visible";
        EXPECT_EQ(alert->alertTitle(), r.title);
        EXPECT_EQ(terminal.text().find(test::DesktopOpenerStandIn::printed), std::string::npos) << terminal.text();
        EXPECT_EQ(noBrowser.addresses().size(), asked + (r.page ? 1 : 0));
        shot(r.name);
        click(*alert->buttonForAction(0));
        shot(std::string(r.name) + "-closed");
        EXPECT_FALSE(settings->presentedViewController()) << "OK closes the alert";
    }
    defaults.removeObject("AppStoreIdentifier");
}

// A row that hands its work to the browser or the mail program stays grey with a spinner from
// the click until the program has taken the work, however long that takes, and a second click
// meanwhile starts nothing. An opener that stays on (as the browser it became) holds the row only
// for a while: then the row is at rest again and a click opens the page anew.
TEST_F(SettingsWindow, ARowThatOpensAProgramWaitsWithASpinnerUntilTheProgramHasTakenIt) {
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    if (!launch()) GTEST_SKIP() << "skipped: " << skipped;
    ASSERT_TRUE(homeScreen) << "the launch did not end";
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    for (const char* scheme : {"http", "https"}) media::URLOpener::shared().restoreDesktopHandler(scheme);
    core::UserDefaults::standard().setValue("AppStoreIdentifier", "42");
    test::DesktopOpenerStandIn browser(root.path() / "desktop", 0, test::DesktopOpenerStandIn::Ends::whenLetGo);
    test::DesktopOpenerStandIn mailProgram(root.path() / "desktop", 0, test::DesktopOpenerStandIn::Ends::whenLetGo,
                                           "xdg-email");
    settings->mailRoute.mailClient = mailProgram.program();
    struct Row {
        int section, row;
        const char* name;
        const test::DesktopOpenerStandIn& program;
        const char* address;
    } rows[] = {
        {0, 1, "17-rate-us-waits", browser, "https://itunes.apple.com/app/42?action=write-review"},
        {1, 0, "18-contact-support-waits", mailProgram, "support@pellix.app"},
        {1, 1, "19-faq-waits", browser, "https://pellix.app/support/"},
        {1, 2, "20-privacy-waits", browser, "https://pellix.app/privacy/"},
        {1, 3, "21-terms-waits", browser, "https://pellix.app/terms-conditions/"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto asked = r.program.addresses().size();
        clickRow(*settings, r.section, r.row);
        ASSERT_TRUE(askedOf(r.program, asked + 1));
        EXPECT_EQ(r.program.addresses().back(), r.address);
        framesFor(3);  // a slow program: long past the click's own highlight
        shot(r.name);
        EXPECT_LT(rowShade(*settings, r.section, r.row), 230) << "the row still shows it was clicked";
        EXPECT_TRUE(spinnerTurns(*settings, r.section, r.row));
        EXPECT_EQ(rowShade(*settings, r.section, r.row == 0 ? 1 : 0), 255) << "the other rows are at rest";
        clickRow(*settings, r.section, r.row);
        framesFor(0.5);
        EXPECT_LT(rowShade(*settings, r.section, r.row), 230);

        ASSERT_TRUE(r.program.letOneGo());
        // The program's answer, with the window's clock standing: the row comes to rest by it.
        const bool answered = core::RunLoop::runUntil([&] {
            sdl->runOnce(0.01);
            return !settings->settingsTableView->isWaiting({r.section, r.row});
        }, 60);
        EXPECT_TRUE(answered);
        frame();
        EXPECT_EQ(rowShade(*settings, r.section, r.row), 255) << "the row is at rest once the program took the work";
        EXPECT_FALSE(spinnerTurns(*settings, r.section, r.row));
        EXPECT_EQ(r.program.addresses().size(), asked + 1) << "the second click started nothing";
        EXPECT_FALSE(settings->presentedViewController());
        EXPECT_FALSE(settings->email) << "the message is with the mail program";
    }

    // A browser that stays on as the opener's own process: the row comes to rest on its own.
    const auto asked = browser.addresses().size();
    clickRow(*settings, 1, 1);
    ASSERT_TRUE(askedOf(browser, asked + 1));
    framesFor(3);
    EXPECT_LT(rowShade(*settings, 1, 1), 230);
    framesFor(10);
    EXPECT_EQ(rowShade(*settings, 1, 1), 255) << "the row does not wait for the browser to close";
    EXPECT_FALSE(spinnerTurns(*settings, 1, 1));
    clickRow(*settings, 1, 1);
    EXPECT_TRUE(askedOf(browser, asked + 2)) << "a click then opens the page again";
    for (int i = 0; i < 2; ++i) browser.letOneGo();
    core::UserDefaults::standard().removeObject("AppStoreIdentifier");
}

// Each click on Contact Support hands the mail program the device's details picture; however
// many clicks, the temporary folder holds one picture, not one more for each.
TEST_F(SettingsWindow, ContactSupportClickedAgainAndAgainLeavesOnePictureBehind) {
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    if (!launch()) GTEST_SKIP() << "skipped: " << skipped;
    ASSERT_TRUE(homeScreen) << "the launch did not end";
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    test::DesktopOpenerStandIn mailProgram(root.path() / "desktop", 0, test::DesktopOpenerStandIn::Ends::atOnce, "xdg-email");
    settings->mailRoute.mailClient = mailProgram.program();
    for (std::size_t click = 1; click <= 3; ++click) {
        clickRow(*settings, 1, 0);
        ASSERT_TRUE(askedOf(mailProgram, click));
        ASSERT_TRUE(core::RunLoop::runUntil([&] {
            sdl->runOnce(0.01);
            return !settings->email;
        }, 60)) << "the mail program took message " << click;
        framesFor(1);
    }
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::recursive_directory_iterator(core::Paths::temporary().value()))
        if (entry.path().extension() == ".jpg") pictures.push_back(entry.path());
    ASSERT_EQ(pictures.size(), 1u) << "one picture, whatever the number of messages";
    EXPECT_EQ(pictures[0].filename(), SupportMail::attachmentFileName);
    EXPECT_TRUE(img::Image::load(pictures[0]).ok());
}

// The offer to save the message names the outbox; a path wider than the alert breaks between
// its folders' names, never inside one, so "Outbox" reads whole.
TEST_F(SettingsWindow, TheOfferToSaveTheMessageBreaksTheOutboxPathOnlyBetweenFolders) {
    if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
    if (!launch()) GTEST_SKIP() << "skipped: " << skipped;
    ASSERT_TRUE(homeScreen) << "the launch did not end";
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    settings->mailRoute.mailClient.reset();
    settings->mailRoute.outbox = root.path() / "home/someone/.local/share/pellix-messages-kept-for-later/Outbox";
    clickRow(*settings, 1, 0);
    const auto offer = alertOn(*settings);
    ASSERT_TRUE(offer);
    shot("22-contact-support-offer-path");
    const std::string text = offer->message();
    ASSERT_NE(text.find(settings->mailRoute.outbox.string()), std::string::npos) << text;
    // The message as the alert shows it, a line at a time.
    std::function<const ui::Label*(const ui::View&)> messageLabel = [&](const ui::View& view) -> const ui::Label* {
        if (auto label = dynamic_cast<const ui::Label*>(&view); label && label->text() == text) return label;
        for (const auto& sub : view.subviews())
            if (auto found = messageLabel(*sub)) return found;
        return nullptr;
    };
    const ui::Label* label = messageLabel(offer->view());
    ASSERT_TRUE(label);
    const ui::TextLayout layout(text, label->font(), label->bounds().width(), label->numberOfLines(), label->lineBreakMode());
    ASSERT_GT(layout.lines().size(), 2u);
    std::vector<std::string> shown;
    std::size_t at = 0;
    for (const auto& line : layout.lines()) {
        while (at < text.size() && text[at] == ' ') ++at;  // a break drops its spaces
        shown.push_back(text.substr(at, line.glyphs.size()));
        at += line.glyphs.size();
        const bool between = at >= text.size() || text[at - 1] == '/' || text[at - 1] == ' ' || text[at] == ' ' || text[at] == '/';
        EXPECT_TRUE(between) << "a line ends inside a word: \"" << shown.back() << "\"";
    }
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& line) { return line.find("Outbox") != std::string::npos; }));
    click(*offer->buttonForAction(0));
    settle();
}

}  // namespace
}  // namespace pellix
