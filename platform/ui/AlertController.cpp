/*
 * Builds and lays out an alert or action sheet and turns a button press into the chosen action's
 * handler. loadView makes one button per action, in the same order, so an index means the same in
 * both lists; arrange later sets the frames from the current safe area. Touches and the Escape key
 * both end in tapAction, which dismisses first and hands the handler over as the completion. The
 * dismissing_ flag ties this together: it blocks a second choice and tells viewDidDisappear
 * whether the alert was answered.
 */
#include "platform/ui/AlertController.hpp"

#include <algorithm>

#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/Screen.hpp"

namespace pellix::ui {
namespace {

constexpr double alertWidth = 270;
constexpr double alertButtonHeight = 44;
constexpr double sheetButtonHeight = 57;
constexpr double sheetMargin = 8;
constexpr double padding = 16;

// The dimmed screen behind the card. It draws its shade rather than taking a background colour,
// so restyling the alert's coloured views leaves the screen behind alone.
class DimmingView : public View {
public:
    using View::View;
    bool drawsContent() const override { return true; }
    void draw(GraphicsContext& context, const core::Rect2D&) const override {
        context.fillRect(bounds(), Color::black().withAlpha(0.4));
    }
};

// A cancel action gets the same blue as a default one; loadView sets it apart by a heavier font.
Color actionColor(AlertActionStyle style, bool dark) {
    if (style == AlertActionStyle::destructive) return {1, 0.23, 0.19, 1};
    return dark ? Color{0.04, 0.52, 1, 1} : Color::systemBlue();
}

}  // namespace

AlertController::AlertController(std::string title, std::string message, AlertControllerStyle style)
    : title_(std::move(title)), message_(std::move(message)), style_(style) {
    modalPresentationStyle = ModalPresentationStyle::overFullScreen;
    modalTransitionStyle = ModalTransitionStyle::crossDissolve;
}

void AlertController::addAction(AlertAction action) {
    actions_.push_back(std::move(action));
}

Button* AlertController::buttonForAction(std::size_t index) const {
    return index < buttons_.size() ? buttons_[index].get() : nullptr;
}

// Only the first valid tap counts: dismissing_ stays set until the view next appears, so a second
// tap during the closing animation cannot run another handler.
void AlertController::tapAction(std::size_t index) {
    if (index >= actions_.size() || dismissing_) return;
    dismissing_ = true;
    // The closure owns a copy of the action, so the handler stays valid even if the controller or
    // its action list is gone when it runs.
    const AlertAction action = actions_[index];
    auto run = [action] {
        if (action.handler) action.handler(action);
    };
    // With no presenter there is nothing to dismiss, so the handler runs at once.
    if (!presentingViewController()) {
        run();
        return;
    }
    dismiss(true, run);
}

bool AlertController::performKeyCommand(KeyCommand command) {
    if (command != KeyCommand::escape) return false;
    // Escape makes no choice for the user: it takes the way out the alert offers, if any.
    std::optional<std::size_t> wayOut;
    // The first cancel action wins. Without one, a single action serves as the way out, while two
    // or more leave the key unhandled. It is unhandled too before loadView has made the buttons.
    for (std::size_t i = 0; i < actions_.size() && !wayOut; ++i)
        if (actions_[i].style == AlertActionStyle::cancel) wayOut = i;
    if (!wayOut && actions_.size() == 1) wayOut = 0;
    Button* button = wayOut ? buttonForAction(*wayOut) : nullptr;
    return button && pressControl(*button);
}

void AlertController::loadView() {
    const bool dark = isDark();
    auto root = std::make_shared<View>(Screen::main().bounds());
    auto dimming = std::make_shared<DimmingView>(root->bounds());
    // The rule ties the shade to the root's bounds, so it keeps covering the screen when the root
    // changes size.
    dimming->setLayoutRule([](const View& superview) { return superview.bounds(); });
    root->addSubview(dimming);

    const BlurStyle blur = dark ? BlurStyle::dark : BlurStyle::extraLight;
    const Color text = dark ? Color::white() : Color::black();
    const Color separator = dark ? Color::gray(0.33, 1) : Color::gray(0.78, 1);
    // The cards are opaque under their blur: what the screen behind shows never shows through
    // the text, whatever it is.
    const Color cardColour = dark ? Color::gray(0.11, 1) : Color::gray(0.97, 1);

    card_ = std::make_shared<View>();
    card_->setBackgroundColor(cardColour);
    card_->layer().setCornerRadius(14);
    card_->setClipsToBounds(true);
    backdrop_ = std::make_shared<VisualEffectView>(blur);
    card_->addSubview(backdrop_);
    root->addSubview(card_);

    const bool sheet = style_ == AlertControllerStyle::actionSheet;
    titleLabel_ = std::make_shared<Label>(core::Rect2D{}, title_);
    titleLabel_->setFont(sheet ? Font::systemFont(13, FontWeight::semibold) : Font::systemFont(17, FontWeight::semibold));
    titleLabel_->setTextColor(sheet ? Color::gray(0.55, 1) : text);
    messageLabel_ = std::make_shared<Label>(core::Rect2D{}, message_);
    messageLabel_->setFont(Font::systemFont(13));
    messageLabel_->setTextColor(sheet ? Color::gray(0.55, 1) : text);
    for (auto* label : {titleLabel_.get(), messageLabel_.get()}) {
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreakMode::wordWrap);
        label->setTextAlignment(TextAlignment::center);
        backdrop_->contentView().addSubview(label->shared_from_this());
    }

    // These are emptied so that a repeated load starts afresh. cancelCard_ must be null here
    // because the loop uses it to tell whether a cancel button has already been set apart.
    buttons_.clear();
    separators_.clear();
    cancelCard_ = nullptr;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        const auto& action = actions_[i];
        auto button = std::make_shared<Button>(ButtonType::system);
        button->setTitle(action.title, controlStateNormal);
        button->setTitleColor(actionColor(action.style, dark), controlStateNormal);
        button->setTitleColor(actionColor(action.style, dark).withAlpha(0.4), controlStateHighlighted);
        const bool bold = action.style == AlertActionStyle::cancel;
        button->titleLabel().setFont(Font::systemFont(sheet ? 20 : 17, bold ? FontWeight::semibold : FontWeight::regular));
        // The handler captures the position, not the action, so actions_ must keep its order once
        // the buttons exist.
        button->addTarget(this, controlTouchUpInside, [this, i](Control&, const TouchEvent*) { tapAction(i); });
        buttons_.push_back(button);
        // Only a sheet's first cancel action gets its own card; a further one stays in the main
        // card. The button is already in buttons_ by now, but continue skips its separator, so
        // separators_ counts main card buttons only.
        if (sheet && action.style == AlertActionStyle::cancel && !cancelCard_) {
            cancelCard_ = std::make_shared<View>();
            cancelCard_->setBackgroundColor(cardColour);
            cancelCard_->layer().setCornerRadius(14);
            cancelCard_->setClipsToBounds(true);
            cancelBackdrop_ = std::make_shared<VisualEffectView>(dark ? BlurStyle::dark : BlurStyle::prominent);
            cancelCard_->addSubview(cancelBackdrop_);
            cancelBackdrop_->contentView().addSubview(button);
            root->addSubview(cancelCard_);
            continue;
        }
        auto line = std::make_shared<View>();
        line->setBackgroundColor(separator);
        separators_.push_back(line);
        backdrop_->contentView().addSubview(line);
        backdrop_->contentView().addSubview(button);
    }
    popover_.reset();
    if (sheet && Device::current().userInterfaceIdiom() == UserInterfaceIdiom::pad) popover_.emplace();
    setView(root);
}

// Makes a controller that is shown again answerable once more.
void AlertController::viewWillAppear(bool) { dismissing_ = false; }

void AlertController::viewDidDisappear(bool) {
    // A chosen action is under way: its handler runs next.
    if (!dismissing_ && closedUnanswered) closedUnanswered();
}

void AlertController::viewDidLayoutSubviews() { arrange(); }

// Works downwards through the card with y as the running height: texts first, then buttons, then
// the card is placed by its total height. For an alert whose title measures 21 and message 16, y
// goes 20 + 21 = 41, then 4 + 16 gives 61, and 20 below gives 81; one row of 44 makes the card 125
// high.
void AlertController::arrange() {
    if (!card_) return;
    const core::Rect2D area = view().safeAreaFrame().isEmpty() ? view().bounds() : view().safeAreaFrame();
    const bool sheet = style_ == AlertControllerStyle::actionSheet;
    // A sheet fills the area less 8 on each side, up to 400: an area 375 wide gives 359, one 800
    // wide gives 400.
    const double width = sheet ? std::min(area.width() - 2 * sheetMargin, 400.0) : alertWidth;
    const double textWidth = width - 2 * padding;

    double y = 0;
    auto place = [&](Label& label, double gapAbove) {
        // An empty label takes neither height nor gap, so a message without a title moves up to
        // the top gap.
        if (label.text().empty()) {
            label.setFrame({});
            return;
        }
        const auto size = label.sizeThatFits({textWidth, 10000});
        y += gapAbove;
        label.setFrame({{padding, y}, {textWidth, size.height}});
        y += size.height;
    };
    place(*titleLabel_, sheet ? 14 : 20);
    place(*messageLabel_, titleLabel_->text().empty() ? (sheet ? 14 : 20) : 4);
    if (y > 0) y += sheet ? 14 : 20;

    const double buttonHeight = sheet ? sheetButtonHeight : alertButtonHeight;
    std::vector<std::size_t> inCard;
    std::optional<std::size_t> apart;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        // Where loadView put the button decides, not its style, since a second cancel action sits
        // in the main card. Testing cancelCard_ first keeps cancelBackdrop_ from being read when
        // no cancel button was set apart.
        if (cancelCard_ && buttons_[i]->superview() == &cancelBackdrop_->contentView())
            apart = i;
        else
            inCard.push_back(i);
    }
    const bool sideBySide = !sheet && inCard.size() == 2;
    for (std::size_t n = 0; n < inCard.size(); ++n) {
        auto& button = *buttons_[inCard[n]];
        // The separator is looked up by place within the card, not by action index: with the
        // cancel action first of three in a sheet, button 1 goes with separator 0.
        auto& line = *separators_[n];
        // Both buttons share one row, each 135 wide in a 270 card, so y stays put in the loop and
        // grows by one button height after it. The first line runs across the top and the second
        // stands between the buttons.
        if (sideBySide) {
            const double half = width / 2;
            if (n == 0) line.setFrame({{0, y}, {width, 0.5}});
            else line.setFrame({{half, y}, {0.5, buttonHeight}});
            button.setFrame({{n * half, y}, {half, buttonHeight}});
        } else {
            line.setFrame({{0, y}, {width, 0.5}});
            button.setFrame({{0, y}, {width, buttonHeight}});
            y += buttonHeight;
        }
    }
    if (sideBySide) y += buttonHeight;
    if (titleLabel_->text().empty() && messageLabel_->text().empty() && !separators_.empty())
        separators_.front()->setFrame({});  // no line above the first button of a card without text

    const double cardHeight = std::max(y, 1.0);
    if (sheet) {
        // Stacks upwards from the bottom edge. With the area ending at 800, the cancel card spans
        // 735 to 792 and the main card ends at 727, which leaves a gap of 8 between them.
        double bottom = area.maxY() - sheetMargin;
        if (apart) {
            cancelCard_->setFrame({{area.midX() - width / 2, bottom - buttonHeight}, {width, buttonHeight}});
            cancelBackdrop_->setFrame(cancelCard_->bounds());
            buttons_[*apart]->setFrame({{0, 0}, {width, buttonHeight}});
            bottom -= buttonHeight + sheetMargin;
        }
        card_->setFrame({{area.midX() - width / 2, bottom - cardHeight}, {width, cardHeight}});
    } else {
        card_->setFrame({{area.midX() - width / 2, area.midY() - cardHeight / 2}, {width, cardHeight}});
    }
    // Comes after the card's frame is set, because the backdrop takes its size from the card's new
    // bounds.
    backdrop_->setFrame(card_->bounds());
}

}  // namespace pellix::ui
