#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ViewController.hpp"
#include "platform/ui/VisualEffectView.hpp"

namespace pellix::ui {

enum class AlertActionStyle { defaultStyle, cancel, destructive };
enum class AlertControllerStyle { actionSheet, alert };
enum class UserInterfaceStyle { unspecified, light, dark };

// One button of an alert: its title, its look and what a tap on it does once the alert is gone.
struct AlertAction {
    std::string title;
    AlertActionStyle style = AlertActionStyle::defaultStyle;
    std::function<void(const AlertAction&)> handler;
};

// Where an action sheet stands on a pad: a bubble beside what it came from, with a colour.
struct PopoverPresentationController {
    std::optional<Color> backgroundColor;
};

// A message with buttons shown over the screen: as an alert, a card in the middle with its title,
// message and actions (two side by side, more stacked); as an action sheet, a card at the bottom
// with the cancel action apart below it. A tap on an action dismisses the alert and then runs the
// action's handler. Its view is a tree of a blurred backdrop, labels, separator lines and
// buttons, so owners may restyle it. Main thread only.
class AlertController : public ViewController {
public:
    AlertController(std::string title, std::string message, AlertControllerStyle style);

    const std::string& alertTitle() const { return title_; }
    const std::string& message() const { return message_; }
    AlertControllerStyle preferredStyle() const { return style_; }
    // Actions are added before the alert is shown.
    void addAction(AlertAction action);
    const std::vector<AlertAction>& actions() const { return actions_; }
    // Dark or light; unspecified is light.
    UserInterfaceStyle overrideUserInterfaceStyle = UserInterfaceStyle::unspecified;
    // Runs once the alert has left the screen with none of its actions chosen (the screen under it
    // closed it), so that an owner waiting for an answer knows none will come.
    std::function<void()> closedUnanswered;

    // Action sheets on a pad have one; none otherwise.
    PopoverPresentationController* popoverPresentationController() { return popover_ ? &*popover_ : nullptr; }

    // What a tap on the action's button does (tests and keyboard hosts use it too); an index
    // past the actions does nothing.
    void tapAction(std::size_t index);
    // The action's button, once the view is loaded.
    Button* buttonForAction(std::size_t index) const;

    // Escape presses the cancel action's button, or the only action's when there is one action.
    bool performKeyCommand(KeyCommand command) override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void arrange();
    bool isDark() const { return overrideUserInterfaceStyle == UserInterfaceStyle::dark; }

    std::string title_, message_;
    AlertControllerStyle style_;
    std::vector<AlertAction> actions_;
    std::optional<PopoverPresentationController> popover_;
    std::shared_ptr<View> card_, cancelCard_;
    std::shared_ptr<VisualEffectView> backdrop_, cancelBackdrop_;
    std::shared_ptr<Label> titleLabel_, messageLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::vector<std::shared_ptr<View>> separators_;
    bool dismissing_ = false;
};

}  // namespace pellix::ui
