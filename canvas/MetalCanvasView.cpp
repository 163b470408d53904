// The canvas as a whole: its layer, loading a picture, putting textures on the screen, the brush
// scale that follows the zoom, and the notifications it observes.
#include "canvas/MetalCanvasView.hpp"

#include <cmath>

#include "canvas/SliderNotifications.hpp"
#include "canvas/WarpedPoints.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Screen.hpp"

namespace pellix {

// The layer is configured here rather than in the constructor. A canvas built directly has a null
// `metalLayer`, gets no drawables and observes no notifications until `setUpLayer` runs.
std::shared_ptr<MetalCanvasView> MetalCanvasView::make(core::Rect2D frame) {
    auto canvas = std::make_shared<MetalCanvasView>(frame);
    canvas->setUpLayer();
    return canvas;
}

MetalCanvasView::MetalCanvasView(core::Rect2D frame)
    : ui::View(frame, std::make_shared<ui::MetalLayer>()),
      resources(RenderingResources::shared()),
      maskManager(MaskManager::shared()) {}

// The observer callbacks hold a bare `this`, so they go before anything else is torn down. The
// undo manager is shared and may outlive the canvas, so its pointer back is cleared too.
MetalCanvasView::~MetalCanvasView() {
    observers_.clear();
    if (pbUndoManager_) pbUndoManager_->delegate = nullptr;
}

void MetalCanvasView::setUpLayer() {
    metalLayer = dynamic_cast<ui::MetalLayer*>(&layer());
    if (!metalLayer) core::fatal("The canvas's layer must be a Metal layer");
    metalLayer->opaque = true;
    metalLayer->device = resources.device;
    metalLayer->pixelFormat = gpu::PixelFormat::bgra8Unorm;
    // The drawable's texture is read back by `currentSnapshot`, which a framebuffer-only texture
    // would not allow.
    metalLayer->framebufferOnly = false;
    // One drawable pixel per picture pixel.
    contentScaleFactor = 1.0;
    metalLayer->contentsScale = contentScaleFactor;
    auto& center = core::NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver(kMenuBarSliderDidEndSliding, [this](const core::Notification&) {
        settingIntensityValueDidEnd();
    }));
    observers_.push_back(center.addObserver(kMenuBarSliderDidBeginSliding, [this](const core::Notification&) {
        settingIntensityValueDidBegin();
    }));
    observers_.push_back(center.addObserver(ui::applicationWillTerminateNotification,
                                            [this](const core::Notification&) { appWillTerminate(); }));
    autoRetouchDeactive = 0;
    std::fill_n(sliderList.begin(), 4, 0.0f);
}

// Only the first layout does the setup. `initialized` is set before the picture is loaded, so a
// picture that fails to load is not tried again by a later layout; `setImage` must then be called
// directly.
void MetalCanvasView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (initialized) return;
    initialized = true;
    currentBlend.reset();
    setImage(image);
    // Null when `setImage` loaded nothing, since the brush needs a picture.
    if (const auto brush = brushShader()) {
        brush->lineBlendMode = LineBlendModeIntensity;
        brush->setBrushOpacity(1.0f);
    }
    setBrushColor(0, 1, 1);  // cyan
    faceDetectedBool = maskManager.hasFaces();
    resetFaceState();
    // The host gave its zoom before the picture was here to size the brush by.
    if (zoomScale_ > 0) setZoomScale(zoomScale_);
}

// A picture that gives no texture returns before anything is changed, so the textures, the warp
// and the screen stay as they were.
void MetalCanvasView::setImage(const img::ImagePtr& picture) {
    const auto loaded = resources.getTextureFrom(picture);
    if (!loaded) {
        core::log("The canvas has no picture to edit");
        return;
    }
    if (currentBlend) {
        resources.clearTextureWithTexture(currentBlend->currentTexture());
        resources.clearTextureWithTexture(currentBlend->blenedTexture());
    }
    originalTexture = loaded;
    pictureWarp_.reset();  // a picture as its faces were found
    const core::Size2D size{double(loaded->width()), double(loaded->height())};
    // From here `hasPicture` is true, which `clearStroke` below relies on to get a brush.
    currentModifiedTexture = resources.getTextureOf(size);
    glimoraCurrentTexture = resources.getTextureOf(size);
    clearStroke();  // the brush is made with the first picture
    draw(originalTexture, glimoraCurrentTexture);
    draw(originalTexture, currentModifiedTexture);
    show(currentModifiedTexture);
    core::NotificationCenter::defaultCenter().post(MetalCanvasViewImageRendered);
}

std::shared_ptr<gpu::Drawable> MetalCanvasView::getDrawable() { return takeDrawable(std::nullopt); }

std::shared_ptr<gpu::Drawable> MetalCanvasView::getDrawable(gpu::Region changing) { return takeDrawable(changing); }

// The frame count rises and an area is recorded even when no drawable comes back. That case counts
// as everything redrawn, so `screenChangedSince` can overstate a change but not miss one.
std::shared_ptr<gpu::Drawable> MetalCanvasView::takeDrawable(std::optional<gpu::Region> changing) {
    presentedDrawable = !metalLayer ? nullptr : changing ? metalLayer->nextDrawable(*changing) : metalLayer->nextDrawable();
    ++presentedFrames_;
    // Enough frames for the strokes and steps between two undo snapshots; older ones are not known.
    constexpr std::size_t kKeptRedraws = 64;
    // Large enough to cover a drawable, yet x + width stays at 2^30, within int, when areas are
    // united.
    constexpr gpu::Region kEverywhere{0, 0, 1 << 30, 1 << 30};
    redrawn_.emplace_back(presentedFrames_, presentedDrawable ? presentedDrawable->redrawArea() : kEverywhere);
    if (redrawn_.size() > kKeptRedraws) redrawn_.pop_front();
    return presentedDrawable;
}

// The bounding box of what was redrawn after `frame`. An empty region means nothing changed; no
// value means it cannot be told, and the caller must assume everything did. Example: since frame
// 10 with 12 presented, the areas of 11 and 12 are united; {0, 0, 10, 10} and {20, 5, 10, 10} give
// {0, 0, 30, 15}.
std::optional<gpu::Region> MetalCanvasView::screenChangedSince(std::uint64_t frame) const {
    if (frame > presentedFrames_) return std::nullopt;
    if (frame == presentedFrames_) return gpu::Region{};
    // The entry for frame + 1 must still be held, or a redraw would be left out of the union.
    if (redrawn_.empty() || redrawn_.front().first > frame + 1) return std::nullopt;  // forgotten
    std::optional<gpu::Region> changed;
    for (const auto& [after, area] : redrawn_) {
        if (after <= frame || area.isEmpty()) continue;
        if (!changed) {
            changed = area;
            continue;
        }
        const int x0 = std::min(changed->x, area.x), y0 = std::min(changed->y, area.y);
        const int x1 = std::max(changed->x + changed->width, area.x + area.width);
        const int y1 = std::max(changed->y + changed->height, area.y + area.height);
        changed = gpu::Region{x0, y0, x1 - x0, y1 - y0};
    }
    return changed.value_or(gpu::Region{});
}

gpu::TexturePtr MetalCanvasView::currentSnapshotTexture() { return presentedDrawable ? presentedDrawable->texture() : nullptr; }

img::ImagePtr MetalCanvasView::currentSnapshot() {
    const auto texture = currentSnapshotTexture();
    return texture ? resources.imageFrom(texture) : image;
}

// Draws into the edited picture should go through here, so that `editedDraws_` counts them.
void MetalCanvasView::draw(const gpu::TexturePtr& source, const gpu::TexturePtr& target) {
    if (target && target == currentModifiedTexture) ++editedDraws_;
    shownPass_ = {};  // it may be a pass's texture
    textureShader()->drawWithTexture(source, target);
}

// This leaves `shownPass_` alone: taking the drawable raises the frame count, so the recorded
// frame no longer matches.
void MetalCanvasView::show(const gpu::TexturePtr& texture) {
    if (const auto drawable = getDrawable()) textureShader()->drawWithTexture(texture, drawable->texture(), drawable);
}

void MetalCanvasView::showPassResult(const BaseBlend_Metal& pass, gpu::Region changed) {
    const gpu::TexturePtr result = pass.blenedTexture();
    // The drawable keeps the frame on screen when the screen shows this pass pixel for pixel.
    const bool shown = shownPass_.pass == &pass && shownPass_.frame == presentedFrames_ && metalLayer &&
                       metalLayer->drawableWidth() == result->width() && metalLayer->drawableHeight() == result->height();
    if (const auto drawable = takeDrawable(shown ? std::optional(changed) : std::nullopt))
        textureShader()->drawWithTexture(result, drawable->texture(), drawable);
    // Recorded after `takeDrawable`, which has raised the count; the earlier number would never
    // match next time.
    shownPass_ = {&pass, presentedFrames_};
}

void MetalCanvasView::showImage(const img::ImagePtr& picture) {
    if (!hasPicture()) return;
    draw(resources.getTextureFrom(picture), currentModifiedTexture);
    show(currentModifiedTexture);
}

// Only the presence of `redraw` matters, not its text.
void MetalCanvasView::updateImage(const img::ImagePtr& picture, const std::optional<std::string>& redraw) {
    if (!picture) return;
    pbUndoManager()->setTexture(picture);
    if (redraw) showImage(picture);
}

img::ImagePtr MetalCanvasView::currentImage() {
    return currentModifiedTexture ? resources.imageFrom(currentModifiedTexture) : image;
}

img::ImagePtr MetalCanvasView::modifiedImage() { return currentImage(); }

std::shared_ptr<TextureDrawShader_Metal> MetalCanvasView::textureShader() {
    if (!textureShader_) textureShader_ = MetalShader::make<TextureDrawShader_Metal>();
    return textureShader_;
}

// The size is taken from the bounds at first use; a later resize does not remake the brush.
std::shared_ptr<LineBrush_Metal> MetalCanvasView::brushShader() {
    if (!brushShader_ && hasPicture())
        brushShader_ = MetalShader::make<LineBrush_Metal>(bounds().size, static_cast<float>(contentScaleFactor));
    return brushShader_;
}

void MetalCanvasView::setZoomScale(double scale) {
    // Kept even when there is no picture yet, so that the first layout can apply it.
    zoomScale_ = scale;
    if (!image || !hasPicture()) return;
    const float s = brushScale();
    // A zero zoom or frame gives no size to scale by: the brush takes its largest size.
    brushShader()->setBrushScale(std::isfinite(s) ? s : 200.0f);
    scaleReshapeAreas(s);
}

// Example: on a phone with a 400-point screen, a picture and frame both 3000 wide and zoom 0.1,
// 0.2 * 3000 * 400 / (3000 * 0.1) = 800 picture pixels, which cover 80 points on screen, a fifth
// of its width. The division is in doubles, so a zero divisor gives infinity or NaN instead of
// trapping.
float MetalCanvasView::brushScale() const {
    const double k = ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::pad ? 0.1 : 0.2;
    const double width = (image ? image->size().width : 0) * ui::Screen::main().bounds().size.width;
    return static_cast<float>(k * width / (frame().size.width * zoomScale_));
}

void MetalCanvasView::scaleReshapeAreas(float scale) {
    // NaN comes from zero over zero; infinity passes this test.
    if (std::isnan(scale)) return;  // no area to take
    // The work so far becomes the pass's picture; a new list of touches starts with the new area.
    if (auto* reshape = currentReshapePass()) reshape->keepResult();
    reshapeBlend()->setReshapeAreaWithArea(scale);
    refineBlend()->setReshapeAreaWithArea(scale);
}

void MetalCanvasView::appWillTerminate() { clearUndoHistory(); }

}  // namespace pellix
