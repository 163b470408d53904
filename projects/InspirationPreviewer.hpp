#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/image/Image.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/VisualEffectView.hpp"

namespace pellix {

// The full-screen viewer of an inspiration picture: the picture grows from where it was shown
// over a blurred background, with its description in a bar that rises from the bottom. The
// close button, a downward swipe or a tap beside the picture shrink it back.
class InspirationPreviewer : public ui::View {
public:
    static constexpr double springDuration = 0.5;

    explicit InspirationPreviewer(core::Rect2D frame);

    void presentInspirationViewerWithImage(img::ImagePtr image, const std::string& description,
                                           core::Rect2D initialImageRect, std::function<void()> hiddenCompletion);
    void btnClossPressed();
    // The picture's size with its longer side the viewer's width less 20 points (60 on a pad).
    core::Size2D fittedSize(core::Size2D picture) const;

    void layoutSubviews() override;

    std::shared_ptr<ui::Label> lblTitle;
    std::shared_ptr<ui::ImageView> imgVIew;
    std::shared_ptr<ui::Label> lblDescrioption;
    std::shared_ptr<ui::View> viewBottomBar;
    std::shared_ptr<ui::VisualEffectView> viewBlurBackground;
    std::shared_ptr<ui::View> viewSecondaryTopBar;
    std::shared_ptr<ui::Button> btnCross;
    int currentlyRepresentingIndex = 0;
    std::function<void()> hideCompletion;

private:
    void addGesturesOnce();

    std::optional<core::Point2D> restingCentre_;
    core::Rect2D cameFrom_;
    bool notchAdjusted_ = false;
    bool gesturesAdded_ = false;
};

}  // namespace pellix
