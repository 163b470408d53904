/*
 * Drives the settings screen in a headless window by tapping rows and alert buttons where they are
 * laid out, and checks the device details card that goes with a support message. The fixture
 * presents the screen over a plain home screen and sends mail to an outbox folder, so a test can
 * read back the message a tap has produced. Time moves only when a test advances the host, so each
 * tap or alert is followed by an advance before the next step. Handlers, defaults and the tutorial
 * route are shared by the whole process, and whoever sets them puts them back. The card tests need
 * no window and pass their own details.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "app/DeviceSpecifcationViewController.hpp"
#include "app/SettingsTableViewCell.hpp"
#include "app/SettingsViewController.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/image/Image.hpp"
#include "platform/media/URLOpener.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/Raster.hpp"
#include "tests/platform/cloud/AnalyticsEvents.hpp"
#include "tests/services/AnalyticsFixture.hpp"
#include "tests/support/MailAttachment.hpp"

using namespace pellix;

namespace {

// Every address handed to the web handlers while alive.
struct Browser {
    // The handlers capture this object's address, so it has to stay where it was built until the
    // destructor has taken them out. Returning true reports the page as opened, which keeps the
    // failure alert away.
    Browser() {
        for (const char* scheme : {"http", "https"})
            media::URLOpener::shared().setHandler(scheme, [this](const std::string& url) {
                opened.push_back(url);
                return true;
            });
    }
    // A null handler removes the lambda; left in place, it would write to a destroyed list at the
    // next page opened.
    ~Browser() {
        for (const char* scheme : {"http", "https"}) media::URLOpener::shared().setHandler(scheme, nullptr);
    }
    std::vector<std::string> opened;
};

// Fixed details, so the card tests can compare labels with literals whatever machine they run on;
// only the rated flag varies.
DeviceDetails sampleSpecification(bool rated) {
    DeviceDetails spec;
    spec.displayName = "Pellix";
    spec.appVersion = "2.4";
    spec.deviceModel = "LENOVO ThinkPad X1 Carbon Gen 11";
    spec.systemVersion = "Debian GNU/Linux 12 (bookworm)";
    spec.preferredLanguage = "en-GB";
    spec.country = "GB";
    spec.isRated = rated;
    spec.bundleIdentifier = "app.pellix.Pellix";
    spec.storeIdentifier = "1234567890";
    return spec;
}

// Holds the settings screen as a user meets it: presented over a home screen, with its animation
// finished. The helpers look up the shown alert afresh at each call, since one alert can replace
// another.
class SettingsScreen : public test::AnalyticsFixture {
protected:
    // The base is set up first because the outbox path is built from its root folder. The mail
    // route is set before the screen is presented, so no tap can reach a real mail program.
    void SetUp() override {
        AnalyticsFixture::SetUp();
        home = std::make_shared<ui::ViewController>();
        host.window().setRootViewController(home);
        host.window().makeKeyAndVisible();
        settings = std::make_shared<SettingsViewController>();
        // No mail program: the message goes to the outbox in the documents folder.
        settings->mailRoute = {std::nullopt, root.path() / "Documents" / "Outbox"};
        home->present(settings, true);
        host.advance(1);
    }
    // The tutorial route is static and may hold a lambda that refers to a finished test's locals,
    // so it is cleared after each test, even one that stopped early.
    void TearDown() override {
        SettingsViewController::setTutorialRoute(nullptr);
        AnalyticsFixture::TearDown();
    }
    SettingsTableView& table() { return *settings->settingsTableView; }
    // Layout runs first so that the table has cells for its current rows. The cast is unchecked
    // and relies on the table using this one cell class; a missing cell stays null.
    std::shared_ptr<SettingsTableViewCell> cell(int section, int row) {
        host.window().layoutIfNeeded();
        return std::static_pointer_cast<SettingsTableViewCell>(table().cellForRow({section, row}));
    }
    // Taps the middle of the row, 24 below its top for a row 48 high. The point is converted from
    // the table's coordinates to the window's, so the tap goes through the window as a user's
    // would and misses if something covers the row.
    void tapRow(int section, int row) {
        host.window().layoutIfNeeded();
        const core::Rect2D r = table().rectForRow({section, row});
        host.tap(table().convertPointTo({r.midX(), r.midY()}, nullptr));
        host.advance(1);
    }
    std::shared_ptr<ui::AlertController> shownAlert() {
        return std::dynamic_pointer_cast<ui::AlertController>(settings->presentedViewController());
    }
    // Taps the shown alert's button of the title where it is drawn; then the alert that answers it.
    std::shared_ptr<ui::AlertController> answer(const std::string& title) {
        // Holding the old alert keeps its address from being reused, so the pointer comparison
        // below cannot mistake a new alert for it.
        const auto alert = shownAlert();
        if (!alert) return nullptr;
        host.window().layoutIfNeeded();
        for (std::size_t i = 0; i < alert->actions().size(); ++i)
            if (alert->actions()[i].title == title) {
                const ui::Button& button = *alert->buttonForAction(i);
                host.tap(button.convertPointTo({button.bounds().midX(), button.bounds().midY()}, nullptr));
            }
        host.advance(1);
        // The answer may come from work finished on the run loop, so advancing the clock alone is
        // not enough. If no new alert appears before the wait ends, the result is whatever is
        // presented then: null or the same alert.
        core::RunLoop::runUntil([&] { return shownAlert() && shownAlert() != alert; });
        host.advance(1);
        return shownAlert();
    }
    std::vector<std::filesystem::path> outboxMessages() const {
        std::vector<std::filesystem::path> messages;
        std::error_code ec;
        // With an error code the iterator does not throw on a folder that does not exist; it
        // starts at its end, and the list comes back empty. Tests rely on this before anything has
        // been saved.
        for (const auto& entry : std::filesystem::directory_iterator(settings->mailRoute.outbox, ec))
            if (entry.path().extension() == ".eml") messages.push_back(entry.path());
        return messages;
    }
    void screenshot(const std::string& name) {
        const auto written = host.writePNG(test::outputPath("settings/" + name + ".png"));
        EXPECT_TRUE(written.ok()) << written.error();
    }

    // Declared before the host, so the manual clock is in place before the host is built and goes
    // only after the host and both screens are gone.
    core::ScopedManualClock clock;
    host::HeadlessHost host;
    std::shared_ptr<ui::ViewController> home;
    std::shared_ptr<SettingsViewController> settings;
};

TEST_F(SettingsScreen, RowsShowTheirTitlesAndEachSectionLooksLikeOneRoundedCard) {
    screenshot("list");
    struct Row {
        int section, row;
        const char* title;
        bool separator;
        unsigned corners;  // rounded with radius 10; 0: square
    };
    // Smaller y is higher up, so the two MinY corners form the top edge and the two MaxY corners
    // the bottom one.
    constexpr unsigned top = ui::raster::cornerMinXMinY | ui::raster::cornerMaxXMinY;
    constexpr unsigned bottom = ui::raster::cornerMinXMaxY | ui::raster::cornerMaxXMaxY;
    // The first row of a section has no separator and each later one has, so a section of four
    // rows shows three lines. Only its outer rows are rounded: in section 1, row 0 at the top, row
    // 3 at the bottom, rows 1 and 2 square.
    const Row rows[] = {
        {0, 0, "Tutorial", false, top},         {0, 1, "Rate us on App Store", true, bottom},
        {1, 0, "Contact Support", false, top},  {1, 1, "FAQ", true, 0},
        {1, 2, "Privacy Policy", true, 0},      {1, 3, "Terms of Service", true, bottom},
    };
    ASSERT_EQ(table().numberOfSections(), 2);
    EXPECT_EQ(table().numberOfRows(0), 2);
    EXPECT_EQ(table().numberOfRows(1), 4);
    // Run once on fresh cells and once after a reload. A failed ASSERT in here leaves only the
    // lambda, not the test.
    const auto check = [&] {
        for (const Row& r : rows) {
            SCOPED_TRACE(r.title);
            const auto c = cell(r.section, r.row);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->lblText->text(), r.title);
            EXPECT_EQ(c->frame().height(), 48);
            EXPECT_EQ(c->viewSeparator->isHidden(), !r.separator);
            EXPECT_FALSE(c->imgViewArrow->isHidden());
            EXPECT_NE(c->imgView->image(), nullptr) << "the row's icon is in the bundle";
            EXPECT_TRUE(c->clipsToBounds());
            EXPECT_EQ(c->layer().cornerRadius(), r.corners ? 10 : 0);
            // With radius 0 the corner mask has no visible effect, so a square row may carry any
            // mask.
            if (r.corners) {
                EXPECT_EQ(c->layer().maskedCorners(), r.corners);
            }
        }
    };
    check();
    EXPECT_EQ(table().rectForFooterInSection(0).height(), 38) << "the gap between the cards";
    EXPECT_EQ(table().rectForHeaderInSection(0).height(), 0);

    // Shown again, each row gets a cell that showed another row: none keeps its old rounding.
    const auto firstBefore = cell(0, 0);
    table().reloadData();
    host.window().layoutIfNeeded();
    // Proves that the reload really moved the cells about; with the same cell in the same row the
    // second check would say nothing about reuse.
    EXPECT_NE(cell(0, 0), firstBefore);
    check();
}

TEST_F(SettingsScreen, TutorialTagsItsEventBeforeTheTutorialsOpen) {
    // The events are copied inside the route, at the moment the tutorials would open. Reading them
    // after the tap would also pass if the event were tagged too late.
    std::vector<nlohmann::json> eventsWhenOpened;
    ui::ViewController* openedFrom = nullptr;
    SettingsViewController::setTutorialRoute([&](ui::ViewController& from) {
        eventsWhenOpened = test::recordedEvents();
        openedFrom = &from;
    });
    tapRow(0, 0);
    EXPECT_EQ(openedFrom, settings.get());
    ASSERT_FALSE(eventsWhenOpened.empty()) << "the event is tagged before the tutorials open";
    const auto& clicked = eventsWhenOpened.back();
    EXPECT_EQ(clicked["name"], "Clicked");
    EXPECT_EQ(clicked["params"]["screen_name"], "menu");
    EXPECT_EQ(clicked["params"]["button_name"], "menu-tutorial");
}

TEST_F(SettingsScreen, PageRowsOpenTheirPagesInTheBrowser) {
    core::UserDefaults::standard().setValue("MakerWebHost", "example.org");
    core::UserDefaults::standard().setValue("StoreHost", "store.example.org");
    core::UserDefaults::standard().setValue("AppStoreIdentifier", "42");
    Browser browser;
    struct Case {
        int section, row;
        const char* page;
    };
    const Case cases[] = {
        {0, 1, "https://store.example.org/app/42?action=write-review"},
        {1, 1, "https://example.org/support/"},
        {1, 2, "https://example.org/privacy/"},
        {1, 3, "https://example.org/terms-conditions/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        browser.opened.clear();
        tapRow(c.section, c.row);
        // Comparing the whole list also catches a page opened twice, and the clear above keeps the
        // case before out of it.
        EXPECT_EQ(browser.opened, std::vector<std::string>{c.page});
        EXPECT_EQ(settings->presentedViewController(), nullptr);
        EXPECT_FALSE(table().indexPathForSelectedRow()) << "the row is deselected";
    }
    // The standard defaults are shared with other tests. Only EXPECT checks come before this line,
    // so a failed one does not skip the removal.
    for (const char* key : {"MakerWebHost", "StoreHost", "AppStoreIdentifier"}) core::UserDefaults::standard().removeObject(key);
}

TEST_F(SettingsScreen, APageThatCannotOpenIsSaidSo) {
    // Returning false reports that nothing could open the page. The handler is taken out right
    // after the tap, before the ASSERT that could end the test early.
    media::URLOpener::shared().setHandler("https", [](const std::string&) { return false; });
    tapRow(1, 2);
    media::URLOpener::shared().setHandler("https", nullptr);
    const auto alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertTitle(), "The page could not be opened");
}

TEST_F(SettingsScreen, ContactSupportSavesAMessageWithTheSpecificationPictureWhenTheUserSaysSoAndSaysWhere) {
    core::ConsoleCapture console;
    tapRow(1, 0);
    // The alert may be raised from the run loop rather than during the tap, so the test waits for
    // it and then advances to let it finish appearing.
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return shownAlert() != nullptr; }));
    host.advance(1);
    ASSERT_EQ(shownAlert()->alertTitle(), "Write to support") << "no mail program: the user is asked first";
    EXPECT_TRUE(outboxMessages().empty()) << "nothing is written while the user decides";
    const auto alert = answer("Save");
    ASSERT_NE(alert, nullptr);
    screenshot("contact-support-saved");
    EXPECT_EQ(alert->alertTitle(), "Message saved");

    const auto messages = outboxMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(alert->message().find(messages[0].string()), std::string::npos) << "the user is told where";
    // The diagnostics say what happened: saved, not sent.
    EXPECT_TRUE(console.contains("not sent; saved to " + messages[0].string()));
    EXPECT_FALSE(console.contains("Mail Sent : true"));
    std::stringstream text;
    text << std::ifstream(messages[0], std::ios::binary).rdbuf();
    const std::string message = text.str();
    EXPECT_NE(message.find("Subject: Feedback for Pellix"), std::string::npos);
    EXPECT_NE(message.find("To: support@pellix.app"), std::string::npos);

    const auto jpeg = test::attachedFile(message, "spec.jpg");
    ASSERT_GT(jpeg.size(), 3u);
    // A JPEG stream starts with the bytes FF D8; the size check before makes both indexes valid.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8) << "a JPEG";
    const auto picture = img::Image::decode(jpeg, 1);
    ASSERT_TRUE(picture.ok()) << picture.error();

    // The picture is the details card as it draws on its own.
    DeviceSpecifcationViewController card;
    const auto drawn = card.getDeviceSpecificationImage();
    // Equal sizes are asserted, not just expected, because absdiff throws on matrices of different
    // size.
    ASSERT_EQ(picture.value()->pixels()->width(), drawn->pixels()->width());
    ASSERT_EQ(picture.value()->pixels()->height(), drawn->pixels()->height());
    cv::Mat a, b, difference;
    // Alpha is dropped from both, since JPEG stores none and it would only add a channel that says
    // nothing about the drawing.
    cv::cvtColor(picture.value()->pixels()->mat(), a, cv::COLOR_BGRA2BGR);
    cv::cvtColor(drawn->pixels()->mat(), b, cv::COLOR_BGRA2BGR);
    cv::absdiff(a, b, difference);
    EXPECT_LT(cv::mean(difference)[0], 4.0) << "only JPEG's loss between them";
    EXPECT_EQ(settings->view().subviews().size(), 3u) << "the card left the screen once drawn";
}

TEST_F(SettingsScreen, WithNowhereToPutTheMailTheUserIsToldWhatToDo) {
    struct Case {
        const char* name;
        // A function rather than a path, so the folders are made only when the case's turn comes
        // and a skipped case leaves nothing behind.
        std::function<std::filesystem::path()> outbox;
        bool needsPermissions;  // root writes anywhere
        const char* title;
    };
    const Case cases[] = {
        {"documents is a file", [&] {
             // A regular file stands where a folder is needed, so the outbox cannot be made
             // beneath it, not even by root; this case therefore runs for every user.
             std::ofstream(root.path() / "Documents-file") << "x";
             return root.path() / "Documents-file" / "Outbox";
         },
         false, "Your device is not ready for sending emails."},
        {"read-only documents folder", [&] {
             std::filesystem::create_directories(root.path() / "ReadOnly");
             // Read and execute let the folder be entered and listed, but no entry can be added,
             // so making the outbox fails before the user is asked.
             std::filesystem::permissions(root.path() / "ReadOnly", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
             return root.path() / "ReadOnly" / "Outbox";
         },
         true, "Your device is not ready for sending emails."},
        {"read-only outbox", [&] {
             std::filesystem::create_directories(root.path() / "Locked" / "Outbox");
             // Here the outbox already exists and only writing into it fails. The user is asked
             // first and the failure shows after Save, hence the different title.
             std::filesystem::permissions(root.path() / "Locked" / "Outbox", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
             return root.path() / "Locked" / "Outbox";
         },
         true, "The message could not be saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Root is not held back by permission bits, so the saving would succeed. The skip comes
        // before the outbox function is called.
        if (c.needsPermissions && ::geteuid() == 0) continue;
        settings->mailRoute = {std::nullopt, c.outbox()};
        tapRow(1, 0);
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return shownAlert() != nullptr; }));
        host.advance(1);
        // Where the outbox can be made the user is asked first, and told once the saving failed.
        const auto alert = shownAlert()->alertTitle() == "Write to support" ? answer("Save") : shownAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->alertTitle(), c.title);
        EXPECT_NE(alert->message().find("Please send an email to support@pellix.app"), std::string::npos) << alert->message();
        if (std::string(c.name) == "documents is a file") {
            screenshot("contact-support-not-ready");
            ASSERT_EQ(alert->actions().size(), 2u);
            EXPECT_EQ(alert->actions()[0].title, "Cancel");
            EXPECT_EQ(alert->actions()[0].style, ui::AlertActionStyle::cancel);
            EXPECT_EQ(alert->actions()[1].title, "Settings");
        }
        // Closes the alert before the next case; otherwise the wait for an alert would be met at
        // once by this one.
        alert->tapAction(0);
        host.advance(1);
        // Calling the function again repeats its setup and gives the path, then the parent is made
        // writable so the tree can be deleted. The locked outbox itself stays read-only, which is
        // enough: it is empty, and removing it needs write access to its parent only.
        std::filesystem::permissions(c.outbox().parent_path(), std::filesystem::perms::owner_all);
    }
}

TEST_F(SettingsScreen, CloseReturnsToTheHomeScreen) {
    settings->btnClosePressed();
    host.advance(1);
    EXPECT_EQ(home->presentedViewController(), nullptr);
}

TEST(DeviceSpecificationCard, ShowsTheSpecificationAndTheReviewLineOnlyWhenRated) {
    for (const bool rated : {false, true}) {
        SCOPED_TRACE(rated);
        DeviceSpecifcationViewController card(sampleSpecification(rated));
        // The picture is drawn before the labels are read, so the checks see the state the card
        // was drawn in.
        const auto picture = card.getDeviceSpecificationImage();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(card.lblAppTitle->text(), "Support for Pellix");
        EXPECT_EQ(card.lblAppVersion->text(), "2.4");
        EXPECT_EQ(card.lblDeviceModel->text(), "LENOVO ThinkPad X1 Carbon Gen 11");
        EXPECT_EQ(card.lblIOSVersion->text(), "Debian GNU/Linux 12 (bookworm)");
        EXPECT_EQ(card.lblPrefferedLanguage->text(), "en-GB");
        EXPECT_EQ(card.lblCountry->text(), "GB");
        EXPECT_EQ(card.lblBundleId->text(), "app.pellix.Pellix  ||  1234567890");
        EXPECT_EQ(card.lblReviewStatus->isHidden(), !rated);
        const auto png = picture->encodePNG();
        ASSERT_TRUE(png.ok()) << png.error();
        std::ofstream(test::outputPath(rated ? "settings/spec-rated.png" : "settings/spec.png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.value().data()), static_cast<std::streamsize>(png.value().size()));
    }
}

// A detail that is not known (no store identifier in the build, a locale of no region) leaves out
// its line: no caption with nothing beside it, no separator with nothing after it.
TEST(DeviceSpecificationCard, WhatIsNotKnownLeavesNoEmptyLineOrDanglingSeparator) {
    DeviceDetails spec = sampleSpecification(false);
    DeviceSpecifcationViewController whole(spec);
    // Drawn before the two fields are cleared, so it serves as the full-height picture to compare
    // with.
    const auto wholePicture = whole.getDeviceSpecificationImage();
    spec.storeIdentifier.clear();
    spec.country.clear();
    DeviceSpecifcationViewController card(spec);
    const auto picture = card.getDeviceSpecificationImage();
    ASSERT_TRUE(picture && wholePicture);
    // Without a store identifier the "  ||  " goes too, where the full details give
    // "app.pellix.Pellix  ||  1234567890".
    EXPECT_EQ(card.lblBundleId->text(), "app.pellix.Pellix");
    EXPECT_TRUE(card.lblCountry->isHidden());
    for (const auto& caption : card.viewDeviceSpecView->subviews()) {
        const auto label = std::dynamic_pointer_cast<ui::Label>(caption);
        if (label && label->text() == "Country") {
            EXPECT_TRUE(label->isHidden()) << "the caption goes with its value";
        }
    }
    EXPECT_LT(picture->pixels()->height(), wholePicture->pixels()->height()) << "the lines below move up";
    // The lines that move up must still keep their order: the bundle line starts below the end of
    // the language line and does not overlap it.
    EXPECT_GT(card.lblBundleId->frame().minY(), card.lblPrefferedLanguage->frame().maxY());
    const auto png = picture->encodePNG();
    ASSERT_TRUE(png.ok()) << png.error();
    std::ofstream(test::outputPath("settings/spec-partly-known.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.value().data()), static_cast<std::streamsize>(png.value().size()));
}

TEST(DeviceSpecificationCard, LanguageAndCountryComeFromTheLocaleVariables) {
    struct Case {
        // The first four are the inputs in the order the functions take them, and null stands for
        // a variable that is not set.
        const char *language, *all, *messages, *lang;
        const char *preferred, *country;
    };
    // The locale is the first one set of all, messages and lang, so "POSIX" wins over
    // "en_GB.UTF-8". A language list gives its first entry, "fr:en" becoming "fr", but is ignored
    // when the locale is "C". Encoding and "@latin" are cut off. A region may be three digits, as
    // in "419", while the four letters of "Latn" are no country. For "en_gb" the country is put in
    // capitals and the language tag keeps its case.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "en_GB.UTF-8", "en-GB", "GB"},
        {"fr:en", nullptr, nullptr, "de_DE.UTF-8", "fr", "DE"},
        {nullptr, "pt_BR.UTF-8", nullptr, "en_US.UTF-8", "pt-BR", "BR"},
        {"fr", nullptr, nullptr, "C", "en", ""},
        {nullptr, "POSIX", nullptr, "en_GB.UTF-8", "en", ""},
        {nullptr, nullptr, nullptr, "C.UTF-8", "en", ""},
        {nullptr, nullptr, nullptr, nullptr, "en", ""},
        {nullptr, nullptr, "sr_RS@latin", nullptr, "sr-RS", "RS"},
        {nullptr, nullptr, nullptr, "es_419.UTF-8", "es-419", "419"},
        {nullptr, nullptr, nullptr, "eo.UTF-8", "eo", ""},
        {nullptr, nullptr, nullptr, "en_gb", "en-gb", "GB"},
        {nullptr, nullptr, nullptr, "xx_Latn", "xx-Latn", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preferred) + " " + c.country);
        EXPECT_EQ(DeviceDetails::preferredLanguageFrom(c.language, c.all, c.messages, c.lang), c.preferred);
        // The country is asked for without the language list, so "fr:en" with "de_DE.UTF-8" gives
        // French as the language and DE as the country.
        EXPECT_EQ(DeviceDetails::countryFrom(c.all, c.messages, c.lang), c.country);
    }
}

}  // namespace
