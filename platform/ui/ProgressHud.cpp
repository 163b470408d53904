/*
 * Draws a spinner of fading spokes and lays it, with a text and a button, in a box over a whole
 * view. The spinner's timer exists just while it is animating and in a window. Showing and hiding
 * fade the shade alone; shown_ changes at once, while the view itself is hidden only when a hide
 * finishes. generation_ counts shows and hides, so that the end of an old fade cannot undo a later
 * show.
 */
#include "platform/ui/ProgressHud.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/Timer.hpp"

namespace pellix::ui {
namespace {
constexpr int spokes = 12;
constexpr double fadeDuration = 0.3;
constexpr double bezelMargin = 20;
constexpr double bezelSpacing = 8;
constexpr double bezelMinimumSide = 100;
constexpr double wayOutHeight = 36;  // a comfortable target for a finger
}  // namespace

ActivityIndicatorView::ActivityIndicatorView(core::Rect2D frame) : View(frame) { setUserInteractionEnabled(false); }

// The timer's callback holds a bare this, so the timer must stop before the view is gone.
ActivityIndicatorView::~ActivityIndicatorView() {
    if (timer_) timer_->invalidate();
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    updateTimer();
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    updateTimer();
}

void ActivityIndicatorView::didMoveToWindow() { updateTimer(); }

void ActivityIndicatorView::updateTimer() {
    const bool turning = animating_ && window();
    // timer_ being set says whether the spokes turn, so a repeated start or a move between windows
    // leaves the running timer alone.
    if (turning == (timer_ != nullptr)) return;
    if (!turning) {
        timer_->invalidate();
        timer_ = nullptr;
        return;
    }
    // One spoke on every twelfth of a second; the view ends the timer before it goes.
    timer_ = Timer::scheduled(1.0 / spokes, true, [this](Timer&) {
        step_ = (step_ + 1) % spokes;
        setNeedsDisplay();
    });
}

void ActivityIndicatorView::draw(GraphicsContext& context, const core::Rect2D&) const {
    const auto b = bounds();
    const double radius = std::min(b.width(), b.height()) / 2;
    const core::Point2D centre{b.midX(), b.midY()};
    for (int i = 0; i < spokes; ++i) {
        // Taking off a quarter turn puts spoke 0 at the top; growing angles run clockwise, as y
        // points down.
        const double angle = 2 * std::numbers::pi * i / spokes - std::numbers::pi / 2;
        // The brightest spoke leads; those behind it fade.
        const int behind = (step_ - i + spokes) % spokes;
        // A spoke 3 behind gets 0.75; from 9 behind on the value stays at 0.25, so no spoke
        // vanishes.
        const double alpha = std::max(0.25, 1.0 - behind / double(spokes));
        const core::Point2D inner{centre.x + std::cos(angle) * radius * 0.45, centre.y + std::sin(angle) * radius * 0.45};
        const core::Point2D outer{centre.x + std::cos(angle) * radius * 0.9, centre.y + std::sin(angle) * radius * 0.9};
        context.strokeLine(inner, outer, radius * 0.17, color.withAlpha(color.alpha * alpha), LineCap::round);
    }
}

ProgressHud::ProgressHud()
    : shade_(std::make_shared<View>()), bezel_(std::make_shared<View>()),
      indicator_(std::make_shared<ActivityIndicatorView>()), label_(std::make_shared<Label>()),
      wayOut_(std::make_shared<Button>()) {
    setHidden(true);
    shade_->setAlpha(0);
    shade_->setUserInteractionEnabled(false);
    // Added before the box, so the shade lies beneath it.
    addSubview(shade_);
    bezel_->layer().setCornerRadius(5);
    bezel_->setClipsToBounds(true);
    bezel_->setBackgroundColor(Color::gray(0.9, 0.8));
    label_->setFont(Font::systemFont(16, FontWeight::bold));
    label_->setTextAlignment(TextAlignment::center);
    label_->setNumberOfLines(0);
    label_->setLineBreakMode(LineBreakMode::wordWrap);
    wayOut_->titleLabel().setFont(Font::systemFont(16, FontWeight::semibold));
    wayOut_->setHidden(true);
    // A copy runs: the action may replace itself.
    wayOut_->addTarget(this, controlTouchUpInside, [this](Control&, const TouchEvent*) {
        if (const auto action = wayOutAction_) action();
    });
    bezel_->addSubview(indicator_);
    bezel_->addSubview(label_);
    bezel_->addSubview(wayOut_);
    addSubview(bezel_);
    setContentColor(content_);
}

void ProgressHud::setWayOut(const std::string& title, std::function<void()> action) {
    wayOut_->setTitle(title, controlStateNormal);
    // The hidden flag is what layoutSubviews and wayOutButton() go by, so title and button come
    // and go together.
    wayOut_->setHidden(title.empty());
    wayOutAction_ = title.empty() ? nullptr : std::move(action);
    setNeedsLayout();
}

ProgressHud::~ProgressHud() {
    // A delayed hide holds a bare this and must not fire after the destructor.
    if (hideTimer_) hideTimer_->invalidate();
}

void ProgressHud::setBackgroundColor(const Color& color) {
    // A layer's own background: the frame fills it straight in, with no picture of the whole
    // view to draw first and lay over.
    shade_->setBackgroundColor(color);
}

void ProgressHud::setBezelColor(const Color& color) { bezel_->setBackgroundColor(color); }

Color ProgressHud::bezelColor() const { return bezel_->backgroundColor().value_or(Color::clear()); }

void ProgressHud::setContentColor(const Color& color) {
    content_ = color;
    indicator_->color = color;
    indicator_->setNeedsDisplay();
    label_->setTextColor(color);
    wayOut_->setTitleColor(color, controlStateNormal);
    wayOut_->setTitleColor(color.withAlpha(color.alpha * 0.5), controlStateHighlighted);
}

void ProgressHud::didMoveToSuperview() {
    if (superview()) setFrame(superview()->bounds());
    setNeedsLayout();
}

// Sizes the box from its contents, then centres the contents in it. A 37 by 37 spinner alone needs
// 77 by 77 with its margins; the box is raised to 100 by 100 and the spinner starts at 31.5.
void ProgressHud::layoutSubviews() {
    if (superview()) setFrame(superview()->bounds());
    const auto b = bounds();
    shade_->setFrame(b);
    const double maxTextWidth = std::max(0.0, b.width() - 4 * bezelMargin);
    const core::Size2D spinner = indicator_->bounds().size;
    core::Size2D text = label_->text().empty() ? core::Size2D{} : label_->sizeThatFits({maxTextWidth, 10000});
    text.width = std::min(text.width, maxTextWidth);
    const core::Size2D button =
        wayOut_->isHidden()
            ? core::Size2D{}
            : core::Size2D{std::min(wayOut_->sizeThatFits({maxTextWidth, 10000}).width + 2 * bezelSpacing, maxTextWidth),
                           wayOutHeight};
    const double width = std::max({spinner.width, text.width, button.width}) + 2 * bezelMargin;
    // A missing text or button counts neither its height nor the spacing before it.
    const double height = spinner.height + (text.height > 0 ? bezelSpacing + text.height : 0) +
                          (button.height > 0 ? bezelSpacing + button.height : 0) + 2 * bezelMargin;
    const core::Size2D box{std::max(width, bezelMinimumSide), std::max(height, bezelMinimumSide)};
    bezel_->setFrame({{b.midX() - box.width / 2, b.midY() - box.height / 2}, box});
    const double contentTop = (box.height - (height - 2 * bezelMargin)) / 2;
    indicator_->setFrame({{(box.width - spinner.width) / 2, contentTop}, spinner});
    const double textTop = contentTop + spinner.height + bezelSpacing;
    label_->setFrame({{(box.width - text.width) / 2, textTop}, text});
    wayOut_->setFrame({{(box.width - button.width) / 2, textTop + text.height + bezelSpacing}, button});
}

View* ProgressHud::hitTest(core::Point2D point, const TouchEvent* event) {
    // Null here takes the whole overlay out of the search, its button included.
    if (!blocksTouches) return nullptr;
    return View::hitTest(point, event);
}

void ProgressHud::showAnimated(bool animated) {
    // Raised before the old fade is removed below, so a completion set off by the removal finds
    // another number and hides nothing.
    ++generation_;
    if (hideTimer_) {
        hideTimer_->invalidate();
        hideTimer_ = nullptr;
    }
    shown_ = true;
    setHidden(false);
    setNeedsLayout();
    indicator_->startAnimating();
    shade_->layer().removeAnimation("opacity");
    if (!animated) {
        shade_->setAlpha(1);
        return;
    }
    View::animate(fadeDuration, 0, animationBeginFromCurrentState, [this] { shade_->setAlpha(1); });
}

void ProgressHud::hideAnimated(bool animated) {
    // An immediate hide cancels a waiting one, even when nothing is shown.
    if (hideTimer_) {
        hideTimer_->invalidate();
        hideTimer_ = nullptr;
    }
    if (!shown_) return;
    shown_ = false;
    const auto generation = ++generation_;
    if (!animated) {
        shade_->setAlpha(0);
        finishHiding();
        return;
    }
    // A show while fading out keeps the indicator: only the fade of this hide finishes it.
    View::animate(fadeDuration, 0, animationBeginFromCurrentState, [this] { shade_->setAlpha(0); },
                  [alive = std::weak_ptr<int>(lifetime_), this, generation](bool) {
                      // alive is checked first, since generation_ can be read only while the view
                      // lives. A hide numbered 2 followed by a show numbered 3 finds 2 against 3
                      // and leaves the view up.
                      if (alive.lock() && generation == generation_) finishHiding();
                  });
}

void ProgressHud::hideAnimated(bool animated, double afterDelay) {
    // The latest delayed hide replaces the one before it.
    if (hideTimer_) hideTimer_->invalidate();
    hideTimer_ = Timer::scheduled(afterDelay, false, [this, animated](Timer&) {
        // Cleared first, so that the hide below finds no timer to cancel while this one is firing.
        hideTimer_ = nullptr;
        hideAnimated(animated);
    });
}

void ProgressHud::finishHiding() {
    setHidden(true);
    indicator_->stopAnimating();
    // Comes last: leaving the superview may drop the last reference to this view, so no member may
    // be touched afterwards.
    if (removeFromSuperViewOnHide) removeFromSuperview();
}

}  // namespace pellix::ui
