#pragma once
#include <memory>
#include <optional>

#include "platform/ui/ImageView.hpp"
#include "platform/ui/ScrollView.hpp"

namespace pellix {

// A plain zoomable frame: a scroll view whose one zooming view, `containerView`, has a fixed
// canvas size, fitted into the viewport at every layout, zoomable up to six times and kept
// centred, with a comparison picture that can be shown over it. Whoever uses it sets `canvasSize`
// before the first layout (laying it out without one is a programming error) and adds its own views
// to `containerView`. Main thread only.
class ZVRCanvasContainerView : public ui::View, public ui::ScrollViewDelegate {
public:
    static constexpr double maximumZoomScale = 6.0;

    using ui::View::View;

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> containerView;
    std::optional<core::Size2D> canvasSize;
    bool isUIInitialized = false;
    // Owned by `containerView`; made on first use.
    std::weak_ptr<ui::ImageView> compareImageView;

    // Makes the scroll view and the zooming view afresh, in place of every subview.
    virtual void setupUI();
    // The application's icon.
    virtual img::ImagePtr compareImage();
    // While on, the comparison picture shows and the container takes no touches.
    virtual void setCompareMode(bool on);

    void layoutSubviews() override;
    ui::View* viewForZoomingInScrollView(ui::ScrollView&) override { return containerView.get(); }
    void scrollViewDidZoom(ui::ScrollView&) override { centerContent(); }

private:
    void updateZoomScales();
    void centerContent();
};

}  // namespace pellix
