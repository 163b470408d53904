/*
 * Builds the mask painting screen in code and passes what the user does to the canvas view and the
 * drawing surface inside it. loadView creates the views and wires the controls, viewDidLoad hands
 * over the pictures and adds the pan, and the first layout sets up the backdrop and slider texts.
 * Brush sizes and touches go through the container, while mode, active mask, reset and reading
 * back go straight to the surface, which may not exist yet. The masks leave through the delegate
 * when Done is pressed; Cancel just closes the screen.
 */
#include "face/MaskEditingVC.hpp"

#include <string>
#include <string_view>

#include "foundation/ImageHelpers.hpp"
#include "foundation/ZVRColor.hpp"
#include "platform/core/ApplicationNotifications.hpp"
#include "platform/ui/PanGestureRecognizer.hpp"
#include "platform/ui/Screen.hpp"

namespace pellix {
namespace {

constexpr const char* selectedColour = "#683FBB";
constexpr const char* unselectedColour = "#DADADA";
constexpr double topBarHeight = 50;
// Has to hold the rows placed in loadView: lip buttons from 8 to 40, sliders from 50 to 82 and
// from 90 to 122, tools from 134 to 186, which leaves 10 points below.
constexpr double panelHeight = 196;

// A colour from a number sign and six hexadecimal digits.
ui::Color hex(std::string_view text) {
    if (text.starts_with('#')) text.remove_prefix(1);
    return ZVRColor::colorWithHexaValue(text, 1);
}

// The slider's value in percent, truncated toward zero as the slider's own precision gives it.
std::string percentText(double value) { return std::to_string(static_cast<int>(static_cast<float>(value) * 100.0f)); }

void styleLipButton(ui::Button& button, bool selected) {
    button.setBackgroundColor(hex(selected ? selectedColour : unselectedColour));
    button.setTitleColor(selected ? ui::Color::white() : ui::Color::black(), ui::controlStateNormal);
}

std::shared_ptr<ui::Button> textButton(const std::string& title, ui::Color colour) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::system);
    button->setTitle(title, ui::controlStateNormal);
    button->setTitleColor(colour, ui::controlStateNormal);
    button->titleLabel().setFont(ui::Font::systemFont(16, ui::FontWeight::semibold));
    return button;
}

std::shared_ptr<ui::Label> label(const std::string& text, ui::TextAlignment alignment) {
    auto l = std::make_shared<ui::Label>();
    l->setText(text);
    l->setFont(ui::Font::systemFont(14));
    l->setTextColor(ui::Color::gray(0.2));
    l->setTextAlignment(alignment);
    return l;
}

// Places a view in its superview by a rule of the superview's bounds.
void place(ui::View& view, std::function<core::Rect2D(const core::Rect2D&)> rule) {
    // The rule moves into the closure because layout runs it again long after this call has
    // returned.
    view.setLayoutRule([rule = std::move(rule)](const ui::View& superview) { return rule(superview.bounds()); });
}

}  // namespace

std::shared_ptr<MaskEditingVC> MaskEditingVC::instantiate() {
    // The screen has to be owned by a shared pointer before its view loads: connect and
    // viewDidLoad take weak_from_this, which would otherwise be empty and leave the controls
    // without effect.
    auto screen = std::make_shared<MaskEditingVC>();
    screen->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    return screen;
}

template <class Action>
void MaskEditingVC::connect(ui::Control& control, ui::ControlEvents events, Action action) {
    // The screen owns its controls, so a strong pointer in the handler would form a cycle and keep
    // both alive. Locking it for the call also keeps the screen alive while an action such as
    // dismissing runs.
    const std::weak_ptr<ui::ViewController> weak = weak_from_this();
    control.addTarget(this, events, [weak, action](ui::Control& sender, const ui::TouchEvent*) {
        if (auto screen = std::static_pointer_cast<MaskEditingVC>(weak.lock())) action(*screen, sender);
    });
}

void MaskEditingVC::loadView() {
    auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
    root->setBackgroundColor(ui::Color::white());
    setView(root);

    auto topBar = std::make_shared<ui::View>();
    root->addSubview(topBar);
    topBar->setLayoutRule([](const ui::View& superview) {
        const core::Rect2D safe = superview.safeAreaFrame();
        return core::Rect2D{{safe.minX(), safe.minY()}, {safe.width(), topBarHeight}};
    });
    crossButton = textButton("Cancel", ui::Color::gray(0.25));
    doneButton = textButton("Done", hex(selectedColour));
    for (const auto& button : {crossButton, doneButton}) topBar->addSubview(button);
    place(*crossButton, [](const core::Rect2D& b) { return core::Rect2D{{8, 0}, {80, b.height()}}; });
    place(*doneButton, [](const core::Rect2D& b) { return core::Rect2D{{b.width() - 88, 0}, {80, b.height()}}; });

    containerView = std::make_shared<EraseCanvasView>();
    containerView->setBackgroundColor(ui::Color::gray(0.12));
    root->addSubview(containerView);
    containerView->setLayoutRule([](const ui::View& superview) {
        const core::Rect2D safe = superview.safeAreaFrame(), b = superview.bounds();
        // The canvas fills the height between the bar and the panel but ignores the safe area at
        // the sides. With a safe area from 44 to 810 it runs from 94 to 614; on a very low screen
        // the height stops at 0 instead of turning negative.
        const double top = safe.minY() + topBarHeight, bottom = safe.maxY() - panelHeight;
        return core::Rect2D{{0, top}, {b.width(), std::max(0.0, bottom - top)}};
    });

    auto panel = std::make_shared<ui::View>();
    root->addSubview(panel);
    panel->setLayoutRule([](const ui::View& superview) {
        const core::Rect2D safe = superview.safeAreaFrame();
        return core::Rect2D{{safe.minX(), safe.maxY() - panelHeight}, {safe.width(), panelHeight}};
    });

    lowerLipButton = textButton("Lower Lip", ui::Color::white());
    upperLipButton = textButton("Upper Lip", ui::Color::black());
    // The lower lip starts selected to match the surface, whose isActivatedMask1 starts true. The
    // loop also replaces the font and the title colour that textButton gave.
    for (const auto& [button, selected] : {std::pair{lowerLipButton, true}, std::pair{upperLipButton, false}}) {
        button->titleLabel().setFont(ui::Font::systemFont(14, ui::FontWeight::medium));
        button->layer().setCornerRadius(5);
        styleLipButton(*button, selected);
        panel->addSubview(button);
    }
    // The two buttons sit 6 points to either side of the middle, so the pair stays centred with a
    // gap of 12.
    place(*lowerLipButton, [](const core::Rect2D& b) { return core::Rect2D{{b.midX() - 116, 8}, {110, 32}}; });
    place(*upperLipButton, [](const core::Rect2D& b) { return core::Rect2D{{b.midX() + 6, 8}, {110, 32}}; });

    // Creates one row and stores its slider and percentage label in the members passed by
    // reference, so both exist only after the call. On a panel 390 wide the slider spans 80 to 330
    // and the percentage 334 to 374. The percentage stays empty until the first layout.
    const auto sliderRow = [&](const std::string& title, double y, std::shared_ptr<CustomSlider>& slider,
                               std::shared_ptr<ui::Label>& percent) {
        auto name = label(title, ui::TextAlignment::left);
        slider = std::make_shared<CustomSlider>();
        slider->minimumTrackTintColor = hex(selectedColour);
        slider->maximumTrackTintColor = hex(unselectedColour);
        percent = label("", ui::TextAlignment::right);
        for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{name, slider, percent})
            panel->addSubview(view);
        place(*name, [y](const core::Rect2D&) { return core::Rect2D{{16, y}, {60, 32}}; });
        place(*slider, [y](const core::Rect2D& b) { return core::Rect2D{{80, y}, {b.width() - 140, 32}}; });
        place(*percent, [y](const core::Rect2D& b) { return core::Rect2D{{b.width() - 56, y}, {40, 32}}; });
    };
    sliderRow("Size", 50, sizeSlider, sizePercent);
    sliderRow("Offset", 90, offsetSlider, offsetPercent);
    // The canvas starts with half the offset; the slider shows the same.
    offsetSlider->setValue(0.5);

    restoreBtnOutlet = std::make_shared<ui::Button>();
    restoreBtnOutlet->setImage(zvr_imageWithName("draw_select"), ui::controlStateNormal);
    eraserBtnOutlet = std::make_shared<ui::Button>();
    eraserBtnOutlet->setImage(zvr_imageWithName("erase_deselect"), ui::controlStateNormal);
    resetButton = textButton("Reset", ui::Color::gray(0.25));
    compareButton = textButton("Compare", ui::Color::gray(0.25));
    const std::shared_ptr<ui::Button> tools[] = {restoreBtnOutlet, eraserBtnOutlet, resetButton, compareButton};
    for (int i = 0; i < 4; ++i) {
        panel->addSubview(tools[i]);
        // The index is captured by value because the rule runs after the loop has ended. Each
        // button is centred in a quarter of the panel: at a width of 360 a slot is 90, so the
        // buttons start at 3, 93, 183 and 273.
        place(*tools[i], [i](const core::Rect2D& b) {
            const double slot = b.width() / 4;
            return core::Rect2D{{slot * i + (slot - 84) / 2, 134}, {84, 52}};
        });
    }

    connect(*crossButton, ui::controlTouchUpInside, [](MaskEditingVC& s, ui::Control&) { s.crossBtnPressed(); });
    connect(*doneButton, ui::controlTouchUpInside, [](MaskEditingVC& s, ui::Control&) { s.doneBtnPressed(); });
    connect(*restoreBtnOutlet, ui::controlTouchUpInside, [](MaskEditingVC& s, ui::Control&) { s.drawBtnPressed(); });
    connect(*eraserBtnOutlet, ui::controlTouchUpInside, [](MaskEditingVC& s, ui::Control&) { s.eraserBtnPressed(); });
    connect(*lowerLipButton, ui::controlTouchUpInside,
            [](MaskEditingVC& s, ui::Control&) { s.lowerLipButtonPressed(); });
    connect(*upperLipButton, ui::controlTouchUpInside,
            [](MaskEditingVC& s, ui::Control&) { s.upperLipButtonPressed(); });
    connect(*sizeSlider, ui::controlValueChanged,
            [](MaskEditingVC& s, ui::Control& c) { s.sizeSliderBtnPressed(static_cast<ui::Slider&>(c)); });
    connect(*offsetSlider, ui::controlValueChanged,
            [](MaskEditingVC& s, ui::Control& c) { s.offsetSliderBtnPressed(static_cast<ui::Slider&>(c)); });
    connect(*resetButton, ui::controlTouchUpInside, [](MaskEditingVC& s, ui::Control&) { s.resetBtnPressed(); });
    // The preview shows for as long as the button is held, so each way a press can end needs its
    // own handler below; a missed one would leave the preview covering the canvas.
    connect(*compareButton, ui::controlTouchDown,
            [](MaskEditingVC& s, ui::Control&) { s.compareTouchDownButtonPressed(); });
    connect(*compareButton, ui::controlTouchUpInside,
            [](MaskEditingVC& s, ui::Control&) { s.compareTouchUpButtonPressed(); });
    // A press taken away from the button ends the comparison as a drag out of it does.
    connect(*compareButton, ui::controlTouchDragOutside | ui::controlTouchCancel,
            [](MaskEditingVC& s, ui::Control&) { s.compareDragOutsideButtonPressed(); });
}

// Copies the presenter's pictures into the canvas once, so they must be set before the view loads;
// assigning them to the screen later does not reach the canvas from here.
void MaskEditingVC::viewDidLoad() {
    containerView->setClipsToBounds(true);
    containerView->image = image;
    containerView->maskImage1 = mask1;
    containerView->maskImage2 = mask2;
    // With a single mask there is nothing to switch to, and hiding the buttons keeps the surface
    // on its first mask.
    if (!mask2) {
        lowerLipButton->setHidden(true);
        upperLipButton->setHidden(true);
    }
    containerView->previewImage = previewImage;

    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->minimumNumberOfTouches = 1;
    pan->maximumNumberOfTouches = 1;
    // Weak for the same reason as in connect: the screen holds the container, which holds the
    // recognizer and its handler.
    const std::weak_ptr<ui::ViewController> weak = weak_from_this();
    pan->addTarget(this, [weak](ui::GestureRecognizer& recognizer) {
        if (auto screen = std::static_pointer_cast<MaskEditingVC>(weak.lock())) screen->handleTouchWithGesture(recognizer);
    });
    containerView->addGestureRecognizer(pan);

    // Going to the background ends a running comparison.
    backgroundObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        core::applicationDidEnterBackgroundNotification, [weak](const core::Notification&) {
            if (auto screen = std::static_pointer_cast<MaskEditingVC>(weak.lock())) screen->willResignActive();
        });
}

void MaskEditingVC::viewDidLayoutSubviews() {
    // Layout happens again on each size change. Without this guard another backdrop would be added
    // each time and the size slider would jump back to the middle, losing the user's choice.
    if (isInitialized) return;
    isInitialized = true;
    auto backdrop = std::make_shared<ui::ImageView>(containerView->bounds(), zvr_imageWithName("transparentshow"));
    backdrop->setContentMode(ui::ContentMode::scaleAspectFill);
    backdrop->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    // Index 0 puts the backdrop behind whatever the container already shows. Its frame is taken
    // from the bounds once, and the autoresizing mask makes it follow later changes.
    containerView->insertSubview(backdrop, 0);
    sizeSlider->setValue(0.5);
    // The texts are written here directly, so both read 50 before a slider is touched.
    offsetPercent->setText(percentText(offsetSlider->value()));
    sizePercent->setText(percentText(sizeSlider->value()));
}

// The two pictures act as a radio pair and change even when there is no surface yet; the mode
// itself reaches both masks, so it survives a switch between lips.
void MaskEditingVC::drawBtnPressed() {
    restoreBtnOutlet->setImage(zvr_imageWithName("draw_select"), ui::controlStateNormal);
    eraserBtnOutlet->setImage(zvr_imageWithName("erase_deselect"), ui::controlStateNormal);
    if (auto* s = surface()) s->setDrawingMode(MaskDrawer::OperationType::draw);
}

void MaskEditingVC::eraserBtnPressed() {
    restoreBtnOutlet->setImage(zvr_imageWithName("draw_deselect"), ui::controlStateNormal);
    eraserBtnOutlet->setImage(zvr_imageWithName("erase_select"), ui::controlStateNormal);
    if (auto* s = surface()) s->setDrawingMode(MaskDrawer::OperationType::remove);
}

void MaskEditingVC::lowerLipButtonPressed() {
    styleLipButton(*lowerLipButton, true);
    styleLipButton(*upperLipButton, false);
    if (auto* s = surface()) {
        s->isActivatedMask1 = true;
        // Changing the flag does not redraw by itself, so without this call the other lip's mask
        // would stay tinted until the next redraw.
        s->draw();
    }
}

void MaskEditingVC::upperLipButtonPressed() {
    styleLipButton(*upperLipButton, true);
    styleLipButton(*lowerLipButton, false);
    if (auto* s = surface()) {
        s->isActivatedMask1 = false;
        s->draw();
    }
}

// The sender is the size slider itself, as wired in loadView, so label and brush get the same
// value: at 0.25 the label reads 25 and the canvas receives 0.25.
void MaskEditingVC::sizeSliderBtnPressed(ui::Slider& sender) {
    sizePercent->setText(percentText(sizeSlider->value()));
    containerView->setNormalizedBrushSize(static_cast<float>(sender.value()));
}

void MaskEditingVC::offsetSliderBtnPressed(ui::Slider& sender) {
    offsetPercent->setText(percentText(offsetSlider->value()));
    containerView->setNormalizedOffsetDistance(static_cast<float>(sender.value()));
}

void MaskEditingVC::resetBtnPressed() {
    // Both masks go back to the pictures they started from, including the one not being shown.
    if (auto* s = surface()) s->reset();
}

void MaskEditingVC::compareTouchDownButtonPressed() { showPreview(true); }

void MaskEditingVC::compareTouchUpButtonPressed() { showPreview(false); }

void MaskEditingVC::compareDragOutsideButtonPressed() { showPreview(false); }

void MaskEditingVC::showPreview(bool show) {
    // The preview view may be absent, and then Compare does nothing. Hiding it twice is harmless,
    // so the handlers that end a press need not know whether another came first.
    if (containerView && containerView->previewView) containerView->previewView->setHidden(!show);
}

void MaskEditingVC::willResignActive() { showPreview(false); }

void MaskEditingVC::handleTouchWithGesture(ui::GestureRecognizer& recognizer) {
    containerView->handleTouchWithGesture(recognizer);
}

void MaskEditingVC::doneBtnPressed() {
    // The masks are read and delivered before dismissing, while the surface still exists. Reading
    // them waits for the GPU, so this call can block for a moment. The screen closes even when
    // there was nothing to hand over or the delegate is gone.
    if (auto* s = surface()) {
        // Masks that were never built (no picture, or before the first layout) hand nothing back,
        // so the tool keeps its own.
        auto [first, second] = s->editedMasks();
        if (first)
            if (auto d = delegate.lock()) d->maskEditingDidFinish(first, second);
    }
    dismiss(true);
}

// The delegate is not called, so the strokes are dropped and its masks stay as they were.
void MaskEditingVC::crossBtnPressed() { dismiss(true); }

bool MaskEditingVC::performKeyCommand(ui::KeyCommand command) { return ui::pressForEscape(command, crossButton.get()); }

}  // namespace pellix
