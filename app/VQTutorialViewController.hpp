#pragma once
#include <memory>
#include <optional>
#include <string>

#include "app/VQTutorialColView.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix {

// The tutorial list screen: a top bar with a close button over the list of cards, opened on the
// tutorial of a tool (`type`, a tool's base name) when one is given.
class VQTutorialViewController : public ui::ViewController {
public:
    static constexpr const char* storyboardName = "VQTutorialMain";
    static constexpr const char* identifier = "VQTutorialViewController";
    static constexpr const char* padIdentifier = "VQTutorialViewController~iPad";

    void viewDidLoad() override;
    void loadTutorialInfo();
    void btnCrossPressed();
    // Escape closes the screen as its close button does.
    bool performKeyCommand(ui::KeyCommand command) override;
    bool prefersStatusBarHidden() const { return true; }
    static double topBarHeight();

    std::optional<std::string> type;
    std::shared_ptr<VQTutorialColView> colViewTutorial;
    std::shared_ptr<ui::View> topBar;
    std::shared_ptr<ui::Label> lblHeader;
    std::shared_ptr<ui::Button> btnCross;
};

}  // namespace pellix
