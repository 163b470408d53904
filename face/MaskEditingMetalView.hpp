#pragma once
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "face/BasicDrawer.hpp"
#include "face/BasicRenderingCanvas.hpp"
#include "face/MaskDrawer.hpp"
#include "face/MaskEditingKernels.hpp"
#include "face/OverlayDrawer.hpp"
#include "platform/image/Image.hpp"
#include "platform/ui/GestureRecognizer.hpp"

namespace pellix {

// What the drawing surface tells the canvas around it while the user paints.
class DrawingViewDelegate {
public:
    virtual ~DrawingViewDelegate() = default;
    // The shown picture, the brush point in the surface's points and 1 / the surface's width and height.
    virtual void updateMagnifier(const gpu::TexturePtr& texture, core::Point2D point, float widthOffset,
                                 float heightOffset) = 0;
    virtual void strokeDidEnd() = 0;
    virtual void strokeDidBegin() = 0;
    virtual void strokeDidMove() = 0;
};

// The drawing surface of the mask editor, laid out at the picture's size in points: it shows the
// picture with the active one of two 1024 × 1024 masks tinted red, paints or erases that mask along
// a one-finger drag with dabs placed above the finger, draws a brush circle and a finger circle
// over itself, and reads both masks back. The owner sets the picture, the masks, the delegate and
// the mode before the first layout, and the four brush sizes before touches arrive. Main thread only.
class MaskEditingMetalView : public BasicRenderingCanvas {
public:
    static constexpr int maskSide = 1024;

    explicit MaskEditingMetalView(core::Rect2D frame) : BasicRenderingCanvas(frame) {}

    // White is the selected region; masks of any size are stretched over the picture.
    img::ImagePtr image, maskImage1, maskImage2;
    std::shared_ptr<ui::View> brushCircleView, offsetCircleView;
    bool initialized = false;
    // In the surface's points (picture points): the dab's diameter, the finger circle's diameter,
    // how far above the finger the brush works and the circles' border.
    std::optional<float> brushSizeInPixel, offsetSizeInPixel, offsetDistanceInPixel, brushBorderSizeInPixel;
    // 1 / the surface's width and height, fixed at the first layout.
    std::optional<double> widthOffset, heightOffset;
    std::optional<core::Point2D> lastDrawPoint;
    gpu::TexturePtr imageTexture;
    gpu::TexturePtr finalViewTexture;  // the picture with the active mask tinted, as shown
    gpu::CommandBufferPtr commandBuffer;
    // True edits and shows the first mask; the owner redraws after changing it.
    bool isActivatedMask1 = true;
    std::shared_ptr<MaskDrawer> maskDrawer1, maskDrawer2;
    std::shared_ptr<OverlayDrawer> overlayDrawer;
    std::shared_ptr<BasicDrawer> basicDrawer;
    std::weak_ptr<DrawingViewDelegate> customDelegate;

    std::optional<MaskDrawer::OperationType> drawingMode() const { return drawingMode_; }
    // Passed to both masks, then the surface redraws.
    void setDrawingMode(std::optional<MaskDrawer::OperationType> mode);

    void layoutSubviews() override;
    // Shows the picture with the active mask tinted.
    void draw() override;
    // A pan or tap on this surface: the brush works offsetDistanceInPixel above a finger, and
    // under a pointer, which hides nothing.
    void handlePan(ui::GestureRecognizer& recognizer);
    void updateCircleViews();
    void setCircleViewsAlpha(float alpha);
    // Both masks back to the pictures the surface was given.
    void reset();
    // The two masks as 1024 × 1024 pictures (waits for the GPU); none before the first layout.
    std::pair<img::ImagePtr, img::ImagePtr> editedMasks();

private:
    // What a frame of the drawable layer lacks of the shown picture, so a redraw copies only that.
    struct FrameDebt {
        std::weak_ptr<gpu::Texture> frame;
        PixelRegion missing;
    };

    void setupTextures();
    void loadMasks();
    MaskDrawer* activeDrawer() const { return (isActivatedMask1 ? maskDrawer1 : maskDrawer2).get(); }
    void drawStroke(core::Point2D to);
    // Redraws the changed part of the shown picture and presents it.
    void redraw(PixelRegion changed);
    PixelRegion owedTo(const gpu::TexturePtr& frame);

    // How far above the touch the brush works: offsetDistanceInPixel for a finger, 0 for a pointer.
    float raise() const;

    std::optional<MaskDrawer::OperationType> drawingMode_;
    std::vector<FrameDebt> frameDebts_;
    ui::TouchType touchType_ = ui::TouchType::direct;  // of the last stroke or tap
};

}  // namespace pellix
