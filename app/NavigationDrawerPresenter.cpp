/*
 * Puts together the drawer's entries, embeds the drawer in the host's view and runs the actions
 * behind the entries. Each action finds its way back through a weak pointer to the presenter,
 * which in turn holds the host weakly, so an action that fires after either is gone does little or
 * nothing. Support mail is the one action with state: email is set while a message is under way
 * and cleared by the mail callback.
 */
#include "app/NavigationDrawerPresenter.hpp"

#include "app/AppStoreReview.hpp"
#include "app/BuildSettings.hpp"
#include "app/Notice.hpp"
#include "app/SupportMail.hpp"
#include "app/WebPages.hpp"
#include "foundation/ImageHelpers.hpp"
#include "foundation/SpaceChecker.hpp"
#include "platform/net/ZVRInternetConnection.hpp"
#include "platform/ui/Screen.hpp"

namespace pellix {

namespace drawer_presenter {
const ui::Color titleGrey = ui::Color::gray(125 / 255.0);

// A font that cannot be found by name gives way to the system font of the same size.
ui::Font font(const char* name, double size) { return ui::Font::named(name, size).value_or(ui::Font::systemFont(size)); }
}  // namespace drawer_presenter

NavigationDrawerPresenter::NavigationDrawerPresenter() : mailRoute(media::MailRoute::desktop()) {}

std::shared_ptr<NavigationDrawerPresenter> NavigationDrawerPresenter::initWithPresenter(
    const std::shared_ptr<ui::ViewController>& host) {
    namespace dp = drawer_presenter;
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<NavigationDrawerPresenter> presenter(new NavigationDrawerPresenter());
    presenter->presenterViewController = host;
    // The presenter owns the drawer, the drawer its items and the items their actions; a strong
    // pointer in an action would close that ring and keep them all alive.
    std::weak_ptr<NavigationDrawerPresenter> weak = presenter;
    // The builder captures by reference because it is used only during this call. The action it
    // stores outlives the call and so holds copies. An empty act, as for Tutorial, makes the row
    // do nothing of its own.
    const auto row = [&](const char* title, const char* picture, std::function<void(NavigationDrawerPresenter&)> act) {
        return NavigationDrawerItem{title, dp::font(rowFontName, 16), dp::titleGrey, zvr_imageWithName(picture),
                                    [weak, act](const NavigationDrawerItem&) {
                                        if (auto self = weak.lock(); self && act) act(*self);
                                    }};
    };
    const auto page = [&](const char* title, const char* path) {
        // The address is worked out now and copied into the action, not looked up at the tap.
        const std::string url = BuildSettings::webPage(path);
        return NavigationDrawerItem{title, dp::font(bottomBarFontName, 14), dp::titleGrey, nullptr,
                                    [weak, url](const NavigationDrawerItem&) {
                                        if (auto self = weak.lock()) self->openUrl(url);
                                    }};
    };
    std::vector<NavigationDrawerItem> rows{
        row("Tutorial", "tutorial", nullptr),
        row("More Apps", "more_apps", [](NavigationDrawerPresenter& p) { p.isNetConnnectedWithShowAlert(true); }),
        row("Rate Us", "rate", [](NavigationDrawerPresenter&) { Rateus::sharedInstance().openRateUsPage(); }),
        row("Contact Us", "contact", [](NavigationDrawerPresenter& p) { p.contactUS(); }),
    };
    std::vector<NavigationDrawerItem> bottomBar{page("Terms", "/terms-conditions/"), page("Privacy", "/privacy/")};
    const double width = ui::Screen::main().bounds().width();
    // Row height grows with the screen width: 75 at 768 on a pad, so 100 at 1024; 50 at 320 on a
    // phone, so 75 at 480.
    const double itemHeight = SpaceChecker::isIPad() ? 75 * width / 768 : 50 * width / 320;
    presenter->drawerView =
        NavigationDrawerView::embedInView(host->viewPtr(), std::move(rows), std::move(bottomBar), itemHeight, 44);
    return presenter;
}

void NavigationDrawerPresenter::openUrl(const std::string& url) { WebPages::open(url, presenterViewController); }

bool NavigationDrawerPresenter::isNetConnnectedWithShowAlert(bool show) {
    const bool connected = net::ZVRInternetConnection::sharedInstance().isInternetConnected();
    if (!connected && show) showAlert("No Internet Connection!", "");
    return connected;
}

void NavigationDrawerPresenter::showAlertForShareOption(const std::string& message, bool withCancelOption) {
    if (const auto host = presenterViewController.lock())
        NavigationDrawerView::showAlertForShareOption(message, withCancelOption, host.get());
}

img::ImagePtr NavigationDrawerPresenter::getImageDeviceSpecification() {
    const auto host = presenterViewController.lock();
    return host ? SupportMail::detailsPicture(host->view()) : nullptr;
}

media::ContactUsContent NavigationDrawerPresenter::createContent() {
    std::vector<std::uint8_t> jpeg;
    // Without a host, or when encoding fails, the bytes stay empty and the mail content is made
    // all the same.
    if (const auto picture = getImageDeviceSpecification())
        if (auto encoded = picture->encodeJPEG(1.0)) jpeg = std::move(encoded).value();
    return SupportMail::content("Feedback for Pellix", "<p><br></p><p><br></p>", std::move(jpeg));
}

void NavigationDrawerPresenter::contactUS() {
    // One tap, one message: another waits until the earlier one is with the mail program or answered.
    if (email) return;
    auto composer = std::make_shared<media::EmailShare>(createContent(), mailRoute);
    // Tested before email is set, so a refused attempt does not block the next tap.
    if (!composer->isComponentEnabled()) return showAlertForShareOption("Email is not found.", false);
    // Set before the mail is opened, so that even a callback that comes at once finds it and
    // clears it.
    email = composer;
    std::weak_ptr<NavigationDrawerPresenter> weak = weak_from_this();
    SupportMail::openForUser(composer, presenterViewController, [weak] {
        if (auto self = weak.lock()) self->email = nullptr;
    });
}

void NavigationDrawerPresenter::showAlert(const std::string& title, const std::string& message) {
    if (const auto host = presenterViewController.lock()) presentNotice(*host, title, message);
}

}  // namespace pellix
