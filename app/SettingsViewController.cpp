/*
 * Builds the settings screen in code and carries out what its table's rows ask for. loadView
 * creates the views, and viewDidLoad then makes the controller the table's delegate, so a row's
 * choice arrives in one of the didSelect methods. Each of these passes the work on: to a route set
 * from outside, to WebPages or to SupportMail. Those given an `answered` callback run it on their
 * early exits too. The support mail spans several callbacks, and `email` marks it as pending
 * between them.
 */
#include "app/SettingsViewController.hpp"

#include "app/BuildSettings.hpp"
#include "app/Notice.hpp"
#include "app/SupportMail.hpp"
#include "app/WebPages.hpp"
#include "platform/core/Console.hpp"
#include "platform/media/URLOpener.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/Font.hpp"
#include "platform/ui/Label.hpp"
#include "services/EventTracker.hpp"

namespace pellix {

namespace settings_screen {

constexpr double barHeight = 56, sideInset = 16;
const ui::Color background{0.95, 0.95, 0.97, 1};

// The route lives in a function-local static, which is constructed at the first call, so it can be
// set before any settings screen exists and is shared by all of them. Until it is set it is an
// empty function.
SettingsViewController::TutorialRoute& tutorialRoute() {
    static SettingsViewController::TutorialRoute route;
    return route;
}

}  // namespace settings_screen

SettingsViewController::SettingsViewController() : mailRoute(media::MailRoute::desktop()) {
    title = "Settings";
}

void SettingsViewController::setTutorialRoute(TutorialRoute route) {
    settings_screen::tutorialRoute() = std::move(route);
}

void SettingsViewController::loadView() {
    namespace screen = settings_screen;
    auto root = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {375, 667}});
    root->setBackgroundColor(screen::background);

    auto heading = std::make_shared<ui::Label>(core::Rect2D{}, "Settings");
    heading->setFont(ui::Font::boldSystemFont(20));
    heading->setTextAlignment(ui::TextAlignment::center);
    // Layout rules compute their frame from the superview's safe area, so no position is fixed
    // here. In a safe area 375 wide the heading starts 60 in and is 375 - 120 = 255 wide, which
    // centres its text on the screen.
    heading->setLayoutRule([](const ui::View& superview) {
        const core::Rect2D safe = superview.safeAreaFrame();
        return core::Rect2D{{safe.minX() + 60, safe.minY()}, {safe.width() - 120, screen::barHeight}};
    });
    root->addSubview(heading);

    btnClose = std::make_shared<ui::Button>(ui::ButtonType::system);
    btnClose->setTitle("Close", ui::controlStateNormal);
    // Measured from the right edge: with maxX at 375 the button runs from 299 to 367, leaving 8
    // beside it.
    btnClose->setLayoutRule([](const ui::View& superview) {
        const core::Rect2D safe = superview.safeAreaFrame();
        return core::Rect2D{{safe.maxX() - 76, safe.minY()}, {68, screen::barHeight}};
    });
    btnClose->addTarget(this, ui::controlTouchUpInside, [this](ui::Control&, const ui::TouchEvent*) { btnClosePressed(); });
    root->addSubview(btnClose);

    settingsTableView = std::make_shared<SettingsTableView>();
    settingsTableView->setBackgroundColor(screen::background);
    // The table takes what is left under the bar. A safe area of 375 by 667 gives it 343 by 611,
    // starting at 16, 56.
    settingsTableView->setLayoutRule([](const ui::View& superview) {
        const core::Rect2D safe = superview.safeAreaFrame();
        return core::Rect2D{{safe.minX() + screen::sideInset, safe.minY() + screen::barHeight},
                            {safe.width() - 2 * screen::sideInset, safe.height() - screen::barHeight}};
    });
    root->addSubview(settingsTableView);
    settingsTableView->awakeFromNib();
    setView(root);
}

void SettingsViewController::viewDidLoad() {
    // shared_from_this needs a shared_ptr that already owns the controller, so this cannot move to
    // the constructor. It yields the view controller base, and the delegate interface is a
    // separate base beside it, hence the dynamic cast.
    settingsTableView->settingDelegate =
        std::dynamic_pointer_cast<SettingTableViewDelegate>(shared_from_this());
}

void SettingsViewController::btnClosePressed() { dismiss(true); }

bool SettingsViewController::performKeyCommand(ui::KeyCommand command) { return ui::pressForEscape(command, btnClose.get()); }

void SettingsViewController::didSelectTutorial() {
    EventTracker::tagEvent("Clicked", {{"screen name", "menu"}, {"button name", "menu-tutorial"}});
    // An empty std::function tests false, and calling one would throw, so a missing route is
    // logged instead.
    if (const TutorialRoute& route = settings_screen::tutorialRoute())
        route(*this);
    else
        core::log("Settings:: no tutorial route is set");
}

void SettingsViewController::didSelectWebPage(const std::optional<std::string>& url, Answered answered) {
    // With no address nothing opens, but the caller still gets its answer. When a page is opened,
    // the answer waits for WebPages' callback, and whether it succeeded is not passed on.
    if (!url) return answered();
    WebPages::open(*url, weak_from_this(), [answered](bool) { answered(); });
}

void SettingsViewController::didSelectRateUs(Answered answered) {
    WebPages::openStorePage(BuildSettings::writeReviewPage(), weak_from_this(), [answered](bool) { answered(); });
}

void SettingsViewController::didSelectContactSupport(Answered answered) {
    // One click, one message: while the message of an earlier click is on its way to the mail
    // program or waits for the user's answer, another starts none.
    if (email) return answered();
    // The screen's own view hosts the details card while its picture is drawn. This exit and the
    // next one come before `email` is set, so a later click can try again.
    auto attachment = SupportMail::attachmentData(view());
    if (!attachment) {
        showAlert("The message could not be written", attachment.error());
        return answered();
    }
    auto composer = std::make_shared<media::EmailShare>(
        SupportMail::content("Feedback for Pellix", "<p><br></p><p><br></p>", std::move(attachment).value()), mailRoute);
    if (!composer->isComponentEnabled()) {
        showNotReadyForMail();
        return answered();
    }
    // Must be set before openForUser, which can run its callbacks before it returns, for instance
    // when there is no mail program and the screen already shows something else. Set afterwards,
    // `email` would never be cleared and each later click would end at the check above.
    email = composer;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    SupportMail::openForUser(
        composer, weak,
        [weak] {
            // Runs when the mail is settled, whatever the outcome, and lets the next click start a
            // new one. The weak pointer keeps the callback from holding a closed screen alive.
            if (auto self = std::static_pointer_cast<SettingsViewController>(weak.lock())) self->email = nullptr;
        },
        answered);
}

void SettingsViewController::showNotReadyForMail() {
    auto alert = std::make_shared<ui::AlertController>("Your device is not ready for sending emails.",
                                                       "Please send an email to " + BuildSettings::supportAddress(),
                                                       ui::AlertControllerStyle::alert);
    alert->addAction({"Cancel", ui::AlertActionStyle::cancel, nullptr});
    // The handler captures nothing, so it does not depend on the settings screen still being
    // there.
    alert->addAction({"Settings", ui::AlertActionStyle::defaultStyle, [](const ui::AlertAction&) {
                          auto& opener = media::URLOpener::shared();
                          if (opener.canOpenURL(media::openSettingsURLString)) opener.open(media::openSettingsURLString);
                      }});
    alert->modalPresentationStyle = ui::ModalPresentationStyle::overCurrentContext;
    present(alert, true);
}

void SettingsViewController::showAlert(const std::string& title, const std::string& message) {
    presentNotice(*this, title, message);
}

}  // namespace pellix
