#pragma once
#include <memory>

#include "face/EraseCanvasView.hpp"
#include "foundation/CustomSlider.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix {

// Who receives the masks the user repainted.
class MaskEditingVCDelegate {
public:
    virtual ~MaskEditingVCDelegate() = default;
    // Both masks, 1024 × 1024, white is selected; the second is black when the screen had none.
    virtual void maskEditingDidFinish(img::ImagePtr mask1, img::ImagePtr mask2) = 0;
};

// The modal screen on which the user repaints by hand the masks of the lip colour tool (the lower
// lip first, the upper lip second) or the hair colour tool (one mask): draw and erase, brush size
// and offset sliders with their percentages, a lower/upper lip switch when there are two masks,
// Reset, a press-and-hold Compare, Done (the masks go to the delegate) and Cancel. Main thread only.
class MaskEditingVC : public ui::ViewController {
public:
    // The screen with its views, as its interface description lays them out.
    static std::shared_ptr<MaskEditingVC> instantiate();

    std::shared_ptr<ui::Label> sizePercent, offsetPercent;
    std::shared_ptr<CustomSlider> offsetSlider, sizeSlider;
    std::shared_ptr<ui::Button> eraserBtnOutlet, restoreBtnOutlet;
    std::shared_ptr<EraseCanvasView> containerView;
    std::shared_ptr<ui::Button> lowerLipButton, upperLipButton;
    std::shared_ptr<ui::Button> resetButton, compareButton, doneButton, crossButton;
    std::weak_ptr<MaskEditingVCDelegate> delegate;
    // Set by the presenter: the picture, its masks (no second for one mask), and the picture shown
    // while comparing.
    img::ImagePtr previewImage, image, mask1, mask2;
    bool isInitialized = false;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void drawBtnPressed();
    void eraserBtnPressed();
    void lowerLipButtonPressed();
    void upperLipButtonPressed();
    void sizeSliderBtnPressed(ui::Slider& sender);
    void offsetSliderBtnPressed(ui::Slider& sender);
    void resetBtnPressed();
    void compareTouchDownButtonPressed();
    void compareTouchUpButtonPressed();
    void compareDragOutsideButtonPressed();
    void doneBtnPressed();
    void crossBtnPressed();
    // Escape cancels as "Cancel" does.
    bool performKeyCommand(ui::KeyCommand command) override;
    void handleTouchWithGesture(ui::GestureRecognizer& recognizer);
    void willResignActive();
    void showPreview(bool show);

private:
    MaskEditingMetalView* surface() const { return containerView ? containerView->drawingView.get() : nullptr; }
    // Wires a control event to one of this screen's actions, for as long as the screen lives.
    template <class Action>
    void connect(ui::Control& control, ui::ControlEvents events, Action action);

    std::shared_ptr<core::ObserverToken> backgroundObserver_;
};

}  // namespace pellix
