#pragma once
#include <memory>

#include "platform/ui/ProgressHud.hpp"
#include "platform/ui/View.hpp"

namespace pellix {

// The end-of-list footer of the inspiration list: a faint spinner that turns while more items load.
class RefreshControlFooterView : public ui::View {
public:
    static constexpr int activityTag = 10001;

    explicit RefreshControlFooterView(core::Rect2D frame = {});

    // Shows the spinner and marks the footer busy / hides it and marks it idle.
    void startAnimate();
    void stopAnimate();
    // As the footer comes into sight: idle.
    void prepareInitialAnimation() { stopAnimate(); }
    void animateFinal() { isAnimatingFinal_ = false; }
    bool isAnimatefinal() const { return isAnimatingFinal_; }

    ui::View& viewActivity() const { return *viewActivity_; }
    // The spinner: in `viewActivity`, tagged `activityTag`, filling it.
    ui::ActivityIndicatorView& indicator() const { return *indicator_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::View> viewActivity_;
    std::shared_ptr<ui::ActivityIndicatorView> indicator_;
    bool isAnimatingFinal_ = false;
};

}  // namespace pellix
