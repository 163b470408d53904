#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/EdgeInsets.hpp"
#include "platform/ui/Layer.hpp"
#include "platform/ui/Touch.hpp"

namespace pellix::ui {

class GestureRecognizer;
class GraphicsContext;
class ViewController;
class Window;

// Options of view animations, combined with |.
enum AnimationOption : unsigned {
    animationCurveEaseInOut = 0,
    animationAllowUserInteraction = 1u << 1,
    animationBeginFromCurrentState = 1u << 2,
    animationCurveEaseIn = 1u << 16,
    animationCurveEaseOut = 2u << 16,
    animationCurveLinear = 3u << 16,
    animationTransitionCrossDissolve = 5u << 20,
};
using AnimationOptions = unsigned;

// Places a subview from its superview's bounds and safe area during the superview's layout pass.
using LayoutRule = std::function<core::Rect2D(const View& superview)>;

// How a view follows its superview's size changes, combined with |: the flexible parts share the
// change in proportion to their sizes; the others keep theirs.
enum AutoresizingMask : unsigned {
    autoresizingNone = 0,
    autoresizingFlexibleLeftMargin = 1u << 0,
    autoresizingFlexibleWidth = 1u << 1,
    autoresizingFlexibleRightMargin = 1u << 2,
    autoresizingFlexibleTopMargin = 1u << 3,
    autoresizingFlexibleHeight = 1u << 4,
    autoresizingFlexibleBottomMargin = 1u << 5,
};

// A rectangle of the interface, backed by a layer: it draws, lays out its subviews, takes touches
// and animates. Geometry is in points; subviews draw over it in order. Main thread only.
class View : public Responder, public std::enable_shared_from_this<View> {
public:
    // A subclass that needs its own kind of layer passes it here.
    explicit View(core::Rect2D frame = {}, std::shared_ptr<Layer> layer = nullptr);
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    Layer& layer() const { return *layer_; }
    const std::shared_ptr<Layer>& layerPtr() const { return layer_; }

    // The bounding box of the transformed bounds in the superview. Changes inside an animation
    // block animate.
    core::Rect2D frame() const { return layer_->frame(); }
    void setFrame(core::Rect2D frame);
    core::Rect2D bounds() const { return layer_->bounds(); }
    void setBounds(core::Rect2D bounds);
    core::Point2D center() const { return layer_->position(); }
    void setCenter(core::Point2D center);
    const core::Affine& transform() const { return layer_->transform(); }
    void setTransform(const core::Affine& transform);
    double alpha() const { return layer_->opacity(); }
    void setAlpha(double alpha);
    std::optional<Color> backgroundColor() const { return layer_->backgroundColor(); }
    void setBackgroundColor(std::optional<Color> color);
    bool isHidden() const { return layer_->isHidden(); }
    void setHidden(bool hidden) { layer_->setHidden(hidden); }
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    // While an exclusive view follows a touch no other view gets a new one, and it gets none while
    // other views follow touches.
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
    // Clip to the bounds and round the corners given (raster::RectCorner bits, replacing any earlier
    // set) or, without a set, those already chosen.
    void roundCorners(unsigned corners, double radius);
    void roundCorners(double radius);
    void roundTopCorners(double radius);
    void roundBottomCorners(double radius);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    View* superview() const { return superview_; }
    Window* window() const;
    void addSubview(const std::shared_ptr<View>& view);
    // An index past the end appends.
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const;
    // This view or the first descendant (depth first) with the tag.
    View* viewWithTag(int tag);
    virtual void didAddSubview(View& subview) {}
    virtual void willRemoveSubview(View& subview) {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}

    // Points between this view's coordinates and another's (the window's for null).
    core::Point2D convertPointTo(core::Point2D point, const View* view) const;
    core::Point2D convertPointFrom(core::Point2D point, const View* view) const;
    // The bounding box of the converted corners.
    core::Rect2D convertRectTo(const core::Rect2D& rect, const View* view) const;
    core::Rect2D convertRectFrom(const core::Rect2D& rect, const View* view) const;

    // Layout runs top-down in layoutIfNeeded for views marked as needing it: a view is marked when
    // its size changes or subviews are added, and the window lays out before each frame.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual core::Size2D sizeThatFits(core::Size2D size) const { return bounds().size; }
    void sizeToFit();
    void setLayoutRule(LayoutRule rule);
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    // The parts of the view the window's safe-area insets cover.
    virtual EdgeInsets safeAreaInsets() const;
    core::Rect2D safeAreaFrame() const { return safeAreaInsets().inset(bounds()); }
    virtual void safeAreaInsetsDidChange() {}
    // Called when the view was made from an interface description.
    virtual void awakeFromNib() {}

    // Views that draw answer true and draw in `draw`; what they drew is kept until this is called.
    void setNeedsDisplay() { layer_->setNeedsDisplay(); }
    virtual bool drawsContent() const { return false; }
    virtual void draw(GraphicsContext& context, const core::Rect2D& rect) const {}

    // The deepest visible, interactive view under the point (in this view's coordinates). Subclasses
    // may answer any view, also one outside this one; a touch asks once, when it comes down.
    virtual View* hitTest(core::Point2D point, const TouchEvent* event);
    virtual bool pointInside(core::Point2D point, const TouchEvent* event) const;
    Responder* nextResponder() const override;

    virtual void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    // Asked before one of this view's or its ancestors' recognisers begins with touches in it.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) { return true; }

    // Animates the changes `animations` makes to frames, bounds, centres, transforms, alphas and
    // background colours, from what is shown now. The completion runs once, with false when an
    // animation was removed before its end.
    static void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    static void animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    static void animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity,
                                  AnimationOptions options, const std::function<void()>& animations,
                                  std::function<void(bool finished)> completion = {});
    // Changes to one view, shown as a cross-dissolve when the options ask for it.
    static void transition(View& view, double duration, AnimationOptions options,
                           const std::function<void()>& animations, std::function<void(bool finished)> completion = {});
    static void performWithoutAnimation(const std::function<void()>& changes);

    // The controller whose root view this is.
    ViewController* viewController() const { return viewController_; }

private:
    friend class ViewController;
    void attach(const std::shared_ptr<View>& view, std::size_t index);
    void detachFromSuperview(bool notify);
    void windowChanged(Window* from, Window* to);
    void animateKey(const char* key, const AnimatedValue& to);
    void resizeSubviews(core::Size2D oldSize);
    core::Affine toRoot() const;

    std::shared_ptr<Layer> layer_;
    std::vector<std::shared_ptr<View>> subviews_;
    View* superview_ = nullptr;
    ViewController* viewController_ = nullptr;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    LayoutRule layoutRule_;
    unsigned autoresizingMask_ = autoresizingNone;
    bool userInteractionEnabled_ = true;
    bool exclusiveTouch_ = false;
    bool needsLayout_ = true;
    int tag_ = 0;
};

}  // namespace pellix::ui
