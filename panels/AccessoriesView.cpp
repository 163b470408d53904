/*
 * Draws one accessory on a Metal layer of its own, with its frame and handles as shape layers on
 * top. The control points steer both: drawAccessory passes the four corners to the blend and
 * drawControl builds the shapes from the same numbers. Set-up has two stages: initWithFrame makes
 * shaders, gestures and shapes, then the first layoutSubviews loads the picture and draws. Erase
 * and restore strokes go through paintMask into a mask the blend reads. currentBlend is null
 * without a drawable area and again after a commit, so drawing code has to check it.
 */
#include "panels/AccessoriesView.hpp"

#include <algorithm>
#include <cmath>

#include "editor/AccessoriesNotifications.hpp"
#include "foundation/SpaceChecker.hpp"
#include "platform/core/Console.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/PanGestureRecognizer.hpp"
#include "platform/ui/RotationGestureRecognizer.hpp"

namespace pellix::accessories {
namespace {

constexpr double unitDivisor = 568;
constexpr double brushBaseWidth = 1536;
const ui::Color handleBlue{30 / 255.0, 144 / 255.0, 1, 1};

std::shared_ptr<ui::ShapeLayer> shapeLayer(std::optional<ui::Color> fill) {
    auto layer = std::make_shared<ui::ShapeLayer>();
    layer->strokeColor = ui::Color::white();
    layer->fillColor = fill;
    return layer;
}

}  // namespace

// The order counts: attachGestures needs the view to be owned by a shared pointer already, which
// rules out doing this in the constructor. Until makeShapeLayers has run, drawControl finds no
// frame layer and returns.
std::shared_ptr<AccessoriesView> AccessoriesView::initWithFrame(core::Rect2D frame, img::ImagePtr picture) {
    auto view = std::make_shared<AccessoriesView>(frame);
    view->initialize();
    view->setAccessoryImage(std::move(picture));
    view->attachGestures();
    view->makeShapeLayers();
    return view;
}

// The backing layer is always a MetalLayer, which the static_cast in initialize relies on.
AccessoriesView::AccessoriesView(core::Rect2D frame) : pellix::AccessoriesView(frame, std::make_shared<ui::MetalLayer>()) {}

AccessoriesView::~AccessoriesView() = default;

void AccessoriesView::initialize() {
    resources = &RenderingResources::shared();
    metalLayer = static_cast<ui::MetalLayer*>(&layer());
    metalLayer->opaque = false;
    metalLayer->device = resources->device;
    metalLayer->pixelFormat = gpu::PixelFormat::bgra8Unorm;
    // The commit reads the drawable back; one texture pixel per view point at any zoom.
    metalLayer->framebufferOnly = false;
    metalLayer->contentsScale = 1;
    const int width = metalLayer->drawableWidth(), height = metalLayer->drawableHeight();
    // The three shaders are made together or not at all, so a check of currentBlend answers for
    // the other two until a commit drops it.
    if (width > 0 && height > 0) {
        const core::Size2D size{double(width), double(height)};
        textureShader = MetalShader::make<TextureDrawShader_Metal>();
        brushShader = MetalShader::make<AccessoriesBrush_Metal>(size, 1.0f);
        currentBlend = MetalShader::make<AccessoriesBlend_Metal>(size);
    }
    terminateObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        ui::applicationWillTerminateNotification, [](const core::Notification&) { core::log("AccessoriesView:: app will terminate"); });
    setUserInteractionEnabled(true);
    eraseMode = restoreMode = tempEraseMode = tempRestoreMode = 0;
    updateViewScale();
    // Has to follow the making of the shaders, because setSlider keeps nothing when there is no
    // blend.
    setSlider(1.0f);
}

void AccessoriesView::attachGestures() {
    const std::weak_ptr<ui::View> weak = weak_from_this();
    const auto self = std::static_pointer_cast<AccessoriesView>(shared_from_this());
    const std::weak_ptr<ui::GestureRecognizerDelegate> asDelegate = std::static_pointer_cast<ui::GestureRecognizerDelegate>(self);
    // Turns a handler method into an action that locks the view first. The view holds its
    // recognizers, so they must not own it in return.
    const auto action = [weak](void (AccessoriesView::*handler)(ui::GestureRecognizer&)) {
        return [weak, handler](ui::GestureRecognizer& recognizer) {
            if (auto view = std::static_pointer_cast<AccessoriesView>(weak.lock())) (view.get()->*handler)(recognizer);
        };
    };
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->minimumNumberOfTouches = 1;
    pan->maximumNumberOfTouches = 2;
    pan->addTarget(this, action(&AccessoriesView::handlePanGesture));
    pan->delegate = asDelegate;
    addGestureRecognizer(pan);
    pinchGesture = std::make_shared<ui::PinchGestureRecognizer>();
    pinchGesture->addTarget(this, action(&AccessoriesView::handlePinchWithGestureRecognizer));
    pinchGesture->delegate = asDelegate;
    addGestureRecognizer(pinchGesture);
    auto rotation = std::make_shared<ui::RotationGestureRecognizer>();
    rotation->addTarget(this, action(&AccessoriesView::rotationHandle));
    rotation->delegate = asDelegate;
    addGestureRecognizer(rotation);
}

// Made once and reused: drawControl changes their paths and line widths and adds or removes them,
// but the colours stay as set here.
void AccessoriesView::makeShapeLayers() {
    rectShapeLayer = shapeLayer(std::nullopt);
    regularCircleSize = shapeLayer(ui::Color::white());
    regularRectSize = shapeLayer(handleBlue);
    selectedCircleSize = shapeLayer(ui::Color::white());
    regularCircleReshape = shapeLayer(handleBlue);
    selectedCircleReshape = shapeLayer(ui::Color::white());
}

void AccessoriesView::updateViewScale() {
    // A view 768 points wide gives 0.5, and 0.25 on an iPad.
    flViewScale = bounds().width() / brushBaseWidth;
    if (SpaceChecker::isIPad()) flViewScale /= 2;
}

// The brush and blend textures are cleared before use, so no old content shows through.
// originalTexture keeps the picture as loaded and is what drawAccessory draws from.
void AccessoriesView::renderImage(const img::ImagePtr& picture) {
    if (!currentBlend) return;
    resources->clearTextureWithTexture(brushShader->brushDrawnTexture);
    resources->clearTextureWithTexture(brushShader->brushDrawnTexTemp);
    resources->clearTextureWithTexture(currentBlend->currentTexture());
    resources->clearTextureWithTexture(currentBlend->blenedTexture());
    originalTexture = resources->getTextureFrom(picture);
    textureShader->drawWithTexture(originalTexture, currentBlend->currentTexture());
}

void AccessoriesView::layoutSubviews() {
    // Set-up happens on the first layout only; running it again would wipe the mask and put the
    // handles back to their start.
    if (initialized) return;
    initialized = true;
    if (brushShader) {
        brushShader->lineBlendMode = LineBlendModeIntensity;
        brushShader->setBrushingMode(BrushingModeBrushing);
        brushShader->setBrushScale(static_cast<float>(flViewScale * zoomRatio()));
        brushShader->setBrushOpacity(1.0f);
        brushShader->setBrushColor(0, 1, 1);
    }
    renderImage(image);
    // -1 matches no handle, so none is drawn as selected.
    curControlIndex = -1;
    enableSize();
    setControl();
    setDrawControl();
    // The mask starts cleared: nothing of the accessory is hidden, which the pass knows without a
    // mask to read every frame. The brush's mask takes part from its first stroke on.
    if (currentBlend) currentBlend->setBrushTexture(nullptr);
    drawAccessory();
}

// Falls back to 1 for a zero, negative or NaN result and for a division by zero, so that brush and
// handles keep a usable size.
double AccessoriesView::zoomRatio() const {
    const double ratio = zoomScale / curZoomScale;
    return std::isfinite(ratio) && ratio > 0 ? ratio : 1;
}

// Length unit for frame and handles. A longer side of 1136 points at ratio 1 gives 2, so a corner
// circle has radius 16 and the frame a line of 4. With zoomScale 1 and curZoomScale 2 the ratio is
// 0.5 and everything is drawn half as large.
double AccessoriesView::controlUnit() const { return zoomRatio() * std::max(bounds().width(), bounds().height()) / unitDivisor; }

void AccessoriesView::setCompressedPoint() {
    if (!currentBlend) return;
    const double w = frame().width(), h = frame().height();
    for (int i = 0; i < 4; ++i) {
        const core::Point2D c = corner(i);
        // Maps the view to -1..1 on both axes. In a 400 x 300 view the corner (100, 75) becomes
        // (-0.5, -0.5); the y term reduces to 2y / h - 1, so the top edge is -1.
        currentBlend->setControlCompressed(i, static_cast<float>(2 * c.x / w - 1), static_cast<float>(1 - 2 * (h - c.y) / h));
    }
}

// Checks the first eight numbers, which are the x and y of the four corners. The side handles
// after them are not looked at.
bool AccessoriesView::isControlValid() const {
    return std::none_of(controlLocation.begin(), controlLocation.begin() + 8, [](float v) { return std::isnan(v); });
}

// The handles are updated before the drawable is asked for, so they follow the corners even when
// no picture can be drawn.
void AccessoriesView::drawAccessory() {
    if (!isControlValid()) return;
    setCompressedPoint();
    drawControl();
    if (!currentBlend) return;
    auto drawable = metalLayer->nextDrawable();
    if (!drawable) return;
    // Kept because the commit reads this texture. If no drawable was to be had, the previous one
    // stays in place and is read instead.
    presentedDrawable = drawable;
    currentBlend->drawWithTexture(originalTexture, nullptr, drawable);
}

// Draws on the calling thread and returns when drawAccessory does.
void AccessoriesView::drawAccessoryAsynchronously() { drawAccessory(); }

void AccessoriesView::drawControl() {
    if (std::isnan(curZoomScale)) curZoomScale = zoomScale;
    // Everything is taken off first, so a change of mode or selection leaves no old handles
    // behind. The early return below then doubles as the way to hide them.
    for (const auto& shape : {rectShapeLayer, regularCircleSize, regularRectSize, selectedCircleSize, regularCircleReshape,
                              selectedCircleReshape})
        if (shape) shape->removeFromSuperlayer();
    if (!shouldDrawControl() || !isControlValid() || outSide != 0 || !rectShapeLayer) return;
    const double u = controlUnit();
    // Empty paths are not added, such as the selected shape while curControlIndex is -1. Shapes
    // added later lie on top, hence the frame comes first.
    const auto show = [&](const std::shared_ptr<ui::ShapeLayer>& shape, ui::ShapePath path, std::optional<double> lineWidth) {
        shape->setLineWidth(lineWidth.value_or(1));
        shape->setPath(std::move(path));
        if (!shape->path().isEmpty()) layer().addSublayer(shape);
    };
    ui::ShapePath frame;
    frame.addPolygon({corner(0), corner(1), corner(2), corner(3)});
    show(rectShapeLayer, std::move(frame), 2 * u);
    if (sizeEnable) {
        ui::ShapePath circles, squares, selected;
        // Points 0 to 3 are the corners, drawn as circles, and 4 to 7 are drawn as squares. With u
        // = 2 a square has a side of 32, centred on its point, and the selected handle is a circle
        // of radius 32.
        for (int i = 0; i < 8; ++i) {
            const core::Point2D p{controlLocation[2 * i], controlLocation[2 * i + 1]};
            if (i == curControlIndex)
                selected.addCircle(p, 16 * u);
            else if (i < 4)
                circles.addCircle(p, 8 * u);
            else
                squares.addRect({{p.x - 8 * u, p.y - 8 * u}, {16 * u, 16 * u}});
        }
        show(regularCircleSize, std::move(circles), std::nullopt);
        show(regularRectSize, std::move(squares), u);
        show(selectedCircleSize, std::move(selected), std::nullopt);
    } else if (reshapeEnable) {
        ui::ShapePath circles, selected;
        // Reshaping moves corners alone, so the other four points get no handle.
        for (int i = 0; i < 4; ++i) {
            if (i == curControlIndex)
                selected.addCircle(corner(i), 16 * u);
            else
                circles.addCircle(corner(i), 8 * u);
        }
        show(regularCircleReshape, std::move(circles), u);
        show(selectedCircleReshape, std::move(selected), std::nullopt);
    }
}

void AccessoriesView::setSlider(float opacity) {
    if (currentBlend) currentBlend->setSlider(opacity);
}

float AccessoriesView::getSlider() const { return currentBlend ? currentBlend->getSlider() : 0.0f; }

// Erase and restore exclude each other, and paintMask looks at eraseMode alone to tell them apart.
void AccessoriesView::setEraseMode() {
    eraseMode = 1;
    restoreMode = 0;
}

void AccessoriesView::setRestoreMode() {
    restoreMode = 1;
    eraseMode = 0;
}

void AccessoriesView::setBrushColorWithRed(float red, float green, float blue) {
    if (brushShader) brushShader->setBrushColor(red, green, blue);
}

void AccessoriesView::paintMask(core::Point2D from, core::Point2D to) {
    const auto finite = [](core::Point2D p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    if (!brushShader || !currentBlend || !finite(from) || !finite(to)) return;
    // Set again for each segment, since the zoom may have changed since the last one.
    brushShader->setBrushScale(static_cast<float>(flViewScale * zoomRatio()));
    // Erasing the accessory means painting the mask, and restoring means rubbing the mask out.
    // Every state other than erase counts as restore here, so a stroke should come only in one of
    // the two modes.
    brushShader->setBrushingMode(eraseMode == 1 ? BrushingModeBrushing : BrushingModeErasing);
    // The brush counts from the bottom left.
    const double h = frame().height();
    brushShader->renderLineFromPoint({static_cast<float>(from.x), static_cast<float>(h - from.y)},
                                     {static_cast<float>(to.x), static_cast<float>(h - to.y)});
    // From here on the blend reads the mask; layoutSubviews had left it without one.
    currentBlend->setBrushTexture(brushShader->brushDrawnTexture);
}

// Takes the box around the four corners as the region to flatten. Without a presented drawable the
// texture stays empty, and flattenAccessories skips such an entry.
DrawnAccessory AccessoriesView::drawnRegion() const {
    DrawnAccessory drawn;
    if (!presentedDrawable) return drawn;
    drawn.texture = presentedDrawable->texture();
    const int w = drawn.texture->width(), h = drawn.texture->height();
    float minX = controlLocation[0], maxX = minX, minY = controlLocation[1], maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, controlLocation[2 * i]);
        maxX = std::max(maxX, controlLocation[2 * i]);
        minY = std::min(minY, controlLocation[2 * i + 1]);
        maxY = std::max(maxY, controlLocation[2 * i + 1]);
    }
    // Filtering reaches a pixel beyond the corners; corners off the view are clamped.
    const auto clampTo = [](double v, int limit) { return static_cast<int>(std::clamp(v, 0.0, double(limit))); };
    // The far ends are exclusive. Corners from 10.4 to 50.2 give x0 = 8 and x1 = 53. Clamping
    // comes before the conversion, because turning a double outside the range of int into an int
    // is undefined.
    drawn.x0 = clampTo(std::floor(minX) - 2, w);
    drawn.x1 = clampTo(std::ceil(maxX) + 2, w);
    drawn.y0 = clampTo(std::floor(minY) - 2, h);
    drawn.y1 = clampTo(std::ceil(maxY) + 2, h);
    return drawn;
}

img::ImagePtr AccessoriesView::snapshotFromTexture(const gpu::TexturePtr& texture) const { return resources->imageFrom(texture); }

img::ImagePtr AccessoriesView::snapshot() const {
    if (presentedDrawable) return snapshotFromTexture(presentedDrawable->texture());
    // Never drawn: nothing shows.
    return img::Image::make(img::Bitmap(metalLayer->drawableWidth(), metalLayer->drawableHeight()));
}

// Answers null once the blend is gone, so a second commit yields no picture.
img::ImagePtr AccessoriesView::commitChange() {
    if (!currentBlend) return nullptr;
    img::ImagePtr picture = snapshot();
    cleanUpBlends();
    return picture;
}

std::optional<DrawnAccessory> AccessoriesView::commitDrawnAccessory() {
    if (!currentBlend) return std::nullopt;
    // Pending drawing has to be flushed before the texture is handed on, as flattenAccessories
    // reads its pixels on the CPU.
    resources->flushCommandQueue();
    const DrawnAccessory drawn = drawnRegion();
    cleanUpBlends();
    return drawn;
}

// Dropping the blend ends drawing: drawAccessory then stops before asking for a drawable, and the
// committed texture is not drawn over. presentedDrawable is kept, so snapshot still answers the
// last picture.
void AccessoriesView::cleanUpBlends() {
    currentBlend = nullptr;
    disableSize();
    disableReshape();
}

void AccessoriesView::postSliderHide(bool visible) const {
    core::NotificationCenter::defaultCenter().post(kSliderHideNotification, nullptr,
                                                   {{kAccessoriesIsSelectedKey, visible ? 1 : 0}});
}

}  // namespace pellix::accessories
