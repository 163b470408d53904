#pragma once
#include <memory>

#include "face/MagnifyingView.hpp"
#include "face/MaskEditingMetalView.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/ScrollView.hpp"

namespace pellix {

// The zoomable canvas of the mask editing screen: a scroll view holds a view of the picture's size
// with the drawing surface and, above it, a hidden preview of the plain picture. One finger paints
// or erases through the surface, a pinch zooms and moves; the brush, the circles and the offset are
// sized from the normalised sliders so that they look the same on screen at every zoom. While the
// user paints, a loupe in a top corner shows the region around the brush. Main thread only.
class EraseCanvasView : public ui::View, public ui::ScrollViewDelegate, public DrawingViewDelegate {
public:
    explicit EraseCanvasView(core::Rect2D frame = {}) : ui::View(frame) {}

    // Handed in by the screen before the first layout.
    img::ImagePtr image, maskImage1, maskImage2, previewImage;
    float minZoomScaleFactor = 2.0f;   // the smallest zoom is the fit scale divided by this
    float maxZoomScaleFactor = 20.0f;  // the largest zoom scale, absolute
    float brushMinScale = 0.07f, brushMaxScale = 0.6f;
    float offsetMinDistance = 0, offsetMaxDistance = 1.0f;
    float normalizedBrushSize = 0.5f, normalizedOffsetDistance = 0.5f;
    bool isInitialized = false;
    std::shared_ptr<ui::View> canvasView;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::ImageView> previewView;
    std::shared_ptr<MaskEditingMetalView> drawingView;
    std::shared_ptr<MagnifyingView> magnifyingView;
    core::Rect2D topMagnifierFrame{{10, 10}, {108, 108}};
    core::Point2D currentTouchLocation{0, 0};

    void layoutSubviews() override;
    // A pan or tap on the canvas (the screen forwards its own pan here too).
    void handleTouchWithGesture(ui::GestureRecognizer& recognizer);
    // Slider values 0…1; values that are not numbers change nothing.
    void setNormalizedBrushSize(float value);
    void setNormalizedOffsetDistance(float value);
    // Sizes the brush, the offset and the circles for the zoom scale.
    void updateBrushSizes(float zoomScale);

    ui::View* viewForZoomingInScrollView(ui::ScrollView&) override { return canvasView.get(); }
    void scrollViewDidZoom(ui::ScrollView&) override;
    void scrollViewWillBeginZooming(ui::ScrollView&, ui::View*) override;
    void scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double scale) override;

    void updateMagnifier(const gpu::TexturePtr& texture, core::Point2D point, float widthOffset,
                         float heightOffset) override;
    void strokeDidEnd() override;
    void strokeDidBegin() override;
    void strokeDidMove() override;

private:
    // Builds the views once there is a picture; false leaves it to the next layout.
    bool setupViews();
    // The zoom at which the whole picture fits the scroll view.
    double fitScale() const;
    void zoomToFit();
    void centerContent();
    // The loupe's home mirrored to the top right corner.
    core::Rect2D mirroredMagnifierFrame() const;
    std::shared_ptr<EraseCanvasView> self() { return std::static_pointer_cast<EraseCanvasView>(shared_from_this()); }
};

}  // namespace pellix
