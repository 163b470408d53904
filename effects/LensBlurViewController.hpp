#pragma once
#include <array>
#include <memory>

#include "effects/JQCircleView.hpp"
#include "effects/LensBlurControl.hpp"
#include "effects/Lensblur_Metal.hpp"
#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/PanGestureRecognizer.hpp"
#include "platform/ui/PinchGestureRecognizer.hpp"
#include "platform/ui/TapGestureRecognizer.hpp"

namespace pellix {

// What the canvas container offers the lens blur's focus circle.
class LensBlurHostProtocol {
public:
    virtual ~LensBlurHostProtocol() = default;
    // Receives the circle and its gestures.
    virtual std::shared_ptr<ui::View> parentView() = 0;
    // The view whose size the circle is measured against (the shown picture).
    virtual std::shared_ptr<ui::View> circleHostView() = 0;
    // The filter display view, if any.
    virtual std::shared_ptr<ui::View> fxlaneView() = 0;
    // Where a new circle is centred, in the parent view.
    virtual core::Point2D circleCenter() = 0;
    // A point of the parent view as 0 … 1 of the display view, origin top left.
    virtual core::Point2D convertCenterToGPUCoordinate(core::Point2D point) = 0;
    // Draws the canvas's current pass.
    virtual void updateCanvasInDisplay() = 0;
};

// The focus circle of the lens blur over the picture: a tap selects or deselects it, one finger
// moves it, a pinch resizes it, and the three sliders set the blur, the width of the transition
// ring and the darkening outside. Every change is handed to the pass, which refilters at once.
class LensBlurViewController : public ui::GestureRecognizerDelegate,
                               public std::enable_shared_from_this<LensBlurViewController> {
public:
    ~LensBlurViewController() override;

    std::shared_ptr<ui::TapGestureRecognizer> tapGesture;
    std::shared_ptr<ui::PanGestureRecognizer> panGesture;
    std::shared_ptr<ui::PinchGestureRecognizer> pinchGesture;
    core::Rect2D circleDefaultFrame;
    double firstX = 0, firstY = 0;
    // The widest transition ring: 0.15 of the circle host view's diagonal.
    double transitionSliderMaxValue = 0;
    double fxlaneDiagonalLength = 0;
    // Kept for the owner; showing and hiding do not change it.
    bool isCircleHidden = false;
    // Owned here as well as by the parent view, so that a hidden circle can be shown again.
    std::shared_ptr<JQCircleView> circleView;
    std::weak_ptr<LensBlurHostProtocol> host;
    std::weak_ptr<ui::View> parentContainerView;
    std::weak_ptr<Lensblur_Metal> blur;

    // Puts the circle (hidden) and the gestures on the host's parent view, gives the pass the
    // circle's radii and builds its chain into the host's display view.
    virtual void addLensBlurControllerInView(const std::shared_ptr<LensBlurHostProtocol>& host,
                                             const std::shared_ptr<Lensblur_Metal>& lensblur);
    // The circle at its default size (0.4 of the diagonal of `size`), its gap 40, and the gestures.
    virtual void configCircleView(core::Size2D size);
    // √(width² + height²) in single precision.
    static double getDiagonalLenghOfRect(core::Size2D size);
    // The circle's radius and its sharp centre's radius as fractions of the circle host view's
    // width (0 while that view has no width).
    virtual double getCircleRadius() const;
    virtual double getExcludeBlurSize() const;
    // The circle's centre as 0 … 1 of the display view.
    virtual core::Point2D convertCenter() const;

    virtual void tapHandler(ui::GestureRecognizer& gesture);
    virtual void panHandler(ui::GestureRecognizer& gesture);
    virtual void pinchHandler(ui::GestureRecognizer& gesture);
    bool shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override { return false; }

    // A slider moved (0 … 1): the circle is selected and the pass refilters. A value that is not
    // a number changes nothing.
    virtual void lensBlurSliderValueChanged(LensBlurControlType type, double value);
    // Resizes the circle about its centre so that its middle ring keeps its diameter.
    virtual void updateCircleViewUsingGap(double gap);
    // Hidden: the circle leaves its superview. Shown: it is back on the parent view. The gestures
    // work exactly while it shows.
    virtual void setCircleHidden(bool hidden);
    // Applies the blur at full resolution and has the host draw it.
    virtual void applyEffectsAfterControlChanged();
    virtual img::ImagePtr getEditedImage();
    // Back to the default circle, no blur and no darkening.
    virtual void onResetButtonClicked();
    bool isActivated() const { return !parentContainerView.expired(); }

private:
    std::array<std::shared_ptr<ui::GestureRecognizer>, 3> gestures() const { return {tapGesture, panGesture, pinchGesture}; }
    // Gives the pass the circle's radii and centre and refilters.
    void refilter();
    core::Rect2D pinchStartFrame_;
};

}  // namespace pellix
