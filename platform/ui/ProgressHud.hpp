#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/View.hpp"

namespace pellix::ui {

class Timer;

// The turning spokes of a task of unknown length; they turn only while the view is in a window.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(core::Rect2D frame = {{0, 0}, {37, 37}});
    ~ActivityIndicatorView() override;

    Color color = Color::white();
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // The spoke drawn brightest, 0…11.
    int step() const { return step_; }

    bool drawsContent() const override { return true; }
    void draw(GraphicsContext& context, const core::Rect2D& rect) const override;
    void didMoveToWindow() override;

private:
    void updateTimer();

    std::shared_ptr<Timer> timer_;
    bool animating_ = false;
    int step_ = 0;
};

enum class HudMode { indeterminate };

// A progress indicator laid over a whole view: a shade over it, and in the middle a box (the bezel)
// with a spinner, a short text and, for a wait the user may give up, a button under the text.
// While shown it takes the touches meant for what lies beneath, unless told to let them pass.
// Showing and hiding fade the shade when animated; the box and its text stand whole from the
// first frame to the last, so the text is never a pale shade of the box. Hiding removes it from
// its superview unless told otherwise. Main thread only.
class ProgressHud : public View {
public:
    ProgressHud();
    ~ProgressHud() override;

    HudMode mode = HudMode::indeterminate;
    // The shade over the whole view, the box, and the spinner's and text's colour.
    void setBackgroundColor(const Color& color);
    Color backgroundShade() const { return shade_->backgroundColor().value_or(Color::clear()); }
    View& shade() const { return *shade_; }
    void setBezelColor(const Color& color);
    Color bezelColor() const;
    void setContentColor(const Color& color);
    Color contentColor() const { return content_; }
    Label& label() const { return *label_; }
    ActivityIndicatorView& indicator() const { return *indicator_; }
    View& bezel() const { return *bezel_; }
    // The button under the text, with its title, running the action when tapped (it hides
    // nothing by itself); an empty title takes the button away. Escape presses it too.
    void setWayOut(const std::string& title, std::function<void()> action);
    // The button, while there is one.
    Button* wayOutButton() const { return wayOut_->isHidden() ? nullptr : wayOut_.get(); }

    bool removeFromSuperViewOnHide = true;
    // False lets every touch reach the views beneath.
    bool blocksTouches = true;

    void showAnimated(bool animated);
    void hideAnimated(bool animated);
    void hideAnimated(bool animated, double afterDelay);
    bool isShown() const { return shown_; }

    void layoutSubviews() override;
    void didMoveToSuperview() override;
    View* hitTest(core::Point2D point, const TouchEvent* event) override;

private:
    void finishHiding();

    Color content_ = Color::white();
    std::shared_ptr<View> shade_;
    std::shared_ptr<View> bezel_;
    std::shared_ptr<ActivityIndicatorView> indicator_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<Button> wayOut_;
    std::function<void()> wayOutAction_;
    std::shared_ptr<Timer> hideTimer_;
    bool shown_ = false;
    unsigned long long generation_ = 0;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);  // animation completions check it
};

}  // namespace pellix::ui
