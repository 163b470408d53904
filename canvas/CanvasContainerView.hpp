#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "canvas/TouchControllableScrollView.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/ScrollView.hpp"

namespace pellix {

// The zoomable frame in which the editor shows the picture being edited: a scroll view whose one
// zooming view, `subViewsContainerView`, is as large as the picture and holds the picture's views
// (here a comparison image view; the canvas host puts the editing canvas there). The picture is
// fitted into the viewport less twice the editor's banner height and may be zoomed to six times;
// smaller than the viewport it stays centred. Every layout pass fits it again. Made as the editing
// screen's interface file makes it (`loadFromNib`). Main thread only.
class CanvasContainerView : public ui::View, public ui::ScrollViewDelegate {
public:
    static constexpr double maximumZoomScale = 6.0;
    // The editor's top bar, above the fitted picture on screen.
    static constexpr double topBarHeight = 44;
    static constexpr double fitAnimationDuration = 0.3;

    // Made with its picture: the active project's edited picture, else its original, else the
    // bundled stand-in photo.
    static std::shared_ptr<CanvasContainerView> loadFromNib(core::Rect2D frame);
    explicit CanvasContainerView(core::Rect2D frame);
    ~CanvasContainerView() override;

    // The picture last given to `setEditingImage`, whose size drives the zoom limits.
    img::ImagePtr targetImage;
    std::shared_ptr<TouchControllableScrollView> scrollView;
    // The comparison view: the picture at its own size, inside the zooming view.
    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::View> subViewsContainerView;
    // The last minimum zoom computed.
    std::optional<double> minimumScaleBanner;
    // Set by each layout pass; the first zoom after it is counted once in analytics.
    bool layoutSubviewingDidEnd = false;

    const std::shared_ptr<TouchControllableScrollView>& scrollViewRef() const { return scrollView; }

    // Switches over the scroll view for the editor.
    virtual void setPanEnabled(bool enabled);
    virtual void setShouldControlTouch(bool control);
    virtual void setBounces(bool bounces);
    virtual void setScrollInteractionEnabled(bool enabled);
    virtual void setScrollViewFrame(core::Rect2D frame);
    virtual void setCanvasHidden(bool hidden);

    // Replaces the zooming content with the picture's and fits it. The picture is required (a
    // missing one is a programming error); the original is not used.
    virtual void setEditingImage(const img::ImagePtr& image, const img::ImagePtr& originalImage, bool shouldUpdateColor);
    // The fit of a picture into a viewport less twice the banner height, if it has one: the zoom at
    // which the canvas first shows it, centred.
    static std::optional<double> fittedScale(core::Size2D viewport, const img::ImagePtr& image);
    // The limits for a viewport of that size: the fit of the picture into it less twice the banner
    // height, up to six times; the zoom becomes the fit. A viewport or picture that gives no fit
    // changes nothing.
    virtual void updateZoomScales(core::Size2D viewport);
    // Insets that centre a zoomed picture smaller than the viewport.
    virtual void centerContent();
    // The comparison view shows while the compare button is held; the preview notifications tell.
    virtual void showCompareImage();
    virtual void hideCompareImage();
    // Where the fitted picture (at the zoom's minimum, which leaves the banner its room) is on
    // screen: centred in the scroll view, below the window's top safe-area inset and the editor's
    // top bar.
    virtual core::Rect2D displayedImageFrame() const;
    virtual img::ImagePtr appliedImage() { return targetImage; }
    virtual img::ImagePtr resultImage() { return targetImage; }
    // Back to the minimum zoom; with an animation and a completion, over a 0.3-second view
    // animation that ends the zoom before the completion. Already there: the completion alone.
    virtual void fitToScreen(bool animated, std::function<void()> completion = {});

    void layoutSubviews() override;
    void didAddSubview(ui::View& subview) override;

    ui::View* viewForZoomingInScrollView(ui::ScrollView&) override { return subViewsContainerView.get(); }
    void scrollViewWillBeginZooming(ui::ScrollView&, ui::View* view) override;
    void scrollViewDidEndZooming(ui::ScrollView&, ui::View* view, double scale) override;
    void scrollViewDidZoom(ui::ScrollView&) override;

protected:
    // The creation of the interface file: the picture, the scroll view, the zooming content.
    void awakeFromNib() override;
    // The fit of the picture into the viewport, if it has one.
    std::optional<double> fittedScale(core::Size2D viewport) const { return fittedScale(viewport, targetImage); }
    // The first and last steps of a new picture: a zooming view of its size (added to the scroll
    // view) and a comparison view of it (not yet added); then the backdrop, if asked, and the fit.
    void replaceZoomingContent(const img::ImagePtr& image);
    void fitNewPicture(bool shouldUpdateColor);
    // Console lines name the class as made.
    std::string className_ = "CanvasContainerView";

private:
    static img::ImagePtr startingPicture();
};

// The error a missing editing picture is reported with.
inline constexpr const char* kMissingEditingImageMessage =
    "setEditingImage(image:originalImage:shouldUpdateColor:) Image Should not be nil here !!!";

}  // namespace pellix
