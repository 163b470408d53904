#pragma once
#include <memory>
#include <optional>
#include <string>

#include "app/TutorialCard.hpp"
#include "app/VQTutorialInfo.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix {

// The one tutorial of a tool (`type`, a tool's base name) in a single card over the current
// screen. The card plays the movie in a loop, downloading it first when it is not on disk; a
// name that matches no tutorial shows an empty card that plays nothing. A new catalogue list
// shows its tutorial for the tool instead.
class SingleTutorialViewController : public ui::ViewController, public TutorialCard, public ViewControllerProtocol {
public:
    static constexpr const char* identifier = "SingleTutorialViewController";
    static constexpr const char* padIdentifier = "SingleTutorialViewController-ipad";

    // The tool's tutorial over `from`'s context, animated, the first time only for that tool's
    // name: a standard user-defaults flag under the name, set before presenting.
    static void presentOnce(ui::ViewController& from, const std::string& toolName);

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void createPlayerWithURL(const std::filesystem::path& url);
    void btnClosePressed();
    // Escape closes the screen as its close button does.
    bool performKeyCommand(ui::KeyCommand command) override;
    bool prefersStatusBarHidden() const { return true; }

    void playerReachEnd() override { playerView->play(); }
    void appDidBecomeActive() override { resumeShownClip(); }

    std::optional<std::string> type;
    std::shared_ptr<VQTutorialInfo> tutorialInfo;
    std::shared_ptr<ui::View> container;
    std::shared_ptr<ui::Button> btnClose;

private:
    std::weak_ptr<ViewControllerProtocol> owner();
    // The catalogue's tutorial for `type`, shown; none when no header occurs in it.
    void showTutorialForType();
    // Plays the tutorial's movie, downloading it first when it is not on disk.
    void playTutorial();

    std::shared_ptr<core::ObserverToken> catalogueChanged_;
};

}  // namespace pellix
