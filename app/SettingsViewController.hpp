#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/SettingsTableView.hpp"
#include "platform/media/MailComposer.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix {

// The home screen's menu: the settings list and the actions of its rows. Pages open in the
// user's browser; the support mail opens in the mail program or, without one, is offered to be
// saved in the outbox in the documents folder, and the user is told where.
class SettingsViewController : public ui::ViewController,
                               public SettingTableViewDelegate {
public:
    static constexpr const char* storyboardIdentifier = "SettingsViewController";
    using TutorialRoute = std::function<void(ui::ViewController& from)>;

    SettingsViewController();

    // How the tutorials open over a screen; the tutorial screen's route sets it.
    static void setTutorialRoute(TutorialRoute route);

    void loadView() override;
    void viewDidLoad() override;

    void btnClosePressed();
    // Escape closes the screen as "Close" does.
    bool performKeyCommand(ui::KeyCommand command) override;

    void didSelectContactSupport(Answered answered) override;
    void didSelectWebPage(const std::optional<std::string>& url, Answered answered) override;
    void didSelectTutorial() override;
    void didSelectRateUs(Answered answered) override;

    std::shared_ptr<SettingsTableView> settingsTableView;
    std::shared_ptr<ui::Button> btnClose;
    // The support mail while it is on its way to the mail program or waits for the user's answer.
    std::shared_ptr<media::EmailShare> email;
    // Where the support mail goes: the desktop's mail program, else the outbox.
    media::MailRoute mailRoute;

private:
    void showAlert(const std::string& title, const std::string& message);
    void showNotReadyForMail();
};

}  // namespace pellix
