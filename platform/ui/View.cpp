/*
 * Keeps a tree of views in step with a tree of layers, where the layers hold the geometry and look
 * and the views add layout, hit testing and events. Setters offer the change to the current
 * animation block, then write it to the layer; a change of size also resizes subviews and flags
 * layout. Insertions and reorderings go through attach(), which keeps both trees in the same order
 * and sends the move notices. Layout is only flagged at first and runs from the top down in
 * layoutIfNeeded(). Coordinates are converted by way of the root's space.
 */
#include "platform/ui/View.hpp"

#include <algorithm>
#include <utility>

#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/Raster.hpp"
#include "platform/ui/Redraw.hpp"
#include "platform/ui/ViewAnimation.hpp"
#include "platform/ui/ViewController.hpp"
#include "platform/ui/Window.hpp"

namespace pellix::ui {

View::View(core::Rect2D frame, std::shared_ptr<Layer> layer)
    : layer_(layer ? std::move(layer) : std::make_shared<Layer>()) {
    layer_->delegate_ = this;
    layer_->setFrame(frame);
}

// Subviews, recognisers and the layer can be held elsewhere and outlive this view, so their raw
// pointers back to it are cleared.
View::~View() {
    for (auto& sub : subviews_) sub->superview_ = nullptr;
    for (auto& r : recognizers_) r->view_ = nullptr;
    layer_->delegate_ = nullptr;
    if (layer_->superlayer()) layer_->removeFromSuperlayer();
}

// Does nothing outside an animation block. The start value is read from the layer's presentation,
// and the setters call this before they change the layer.
void View::animateKey(const char* key, const AnimatedValue& to) {
    if (auto* block = ViewAnimationBlock::current())
        if (auto from = layer_->presentation().value(key)) block->record(*layer_, key, *from, to);
}

// The layer stores a position and bounds, not a frame, so those two are animated. With the anchor
// at (0.5, 0.5), a frame at (10, 20) of size 100 × 40 gives position (60, 40). The bounds origin
// is kept, and a move without a change of size needs no layout.
void View::setFrame(core::Rect2D frame) {
    frame = frame.standardized();
    const core::Point2D anchor = layer_->anchorPoint();
    const core::Size2D oldSize = bounds().size;
    animateKey("position", core::Point2D{frame.origin.x + anchor.x * frame.size.width,
                                         frame.origin.y + anchor.y * frame.size.height});
    animateKey("bounds", core::Rect2D{bounds().origin, frame.size});
    layer_->setFrame(frame);
    if (oldSize != frame.size) {
        resizeSubviews(oldSize);
        setNeedsLayout();
    }
}

void View::setBounds(core::Rect2D bounds) {
    const core::Size2D oldSize = this->bounds().size;
    animateKey("bounds", bounds);
    layer_->setBounds(bounds);
    if (oldSize != bounds.size) {
        resizeSubviews(oldSize);
        setNeedsLayout();
    }
}

namespace {
// Spreads a change of length over the flexible parts of one axis, in proportion to their lengths
// (evenly when they all have none). Answers the new leading margin and length.
std::pair<double, double> resizedSpan(double lead, double length, double trail, double change, bool flexLead,
                                      bool flexLength, bool flexTrail) {
    // With margins 20 and 20, length 60 and a change of 50, a flexible length and trailing margin
    // share by 60 to 20: the length grows by 37.5 to 97.5 and the lead stays 20. The trailing
    // margin's share is not returned, as it follows from the other two.
    const double parts[3] = {flexLead ? lead : 0, flexLength ? length : 0, flexTrail ? trail : 0};
    const int flexible = flexLead + flexLength + flexTrail;
    if (flexible == 0) return {lead, length};
    const double total = parts[0] + parts[1] + parts[2];
    auto share = [&](int i, bool flex) {
        if (!flex) return 0.0;
        // A negative total also takes the even split: margins of −10 on both sides with a change
        // of 20 become 0 each, so the view stays centred.
        return total > 0 ? change * parts[i] / total : change / flexible;
    };
    return {lead + share(0, flexLead), std::max(0.0, length + share(1, flexLength))};
}
}  // namespace

// Runs after the bounds have changed, so the old size has to be passed in. Each setFrame() resizes
// that subview's own subviews in turn.
void View::resizeSubviews(core::Size2D oldSize) {
    const core::Size2D newSize = bounds().size;
    for (std::size_t i = 0; i < subviews_.size(); ++i) {
        const auto sub = subviews_[i];
        const unsigned m = sub->autoresizingMask_;
        if (m == autoresizingNone) continue;
        const core::Rect2D f = sub->frame();
        const auto [x, width] =
            resizedSpan(f.minX(), f.width(), oldSize.width - f.maxX(), newSize.width - oldSize.width,
                        m & autoresizingFlexibleLeftMargin, m & autoresizingFlexibleWidth, m & autoresizingFlexibleRightMargin);
        const auto [y, height] =
            resizedSpan(f.minY(), f.height(), oldSize.height - f.maxY(), newSize.height - oldSize.height,
                        m & autoresizingFlexibleTopMargin, m & autoresizingFlexibleHeight, m & autoresizingFlexibleBottomMargin);
        sub->setFrame({{x, y}, {width, height}});
    }
}

// This places the layer's anchor point, which is the middle of the view only when the anchor is
// (0.5, 0.5). The size stays, so no layout is flagged.
void View::setCenter(core::Point2D center) {
    animateKey("position", center);
    layer_->setPosition(center);
}

void View::setTransform(const core::Affine& transform) {
    animateKey("transform", transform);
    layer_->setTransform(transform);
}

void View::setAlpha(double alpha) {
    // Clamped before it is recorded, so that the animation ends on the value the layer gets.
    alpha = std::clamp(alpha, 0.0, 1.0);
    animateKey("opacity", alpha);
    layer_->setOpacity(alpha);
}

void View::setBackgroundColor(std::optional<Color> color) {
    // An animation needs a real colour to end on, so no colour is animated as clear, while the
    // layer itself is given the empty value.
    animateKey("backgroundColor", color.value_or(Color::clear()));
    layer_->setBackgroundColor(color);
}

// The window is found by climbing on each call, not stored, so it is right as soon as superview_
// changes. It is null when the root is not a Window.
Window* View::window() const {
    const View* root = this;
    while (root->superview_) root = root->superview_;
    return dynamic_cast<Window*>(const_cast<View*>(root));
}

void View::attach(const std::shared_ptr<View>& incoming, std::size_t index) {
    // A copy: the reference may point into a list this changes.
    const std::shared_ptr<View> view = incoming;
    // Adding an ancestor would close a loop in the tree, and the climbs in window() and toRoot()
    // would never end.
    if (!view || view.get() == this || isDescendantOf(view.get())) return;
    View* oldSuperview = view->superview_;
    // Read before the view is unlinked, as window() depends on the superview links.
    Window* oldWindow = view->window();
    if (oldSuperview) {
        if (oldSuperview != this) oldSuperview->willRemoveSubview(*view);
        auto& siblings = oldSuperview->subviews_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), view));
        view->layer_->removeFromSuperlayer();
        view->superview_ = nullptr;
    }
    // The index counts the list without the moved view, which was erased above. Moving A to 2 in
    // A, B, C leaves B, C and then gives B, C, A.
    index = std::min(index, subviews_.size());
    if (index < subviews_.size())
        layer_->insertSublayerBelow(view->layer_, subviews_[index]->layer_.get());
    else
        layer_->addSublayer(view->layer_);
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->superview_ = this;
    // A reordering under the same parent stops here: no move notices and no layout.
    if (oldSuperview == this) return;
    if (oldSuperview) oldSuperview->setNeedsLayout();
    view->didMoveToSuperview();
    didAddSubview(*view);
    if (Window* newWindow = window(); newWindow != oldWindow) view->windowChanged(oldWindow, newWindow);
    setNeedsLayout();
    view->setNeedsLayout();
}

namespace {
// attach() cuts any index down to the number of subviews, so the largest value means the front.
constexpr std::size_t atEnd = static_cast<std::size_t>(-1);

// The sibling's place among the subviews when `moving` is left out; none when it is not there.
std::optional<std::size_t> placeOf(const std::vector<std::shared_ptr<View>>& subviews, const View* sibling,
                                   const View* moving) {
    // Skipping the moved view makes the place fit the list as attach() sees it after erasing. To
    // put A above C in A, B, C, C's place is 1 and the insertion index is 2.
    std::size_t i = 0;
    for (const auto& v : subviews) {
        if (v.get() == moving) continue;
        if (v.get() == sibling) return i;
        ++i;
    }
    return std::nullopt;
}
}  // namespace

void View::addSubview(const std::shared_ptr<View>& view) { attach(view, atEnd); }

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) { attach(view, index); }

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
    if (!view || view.get() == sibling) return;
    const auto place = placeOf(subviews_, sibling, view.get());
    // When the sibling is not found the view goes to the front here, and to the back in
    // insertSubviewBelow().
    attach(view, place ? *place + 1 : atEnd);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
    if (!view || view.get() == sibling) return;
    attach(view, placeOf(subviews_, sibling, view.get()).value_or(0));
}

// The return matters: attach() changes the list being walked, so the loop must not go on after it.
void View::bringSubviewToFront(const View* view) {
    for (const auto& v : subviews_)
        if (v.get() == view) return attach(v, atEnd);
}

void View::sendSubviewToBack(const View* view) {
    for (const auto& v : subviews_)
        if (v.get() == view) return attach(v, 0);
}

void View::removeFromSuperview() {
    if (!superview_) return;
    // The parent's list may hold the last reference, so this one keeps the view alive through the
    // notices below. The view must be owned by a shared_ptr.
    const std::shared_ptr<View> keep = shared_from_this();
    Window* oldWindow = window();
    View* parent = superview_;
    parent->willRemoveSubview(*this);
    parent->subviews_.erase(std::find(parent->subviews_.begin(), parent->subviews_.end(), keep));
    layer_->removeFromSuperlayer();
    superview_ = nullptr;
    didMoveToSuperview();
    if (oldWindow) windowChanged(oldWindow, nullptr);
}

// A view counts as its own descendant.
bool View::isDescendantOf(const View* view) const {
    for (const View* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

// Searches depth first, starting with this view, so with duplicate tags the first one found in
// subview order wins.
View* View::viewWithTag(int tag) {
    if (tag_ == tag) return this;
    for (auto& sub : subviews_)
        if (View* found = sub->viewWithTag(tag)) return found;
    return nullptr;
}

// Parents hear before their children. The index loop and the copied pointer stay valid if a notice
// adds or removes subviews.
void View::windowChanged(Window* from, Window* to) {
    if (viewController_) viewController_->viewMovedToWindow(to);
    didMoveToWindow();
    for (std::size_t i = 0; i < subviews_.size(); ++i) {
        const auto sub = subviews_[i];
        sub->windowChanged(from, to);
    }
}

core::Affine View::toRoot() const {
    // Up to the window's own coordinates, or to the space a window-less root sits in.
    core::Affine m;
    for (const View* v = this; v; v = v->superview_) {
        // A root window's own layer is left out, so the result is in the window's coordinates
        // wherever the window itself is placed.
        if (!v->superview_ && dynamic_cast<const Window*>(v)) break;
        // Uses the model values, so a running animation does not affect conversions.
        m = m.concat(v->layer_->model().toSuperlayer());
    }
    return m;
}

// A null view stands for the root's space. Otherwise both views need the same root for the result
// to mean anything.
core::Point2D View::convertPointTo(core::Point2D point, const View* view) const {
    const core::Point2D global = toRoot().apply(point);
    return view ? view->toRoot().inverted().apply(global) : global;
}

core::Point2D View::convertPointFrom(core::Point2D point, const View* view) const {
    const core::Point2D global = view ? view->toRoot().apply(point) : point;
    return toRoot().inverted().apply(global);
}

namespace {
core::Rect2D boundingBox(const core::Rect2D& r, const std::function<core::Point2D(core::Point2D)>& map) {
    // All four corners are mapped because a rotation can make any of them the outermost: a 10 × 10
    // square turned by 45° gives a box about 14.1 wide.
    const core::Point2D c[4] = {map({r.minX(), r.minY()}), map({r.maxX(), r.minY()}), map({r.minX(), r.maxY()}),
                                map({r.maxX(), r.maxY()})};
    double x0 = c[0].x, x1 = x0, y0 = c[0].y, y1 = y0;
    for (const auto& p : c) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}
}  // namespace

core::Rect2D View::convertRectTo(const core::Rect2D& rect, const View* view) const {
    return boundingBox(rect, [&](core::Point2D p) { return convertPointTo(p, view); });
}

core::Rect2D View::convertRectFrom(const core::Rect2D& rect, const View* view) const {
    return boundingBox(rect, [&](core::Point2D p) { return convertPointFrom(p, view); });
}

// Several changes before the next pass cost one layout, since this only sets a flag and asks for a
// redraw.
void View::setNeedsLayout() {
    needsLayout_ = true;
    Redraw::setNeeded();
}

void View::layoutIfNeeded() {
    if (needsLayout_) {
        // Cleared before the work, so a request made during layout is not lost but stays for the
        // next pass.
        needsLayout_ = false;
        if (viewController_) viewController_->viewWillLayoutSubviews();
        layoutSubviews();
        for (std::size_t i = 0; i < subviews_.size(); ++i) {
            const auto sub = subviews_[i];
            // Layout rules run after layoutSubviews(), so a rule overrides the frame set there.
            if (sub->layoutRule_) sub->setFrame(sub->layoutRule_(*this));
        }
        if (viewController_) viewController_->viewDidLayoutSubviews();
    }
    // Goes down even when this view was not flagged, because setNeedsLayout() does not mark
    // ancestors. Subviews resized above are laid out in this same pass.
    for (std::size_t i = 0; i < subviews_.size(); ++i) {
        const auto sub = subviews_[i];
        sub->layoutIfNeeded();
    }
}

void View::sizeToFit() { setFrame({frame().origin, sizeThatFits(bounds().size)}); }

void View::setLayoutRule(LayoutRule rule) {
    layoutRule_ = std::move(rule);
    // The superview's layout runs the rule, so it is the superview that is flagged.
    if (superview_) superview_->setNeedsLayout();
}

EdgeInsets View::safeAreaInsets() const {
    const Window* w = window();
    if (!w) return {};
    const EdgeInsets outer = w->safeAreaInsets();
    if (outer == EdgeInsets{}) return {};
    // Only the part of the unsafe margin that overlaps this view counts. With a top inset of 50 in
    // the window, a 200-high view at y 20 gets 30, and one at y 100 would get −50, which is
    // clamped to 0.
    const core::Rect2D safe = convertRectFrom(outer.inset(w->bounds()), w);
    const core::Rect2D b = bounds();
    return {std::clamp(safe.minY() - b.minY(), 0.0, b.height()), std::clamp(safe.minX() - b.minX(), 0.0, b.width()),
            std::clamp(b.maxY() - safe.maxY(), 0.0, b.height()), std::clamp(b.maxX() - safe.maxX(), 0.0, b.width())};
}

// Hidden, disabled or nearly transparent views shut out their whole subtree, and so does a point
// outside the bounds, even over a subview that sticks out. Subviews are tried from the last, which
// is in front, and this view is the answer when none takes the point.
View* View::hitTest(core::Point2D point, const TouchEvent* event) {
    if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01) return nullptr;
    if (!pointInside(point, event)) return nullptr;
    for (std::size_t i = subviews_.size(); i-- > 0;) {
        const auto sub = subviews_[i];
        const core::Affine toHere = sub->layer_->model().toSuperlayer();
        // A view squashed to no area (a scale of 0) covers no point.
        if (toHere.a * toHere.d - toHere.b * toHere.c == 0) continue;
        const core::Point2D local = toHere.inverted().apply(point);
        if (View* hit = sub->hitTest(local, event)) return hit;
    }
    return this;
}

bool View::pointInside(core::Point2D point, const TouchEvent*) const { return bounds().contains(point); }

Responder* View::nextResponder() const {
    if (viewController_) return viewController_;
    return superview_;
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer) return;
    // A recogniser has a single view_, so it leaves its former view before joining this one.
    if (recognizer->view_ && recognizer->view_ != this) recognizer->view_->removeGestureRecognizer(recognizer.get());
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end()) return;
    recognizers_.push_back(recognizer);
    recognizer->view_ = this;
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(), [&](const auto& r) { return r.get() == recognizer; });
    if (it == recognizers_.end()) return;
    (*it)->view_ = nullptr;
    recognizers_.erase(it);
}

void View::roundCorners(unsigned corners, double radius) {
    layer_->setMaskedCorners(corners);
    roundCorners(radius);
}

void View::roundCorners(double radius) {
    setClipsToBounds(true);
    layer_->setCornerRadius(radius);
}

void View::roundTopCorners(double radius) { roundCorners(raster::cornerMinXMinY | raster::cornerMaxXMinY, radius); }

void View::roundBottomCorners(double radius) { roundCorners(raster::cornerMinXMaxY | raster::cornerMaxXMaxY, radius); }

}  // namespace pellix::ui
