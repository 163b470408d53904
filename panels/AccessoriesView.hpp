#pragma once
#include <array>
#include <memory>

#include "canvas/AccessoriesView.hpp"
#include "effects/AccessoriesBlend_Metal.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/gpu/Drawable.hpp"
#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/MetalLayer.hpp"
#include "platform/ui/PinchGestureRecognizer.hpp"
#include "platform/ui/ShapeLayer.hpp"
#include "render/AccessoriesBrush_Metal.hpp"
#include "render/TextureDrawShader_Metal.hpp"

namespace pellix::accessories {

// What an accessory last drew, handed over when it is flattened: its drawable's texture (the
// accessory on transparent black) and the pixels outside which that texture holds nothing.
struct DrawnAccessory {
    gpu::TexturePtr texture;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// One placed accessory (sticker): a view as large as the picture being edited, whose layer is a GPU
// surface at one pixel a point, that draws the accessory picture into a freely movable
// four-cornered shape with an opacity and an erase mask, draws its frame and handles over it,
// answers one- and two-finger pans, pinches and turns within its limits, and hands back what it
// shows when it is committed. Coordinates are the view's: the picture's own units, origin at the
// top left. Made by the accessories layer; main thread only.
class AccessoriesView final : public pellix::AccessoriesView, public ui::GestureRecognizerDelegate {
public:
    // The view over the frame with its picture, gestures and handle layers; its GPU surface, the
    // first square and the first drawing come with its first layout.
    static std::shared_ptr<AccessoriesView> initWithFrame(core::Rect2D frame, img::ImagePtr image);

    explicit AccessoriesView(core::Rect2D frame);
    ~AccessoriesView() override;

    // --- State (the geometry's fields are single precision where the quadrilateral is kept).
    bool initialized = false;
    gpu::TexturePtr originalTexture;
    std::shared_ptr<gpu::Drawable> presentedDrawable;
    // Points as (x, y) pairs: 0–3 the corners, clockwise from the top left of the first square;
    // 4–7 the midpoints of the sides 0–1, 1–2, 2–3 and 3–0.
    std::array<float, 16> controlLocation{};
    std::array<float, 8> temporaryControlLocation{};
    std::array<core::Point2D, 4> controlLocationTemp{};
    int curControlIndex = -1;
    core::Point2D centerRectangle;
    core::Point2D prevTouch, firstTouch;
    int isinside = 0;
    int outSide = 0;
    int sizeEnable = 0, reshapeEnable = 0;
    int eraseMode = 0, restoreMode = 0;
    int tempEraseMode = 0, tempRestoreMode = 0;
    int isDrawControl = 0;
    core::Point2D firstPanTouch;
    bool touchRunning = false;
    img::ImagePtr image;
    double zoomScale = 1;
    double curZoomScale = 1;
    double flViewScale = 1;
    RenderingResources* resources = nullptr;
    ui::MetalLayer* metalLayer = nullptr;  // the view's own layer
    std::shared_ptr<TextureDrawShader_Metal> textureShader;
    std::shared_ptr<AccessoriesBlend_Metal> currentBlend;
    std::shared_ptr<AccessoriesBrush_Metal> brushShader;
    std::shared_ptr<ui::ShapeLayer> rectShapeLayer, regularCircleSize, regularRectSize, selectedCircleSize,
        regularCircleReshape, selectedCircleReshape;
    std::shared_ptr<ui::PinchGestureRecognizer> pinchGesture;

    // --- The view, its GPU objects and its drawing.
    void initialize();
    void setAccessoryImage(img::ImagePtr picture) { image = std::move(picture); }
    // The erase brush's base scale: the view's width over 1536, halved on a tablet.
    void updateViewScale();
    // Clears the mask and the pass's textures and puts the picture in the pass's current texture.
    void renderImage(const img::ImagePtr& picture);
    void drawAccessory();
    void drawAccessoryAsynchronously();
    // The frame through the corners and, in size or reshape mode, the handles, kept the same size
    // on screen whatever the zoom.
    void drawControl();
    // The corners to the pass in the drawable's normalised coordinates, −1 at its left and top.
    void setCompressedPoint();
    bool isControlValid() const;
    // The opacity, kept by the pass (0 once committed).
    void setSlider(float opacity);
    float getSlider() const;
    void enableSize() { sizeEnable = 1; }
    void disableSize() { sizeEnable = 0; }
    int isSizeEnable() const { return sizeEnable; }
    void enableReshape() { reshapeEnable = 1; }
    void disableReshape() { reshapeEnable = 0; }
    int isReshapeEnable() const { return reshapeEnable; }
    void setEraseMode();
    void resetEraseMode() { eraseMode = 0; }
    bool isEraseEnable() const override { return eraseMode == 1; }
    void setRestoreMode();
    void resetRestoreMode() { restoreMode = 0; }
    bool isRestoreEnable() const override { return restoreMode == 1; }
    void setOutSide() { outSide = 1; }
    void resetOutside() { outSide = 0; }
    int isOustide() const { return outSide; }
    void setDrawControl() { isDrawControl = 1; }
    void resetDrawControl() { isDrawControl = 0; }
    int shouldDrawControl() const { return isDrawControl; }
    void setInitialZoomScale(double scale) { zoomScale = scale; }
    void changeZoomScale(double scale) { curZoomScale = scale; }
    double getCurrentZoomScale() const { return curZoomScale; }
    void setBrushColorWithRed(float red, float green, float blue);
    bool isTouchRunning() const { return touchRunning; }
    void setFirstTouch(core::Point2D point) override { firstPanTouch = point; }
    // zoomScale ÷ curZoomScale: how much larger the view shows now than when it was made; a ratio
    // that is no positive number counts as 1.
    double zoomRatio() const;
    // The size of the frame and handles in the view's units, which keeps them the same size on
    // screen: the zoom ratio × the larger side ÷ 568.
    double controlUnit() const;
    // One step of erasing or restoring the mask from one touch location to the next.
    void paintMask(core::Point2D from, core::Point2D to);

    // Ends editing: the accessory as last drawn on a transparent picture of the view's size; none
    // when already committed.
    img::ImagePtr commitChange();
    // Ends editing as commitChange does, handing over the drawn texture itself; none when already
    // committed.
    std::optional<DrawnAccessory> commitDrawnAccessory();
    img::ImagePtr snapshot() const;
    img::ImagePtr snapshotFromTexture(const gpu::TexturePtr& texture) const;
    void cleanUpBlends();

    void layoutSubviews() override;

    // --- Geometry and gestures.
    // The first square: half the smaller side across, centred.
    void setControl();
    core::Point2D findCenterOfRect() const;
    static float getMidPoint(float a, float b) { return (a + b) * 0.5f; }
    static double sqr(double x) { return x * x; }
    static double getDistanceFrom(core::Point2D a, core::Point2D b);
    // The handle within reach of the point: a corner, or in size mode a side's midpoint; −1 when none.
    int findClosestPoint(core::Point2D point) override;
    static int orientation(core::Point2D p, core::Point2D q, core::Point2D r);
    static bool onSegment(core::Point2D p, core::Point2D q, core::Point2D r);
    static bool doIntersectLine(core::Point2D p1, core::Point2D q1, core::Point2D p2, core::Point2D q2);
    bool isInsideControlPoint(core::Point2D point) override;
    // Selects the accessory (frame and handles shown) when the point hits it, else deselects it.
    bool changeSelecionForPoint(core::Point2D point);

    void handlePanGesture(ui::GestureRecognizer& recognizer);
    void handlePinchWithGestureRecognizer(ui::GestureRecognizer& recognizer);
    void rotationHandle(ui::GestureRecognizer& recognizer);
    bool shouldRecognizeSimultaneously(ui::GestureRecognizer& first, ui::GestureRecognizer& other) override;

    void rectTranslate(double dx, double dy);
    void checkReTranslationForXtranslation(double dx, double dy);
    void pointTranslateReshape(double dx, double dy);
    void checkReTranslationOfShapeForXTranslation(double dx, double dy);
    void rotateRectSize(core::Point2D current, core::Point2D previous);
    void rotationRectWithAngle(float angle);
    void translateSideRectSize(core::Point2D current, core::Point2D start);
    static float angleVectorWithX(core::Point2D w);
    static float angleVectorFrom(core::Point2D a, core::Point2D b);
    static core::Point2D pointOnLine(core::Point2D p, float slope, float distance, float dirX, float dirY);
    void scaleRectSize(float factor);
    bool isRectangleSizeOutOfRangeWithScaleFactor(float factor) const;
    bool shouldScaleWithMinScaleFactor(float factor) const;
    void assignTemporaryControl(bool restore);

    core::Point2D corner(int i) const { return {controlLocation[2 * i], controlLocation[2 * i + 1]}; }
    // Midpoints from the corners, then the centre as their mean.
    void updateMidPointsAndCentre();

private:
    void attachGestures();
    void makeShapeLayers();
    void setCorner(int i, double x, double y);
    // The mean distance from the corners' mean to each corner, summed in single precision.
    float meanCornerDistance() const;
    bool geometryLocked() const { return eraseMode == 1 || restoreMode == 1; }
    bool centreOutsideView(core::Point2D centre) const;
    // The drawable's pixels that can hold the drawn accessory.
    DrawnAccessory drawnRegion() const;
    void postSliderHide(bool visible) const;

    std::shared_ptr<core::ObserverToken> terminateObserver_;
};

}  // namespace pellix::accessories
