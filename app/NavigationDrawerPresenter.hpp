#pragma once
#include <memory>
#include <string>

#include "app/NavigationDrawerView.hpp"
#include "platform/media/MailComposer.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix {

// Builds the side drawer over a host screen with the app's rows and bottom bar, and carries out
// what they do. No screen makes one yet: the home screen's menu opens the settings screen.
class NavigationDrawerPresenter : public std::enable_shared_from_this<NavigationDrawerPresenter> {
public:
    // The presenter with its drawer embedded, hidden, in the host's view.
    static std::shared_ptr<NavigationDrawerPresenter> initWithPresenter(const std::shared_ptr<ui::ViewController>& host);

    void drawerActive(bool show, bool animated) { drawerView->drawerActive(show, animated); }
    // The page in the user's browser.
    void openUrl(const std::string& url);
    // Whether the internet is reachable; when not and asked to, says so.
    bool isNetConnnectedWithShowAlert(bool show);
    // "Failed" with the message on the host screen, gone after 2 seconds.
    void showAlertForShareOption(const std::string& message, bool withCancelOption);

    void contactUS();
    media::ContactUsContent createContent();
    img::ImagePtr getImageDeviceSpecification();

    std::weak_ptr<ui::ViewController> presenterViewController;
    std::shared_ptr<NavigationDrawerView> drawerView;
    // The support mail while it is on its way to the mail program or waits for the user's answer.
    std::shared_ptr<media::EmailShare> email;
    // Where the support mail goes: the desktop's mail program, else the outbox.
    media::MailRoute mailRoute;

    static constexpr const char* rowFontName = "Quicksand-Bold";
    static constexpr const char* bottomBarFontName = "Quicksand-Regular";

private:
    NavigationDrawerPresenter();
    void showAlert(const std::string& title, const std::string& message);
};

}  // namespace pellix
