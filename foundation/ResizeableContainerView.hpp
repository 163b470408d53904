#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/Button.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/PanGestureRecognizer.hpp"
#include "platform/ui/PinchGestureRecognizer.hpp"
#include "platform/ui/RotationGestureRecognizer.hpp"
#include "platform/ui/TapGestureRecognizer.hpp"
#include "platform/ui/View.hpp"

namespace pellix {

class ResizeableContainerView;

// What a container tells its owner; every call is optional.
class ResizeableContainerViewDelegate {
public:
    virtual ~ResizeableContainerViewDelegate() = default;
    virtual void singleTapOnResizeableContainer(ResizeableContainerView&) {}
    virtual void doubleTapOnResizeableContainer(ResizeableContainerView&) {}
    virtual void startEditingResizeableContainerView() {}
    virtual void endEditingResizeableContainerView() {}
    virtual void removeResizeableContainer(ResizeableContainerView&) {}
    virtual void updateAffinityOfResizeableContainerView(ResizeableContainerView&) {}
};

// Wraps a content view in an editable frame: a translucent fill with thin shadowed border lines, a
// close button at the top-left corner and a resize-and-rotate handle at the bottom-right one. One
// container at a time is the active one; it shows its frame and handles and answers gestures,
// moving, scaling (by pinch or the handle, between `flMinimumScale` and `MAX_ZOOM_SCALE`) and
// rotating its content. The delegate and the registered active container are held weakly, so
// neither keeps the other alive. Main thread only.
class ResizeableContainerView : public ui::View {
public:
    static std::shared_ptr<ResizeableContainerView> create(const std::shared_ptr<ui::View>& content);
    ~ResizeableContainerView() override;

    void addToParentView(const std::shared_ptr<ui::View>& parent);
    void setScaleOfContent(double scale);
    void adjustPositionFor(core::Point2D point, bool withAnimation);
    void setActive(bool active);
    void deleteResizableCV();
    void crossButtonPressed();
    void applyBounceAnimation();
    void appearResizibleViewWithAnimation();
    void appearResizibleViewWithAnimationOnCompletion(std::function<void()> completion);
    // The alpha of the registered active container's content, whichever container is called.
    void setOpacityValue(double value);

    void handleTapGesture(ui::GestureRecognizer& gesture);
    void handleDoubleTapGesture(ui::GestureRecognizer& gesture);
    void handlePinchGesture(ui::PinchGestureRecognizer& gesture);
    void handleResizePan(ui::PanGestureRecognizer& gesture);
    void handleReshapePan(ui::PanGestureRecognizer& gesture);
    void handleRotationGesture(ui::RotationGestureRecognizer& gesture);
    void handlePanGesture(ui::PanGestureRecognizer& gesture);

    void addBorderLinesToView(ui::View& view);
    void addCrossButtonAtCenter(core::Point2D point);
    void addResizeImageViewAtCenter(core::Point2D point);
    void initGestures();
    virtual bool shouldEnableDoubleTapGesture() const { return true; }

    static std::int64_t getUniqueIdentifier();
    static void setActiveContainerView(const std::shared_ptr<ResizeableContainerView>& container);
    static std::shared_ptr<ResizeableContainerView> getActiveContainerView();
    static void deselectAllContainerView();
    // A hook for subclasses, called before another container becomes the active one.
    static void actionBeforeUpdateActiveContainerView(ResizeableContainerView* container) {}
    static bool isResizePanActive();

    std::shared_ptr<ui::PanGestureRecognizer> gesturePanResizer;
    std::shared_ptr<ui::View> fillView;
    std::shared_ptr<ui::View> borderViewForGesture;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::Button> btnCross;
    std::shared_ptr<ui::ImageView> imgViewBtnResizer;
    std::int64_t uniqueIdenfier = 0;
    std::weak_ptr<ResizeableContainerViewDelegate> customDelegate;
    std::weak_ptr<ui::View> viewParent;
    core::Affine currentTransform;
    core::Point2D currentCenter;
    ui::Color currentColor;
    core::Point2D initialPoint;
    double initialArg = 0;
    double initialScale = 1;
    double flMinimumScale = 0;
    bool isSelectedStyle = false;
    double flCurrentRotation = 0;
    double flTotalRotation = 0;
    double scale = 1;
    double arg = 0;
    double MAX_ZOOM_SCALE = 4;
    double MIN_CONTENT_SIZE() const { return minContentSize_; }
    void setMIN_CONTENT_SIZE(double size);

protected:
    ResizeableContainerView();
    virtual void initWithContentView(const std::shared_ptr<ui::View>& content);

private:
    class Simultaneous;
    // The handle drags: where the handle started, and the rotation that follows the finger (the
    // handle's offset from the centre is answered).
    void beginHandleDrag();
    core::Point2D followHandleDrag(ui::PanGestureRecognizer& gesture);
    void finishRotationDrag(ui::GestureRecognizer& gesture);
    double layerRotation() const { return transform().angle(); }

    double minContentSize_ = 64;
    std::shared_ptr<Simultaneous> simultaneous_;
};

}  // namespace pellix
