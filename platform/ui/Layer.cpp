/*
 * Keeps a layer's model values, its place in the layer tree and its running animations. Changes
 * are written to the model and ask for a redraw, while presentation copies the model and lets the
 * animations alter the copy for a given time. Parents own their sublayers through shared pointers
 * and sublayers point back with plain ones, so the tree methods must keep both sides in step. An
 * animation ends through a delayed call on the main queue or by being removed.
 */
#include "platform/ui/Layer.hpp"

#include <algorithm>

#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/gpu/Drawable.hpp"
#include "platform/ui/Raster.hpp"
#include "platform/ui/Redraw.hpp"
#include "platform/ui/RenderCache.hpp"
#include "platform/ui/View.hpp"

namespace pellix::ui {

Layer::Layer() = default;

// Sublayers may have other owners and live on, so their pointers back to this layer are cleared;
// the drawable likewise loses the handler set by setDrawableLayer.
Layer::~Layer() {
    for (auto& sub : sublayers_) sub->superlayer_ = nullptr;
    if (drawable_) drawable_->onPresent = nullptr;
}

void Layer::changed() const { Redraw::setNeeded(); }

void Layer::setPosition(core::Point2D position) { assign(model_.position, position); }

void Layer::setBounds(core::Rect2D bounds) { assign(model_.bounds, bounds); }

void Layer::setAnchorPoint(core::Point2D anchorPoint) { assign(model_.anchorPoint, anchorPoint); }

void Layer::setTransform(const core::Affine& transform) { assign(model_.transform, transform); }

// The frame is stored as bounds size and anchor position; the bounds origin stays and the
// transform is not taken into account. With the anchor at (0.5, 0.5), a frame at (10, 20) sized
// 100 by 40 gives position (60, 40).
void Layer::setFrame(core::Rect2D frame) {
    frame = frame.standardized();
    model_.bounds.size = frame.size;
    model_.position = {frame.origin.x + model_.anchorPoint.x * frame.size.width,
                       frame.origin.y + model_.anchorPoint.y * frame.size.height};
    changed();
}

void Layer::setOpacity(double opacity) { assign(model_.opacity, opacity); }

void Layer::setHidden(bool hidden) { assign(hidden_, hidden); }

void Layer::setMasksToBounds(bool masks) { assign(masksToBounds_, masks); }

void Layer::setCompositingFilter(CompositingFilter filter) { assign(compositingFilter_, filter); }

std::optional<Color> Layer::backgroundColor() const {
    if (!hasBackground_) return std::nullopt;
    return model_.backgroundColor;
}

void Layer::setBackgroundColor(std::optional<Color> color) {
    // The model holds a plain colour, so having no background is recorded in a flag of its own and
    // the colour is set to clear.
    hasBackground_ = color.has_value();
    model_.backgroundColor = color.value_or(Color::clear());
    changed();
}

void Layer::setCornerRadius(double radius) { assign(model_.cornerRadius, radius); }
void Layer::setMaskedCorners(unsigned corners) { assign(maskedCorners_, corners & raster::allRectCorners); }

void Layer::setBorderWidth(double width) { assign(model_.borderWidth, width); }

void Layer::setBorderColor(Color color) { assign(model_.borderColor, color); }

void Layer::setShadowColor(Color color) { assign(model_.shadowColor, color); }

void Layer::setShadowOpacity(double opacity) { assign(model_.shadowOpacity, opacity); }

void Layer::setShadowRadius(double radius) { assign(model_.shadowRadius, radius); }

void Layer::setShadowOffset(core::Size2D offset) { assign(model_.shadowOffset, offset); }

void Layer::setShadowPath(std::optional<ShadowPath> path) { assign(shadowPath_, path); }

void Layer::setContents(img::ImagePtr image) { assign(contents_, std::move(image)); }

void Layer::setContentsGravity(ContentsGravity gravity) { assign(contentsGravity_, gravity); }

void Layer::setDrawableLayer(std::shared_ptr<gpu::DrawableLayer> drawable) {
    // The old drawable is released from its handler before the new one is taken, so it stops
    // asking for redraws; setting the same one again just puts the handler back.
    if (drawable_) drawable_->onPresent = nullptr;
    drawable_ = std::move(drawable);
    if (drawable_) drawable_->onPresent = [] { Redraw::setNeeded(); };
    changed();
}

void Layer::setValue(const std::string& key, double value) {
    model_.setValue(key, value);
    // Only keys the drawing depends on make the content be drawn again; others just ask for a new
    // frame.
    if (needsDisplayForKey(key)) needsDisplay_ = true;
    changed();
}

std::optional<double> Layer::value(std::string_view key) const {
    // A key holding something other than a number gives nothing, as an unset key does.
    if (auto v = model_.value(key))
        if (auto d = std::get_if<double>(&*v)) return *d;
    return std::nullopt;
}

// Writes to the layer after erasing its entry, which may be the last reference, so callers must
// hold one of their own, as keep does in insertSublayer and removeFromSuperlayer.
void Layer::detachSublayer(Layer* layer) {
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](const auto& l) { return l.get() == layer; });
    if (it != sublayers_.end()) sublayers_.erase(it);
    layer->superlayer_ = nullptr;
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) { insertSublayer(layer, sublayers_.size()); }

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index) {
    if (!layer || layer.get() == this) return;
    // A layer may not become its own ancestor.
    for (const Layer* up = this; up; up = up->superlayer_)
        if (up == layer.get()) return;
    auto keep = layer;
    if (layer->superlayer_) layer->superlayer_->detachSublayer(layer.get());
    // Clamped after detaching, because a move within the same parent shortens the list: moving the
    // first of three sublayers to index 3 leaves two, so it goes in at 2, the end.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
    layer->superlayer_ = this;
    changed();
}

void Layer::insertSublayerBelow(const std::shared_ptr<Layer>& layer, const Layer* sibling) {
    // Detached before the sibling is looked up, so the index fits the shortened list. Moving A
    // below C in A, B, C finds C at 1 and gives B, A, C; looked up first, C would be at 2 and A
    // would land above it. An unknown sibling puts the layer at the bottom.
    if (layer && layer->superlayer_ == this) detachSublayer(layer.get());
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](const auto& l) { return l.get() == sibling; });
    insertSublayer(layer, it == sublayers_.end() ? 0 : static_cast<std::size_t>(it - sublayers_.begin()));
}

void Layer::insertSublayerAbove(const std::shared_ptr<Layer>& layer, const Layer* sibling) {
    if (layer && layer->superlayer_ == this) detachSublayer(layer.get());
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](const auto& l) { return l.get() == sibling; });
    // An unknown sibling puts the layer on top, whereas insertSublayerBelow puts it at the bottom.
    insertSublayer(layer, it == sublayers_.end() ? sublayers_.size()
                                                 : static_cast<std::size_t>(it - sublayers_.begin()) + 1);
}

void Layer::removeFromSuperlayer() {
    if (!superlayer_) return;
    auto keep = shared_from_this();
    // Called first, since detaching clears superlayer_.
    superlayer_->changed();
    superlayer_->detachSublayer(this);
}

void Layer::setNeedsDisplay() { assign(needsDisplay_, true); }

bool Layer::drawsContent() const { return delegate_ && delegate_->drawsContent(); }

void Layer::drawInContext(GraphicsContext& context, const LayerState& shown) const {
    if (delegate_) delegate_->draw(context, shown.bounds);
}

void Layer::addAnimation(std::shared_ptr<Animation> animation, const std::string& key) {
    if (!animation) return;
    static unsigned long long nextId = 1;
    // A key holds one animation at a time; the one replaced gets its didStop(false) before the new
    // one is attached.
    removeAnimation(key);
    const double now = core::Clock::current().now();
    Attached entry{key, std::move(animation), 0, nextId++};
    // Without a begin time the animation starts now. One whose end has already passed gets a delay
    // of 0 and finishes on a coming turn of the main queue.
    entry.start = entry.animation->beginTime > 0 ? entry.animation->beginTime : now;
    const double end = entry.start + entry.animation->activeDuration();
    const unsigned long long id = entry.id;
    animations_.push_back(std::move(entry));
    Redraw::animateUntil(end);
    // The call finds its animation by id, not key, so it cannot end a later animation under the
    // same key, and the weak pointer keeps it from prolonging the layer's life.
    core::DispatchQueue::main().asyncAfter(std::max(0.0, end - now), [weak = weak_from_this(), id] {
        if (auto layer = weak.lock()) layer->finishAnimation(id);
    });
}

namespace {
// Looks into groups at any depth and skips null children; animations of other kinds count as
// touching nothing drawn.
bool touchesKey(const Animation& animation, const Layer& layer) {
    if (auto basic = dynamic_cast<const BasicAnimation*>(&animation)) return layer.needsDisplayForKey(basic->keyPath);
    if (auto group = dynamic_cast<const AnimationGroup*>(&animation))
        return std::any_of(group->animations.begin(), group->animations.end(),
                           [&](const auto& child) { return child && touchesKey(*child, layer); });
    return false;
}
}  // namespace

void Layer::finishAnimation(unsigned long long id) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const Attached& a) { return a.id == id; });
    // The animation was removed or replaced before its time ran out, so there is nothing left to
    // end.
    if (it == animations_.end()) return;
    // Held by a copy of its own, because erasing the entry may drop the last other reference
    // before didStop is called.
    const auto animation = it->animation;
    if (animation->removedOnCompletion) animations_.erase(it);
    // Drawn content shows the model's value again.
    if (touchesKey(*animation, *this)) needsDisplay_ = true;
    changed();
    // The handler comes last: it may add or remove animations, which would make the iterator above
    // invalid.
    if (animation->didStop) animation->didStop(true);
}

void Layer::removeAnimation(const std::string& key) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const Attached& a) { return a.key == key; });
    if (it == animations_.end()) return;
    const auto animation = it->animation;
    animations_.erase(it);
    if (touchesKey(*animation, *this)) needsDisplay_ = true;
    changed();
    if (animation->didStop) animation->didStop(false);
}

void Layer::removeAllAnimations() {
    // Handlers may add new animations; only those present now are removed.
    auto removed = std::move(animations_);
    animations_.clear();
    if (std::any_of(removed.begin(), removed.end(), [&](const Attached& a) { return touchesKey(*a.animation, *this); }))
        needsDisplay_ = true;
    changed();
    // Handlers run over the local list once the layer is settled, so what they add is neither
    // visited nor removed here.
    for (const auto& entry : removed)
        if (entry.animation->didStop) entry.animation->didStop(false);
}

std::shared_ptr<Animation> Layer::animationForKey(const std::string& key) const {
    for (const auto& a : animations_)
        if (a.key == key) return a.animation;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& a : animations_) keys.push_back(a.key);
    return keys;
}


// Also true for a finished animation that stays attached because removedOnCompletion is off.
bool Layer::animatesDrawnContent() const {
    return std::any_of(animations_.begin(), animations_.end(),
                       [&](const Attached& a) { return touchesKey(*a.animation, *this); });
}

LayerState Layer::presentation() const { return presentation(core::Clock::current().now()); }

LayerState Layer::presentation(double clockTime) const {
    LayerState shown = model_;
    // Applied in the order they were added, so a later animation works on what earlier ones left.
    // Each gets the time since its own start, 0.25 at clock 12.25 for a start of 12, and a
    // negative time before a begin time still to come.
    for (const auto& a : animations_) a.animation->apply(shown, clockTime - a.start);
    return shown;
}

RenderCache& Layer::renderCache() const {
    // Made on first use, so a layer nobody asks for a cache holds none.
    if (!cache_) cache_ = std::make_unique<RenderCache>();
    return *cache_;
}

}  // namespace pellix::ui
