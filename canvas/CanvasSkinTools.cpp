// The skin tools of the canvas: heal and smoothing (painted, computed at the finger's lift), the
// automatic retouch of the whole face through the automatic skin mask, and teeth whitening
// through the teeth mask.
#include <algorithm>
#include <cstdint>
#include <optional>

#include <opencv2/imgproc.hpp>

#include "canvas/MetalCanvasView.hpp"
#include "face/FaceData.hpp"
#include "face/ImageSegmentationMLModel.hpp"
#include "face/MaskGenerator.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/filters/GaussianBlur.hpp"

namespace pellix {
namespace {
constexpr double kInpaintedBlurRadius = 5;    // after inpainting
// While a stroke is blended in: by half, so that strokes build up gently.
constexpr float kStrokeEndIntensity = 0.5f;
constexpr float kMaskPictureIntensity = 0.49f;
constexpr float kHealIntensity = 0.2f;
constexpr float kSmoothIntensity = 0.5f;
constexpr double kMaxSkinBlur = 20;

// A part of a texture as a picture (rows as the texture keeps them, as read-backs give them).
img::ImagePtr partOf(const gpu::Texture& texture, const cv::Rect& part) {
    img::Bitmap pixels(part.width, part.height);
    texture.getBytes(pixels.row(0), pixels.bytesPerRow(), {part.x, part.y, part.width, part.height});
    return img::Image::make(std::move(pixels));
}

// Where either of the brush's textures holds anything (top-left origin): the bounding box of
// their non-zero pixels in the tiles the brush wrote, read back there only. Empty when nothing.
// The dabs cover a small part of their tiles, and everything the stroke end computes or draws
// is sized by this box.
cv::Rect strokeArea(const LineBrush_Metal& brush) {
    std::optional<core::Rect2D> bounds;
    for (const core::Rect2D& span : brush.writtenRegion().rowSpans()) bounds = bounds ? bounds->unionWith(span) : span;
    if (!bounds) return {};
    const cv::Rect tiles(int(bounds->minX()), int(bounds->minY()), int(bounds->width()), int(bounds->height()));
    cv::Rect touched;
    for (const gpu::TexturePtr& texture : {brush.brushDrawnTexture, brush.brushDrawnTexTemp}) {
        const cv::Rect bytes = cv::boundingRect(partOf(*texture, tiles)->pixels()->mat().reshape(1));
        if (bytes.empty()) continue;
        const int x0 = bytes.x / 4, x1 = (bytes.x + bytes.width + 3) / 4;
        touched |= cv::Rect(tiles.x + x0, tiles.y + bytes.y, x1 - x0, bytes.height);
    }
    return touched;
}

// The grey of a picture whose pixels are all opaque grey (as the skin mask's are); none otherwise.
std::optional<cv::Mat> opaqueGreyOf(const cv::Mat& bgra) {
    for (int y = 0; y < bgra.rows; ++y) {
        const std::uint8_t* p = bgra.ptr<std::uint8_t>(y);
        bool grey = true;
        for (int x = 0; x < bgra.cols; ++x, p += 4) grey &= p[0] == p[1] && p[1] == p[2] && p[3] == 255;
        if (!grey) return std::nullopt;
    }
    cv::Mat channel;
    cv::extractChannel(bgra, channel, 0);
    return channel;
}
}  // namespace

std::shared_ptr<InpaintBlend_Metal> MetalCanvasView::inpaintBlend() { return madePass(inpaintBlend_, bounds().size); }

std::shared_ptr<InpaintBlend_Metal> MetalCanvasView::smoothBlend() { return madePass(smoothBlend_, bounds().size); }

std::shared_ptr<AutoRetouchBlend_Metal> MetalCanvasView::autoRetouchBlend() {
    return madePass(autoRetouchBlend_, bounds().size);
}

std::shared_ptr<TeethWhiteningBlend_Metal> MetalCanvasView::teethWhiteBlend() {
    return madePass(teethWhiteBlend_, bounds().size);
}

// ---- Heal and smoothing ----

void MetalCanvasView::startInpaintPass(const std::shared_ptr<InpaintBlend_Metal>& pass, float intensity) {
    clearUndoHistory();
    startPass(pass);
    primePass(pass);
    linkPass(pass);
    pass->setEraseModeEnabled(false);
    const auto brush = brushShader();
    brush->lineBlendMode = LineBlendModeIntensity;
    clearStroke();
    brush->setBrushDrawnTextureIntensity(intensity);
    brush->setBrushingMode(BrushingModeBrushing);
}

void MetalCanvasView::activateSmooth(SmoothVeriation variation) {
    if (!hasPicture()) return;
    const auto pass = smoothBlend();
    pass->setSmoothFactor(1.0f);
    pass->setSmoothVariation(variation);
    startInpaintPass(pass, kSmoothIntensity);
}

void MetalCanvasView::activateHeal() {
    if (!hasPicture()) return;
    startInpaintPass(inpaintBlend(), kHealIntensity);
}

img::ImagePtr MetalCanvasView::blurredImage(const img::ImagePtr& picture, double radius) {
    if (!picture) return nullptr;
    img::Bitmap blurred(picture->uprightBitmap());
    // A grey mask blurs as one channel, to the same pixels.
    if (auto grey = opaqueGreyOf(blurred.mat())) {
        filters::gaussianBlurGrey(*grey, *grey, radius);
        cv::Mat pixels = blurred.mat();
        cv::cvtColor(*grey, pixels, cv::COLOR_GRAY2BGRA);
    } else {
        filters::gaussianBlur(blurred, blurred, radius);
    }
    return img::Image::make(std::move(blurred));
}

void MetalCanvasView::inpaintStrokeEnded(InpaintBlend_Metal& pass) {
    const auto brush = brushShader();
    // The stroke changes nothing where the mask is empty: the blend gives the strokes so far
    // there, which both of the pass's textures (and the screen, when it shows the pass) hold
    // already.
    resources.flushCommandQueue();
    const cv::Rect area = strokeArea(*brush);
    const gpu::Region changed{area.x, area.y, area.width, area.height};
    if (&pass == smoothBlend_.get()) {
        pass.generateSmoothTexture(editedPicture());
    } else if (!area.empty()) {
        // Only the painted area's surroundings are read back and healed: the rest of the
        // replacement picture is never shown through the mask.
        const int reach = OpenCVUtils::healReach(area.size(), kInpaintedBlurRadius) + 1;
        const cv::Rect around = cv::Rect(area.x - reach, area.y - reach, area.width + 2 * reach, area.height + 2 * reach) &
                                cv::Rect(0, 0, currentModifiedTexture->width(), currentModifiedTexture->height());
        // The mask is shown at full intensity, wherever the gathering of dabs has anything.
        const core::Rect2D paintIn{{double(area.x - around.x), double(area.y - around.y)},
                                   {double(area.width), double(area.height)}};
        if (auto patch = OpenCVUtils::healedPatch(*partOf(*currentModifiedTexture, around),
                                                  *partOf(*brush->brushDrawnTexture, around), paintIn,
                                                  kInpaintedBlurRadius, partOf(*brush->brushDrawnTexTemp, around).get())) {
            patch->origin += around.tl();
            pass.setInpaintPatch(*patch);
        }
    }
    const float intensity = brush->getBrushDrawnTextureIntensity();
    brush->setBrushDrawnTextureIntensity(kStrokeEndIntensity);
    if (!pass.getEraseModeEnabled()) {
        pass.drawWithTexture(currentModifiedTexture, brush->brushDrawnTexture, true, changed);
        showPassResult(pass, changed);
    }
    clearStroke();
    brush->setBrushDrawnTextureIntensity(intensity);
    textureShader()->drawWithTexture(pass.blenedTexture(), pass.currentTexture(), changed);
    pass.switchTexture();
}

img::ImagePtr MetalCanvasView::strokeMaskImage() {
    if (!hasPicture()) return nullptr;
    const auto manager = pbUndoManager();
    const bool teeth = currentBlend && currentBlend == teethWhiteBlend_;
    if (!manager->hasTouchRecords() && !teeth) return nullptr;
    const bool inpainting = currentInpaintPass() != nullptr;
    if (inpainting) manager->drawRecordedBrushStrokes();
    const auto brush = brushShader();
    const float intensity = brush->getBrushDrawnTextureIntensity();
    brush->setBrushDrawnTextureIntensity(kMaskPictureIntensity);
    img::ImagePtr picture = resources.imageFrom(brush->brushDrawnTexture);
    brush->setBrushDrawnTextureIntensity(intensity);
    if (inpainting) clearStroke();
    return picture;
}

// ---- Teeth whitening ----

void MetalCanvasView::activateTeethWhitening(const TunePtr& tune) {
    if (!hasPicture() || !hasTune(tune, "teeth whitening")) return;
    const auto pass = teethWhiteBlend();
    if (currentBlend && currentBlend == pass) return;
    const auto face = currentFaceData();
    const gpu::TexturePtr mask = face ? canvasSizedMask(face->mask_teeth) : nullptr;
    if (!mask) {
        core::log("MetalCanvasView: the face has no teeth mask; teeth whitening changes nothing");
        return;
    }
    startPass(pass);
    pass->generateTeethWhiteningFilterdTexture(editedPicture(), mask);
    setZoomScale(zoomScale());
    linkPass(pass);
    const auto brush = brushShader();
    brush->setBrushingMode(BrushingModeBrushing);
    pbUndoManager()->recordSnapshot();
    draw(mask, brush->brushDrawnTexTemp);
    brush->texturesWritten();
    brush->setBrushDrawnTextureIntensity(tune->defaultValue);
    renderCurrentBlend();
    registerUndoState();
}

// ---- Automatic retouch ----

double MetalCanvasView::skinMaskBlurRadius(const std::vector<FaceLandMarkPtr>& faces) {
    if (faces.empty() || !faces.front() || !faces.front()->boundingBox()) return kMaxSkinBlur;
    return std::min(kMaxSkinBlur, 0.04 * faces.front()->boundingBox()->height());
}

void MetalCanvasView::applyAutoRetouch(RetouchCompletion done) {
    if (autoRetouchDeactive == 1 || retouchUnderWay_ || !hasPicture()) {
        if (done) done(nullptr);
        return;
    }
    if (const auto delegate = canvasViewDelegate.lock()) delegate->showProgressAnimation();
    if (skinMaskedImage) return finishAutoRetouch(skinMaskedImage, done);

    // The segmentation and the mask read copies of the picture and of the faces' points (the
    // eyelash handles move the live ones), off the main queue.
    retouchUnderWay_ = true;
    std::vector<FaceLandMarkPtr> faces;
    for (const auto& face : maskManager.landmarkList)
        if (face) faces.push_back(std::make_shared<FaceLandMark>(*face));
    const img::ImagePtr picture = image;
    const core::Rect2D area = bounds();
    const std::weak_ptr<MetalCanvasView> weak = std::static_pointer_cast<MetalCanvasView>(shared_from_this());
    FaceData::maskProcessingQueue().async([weak, faces, picture, area, done] {
        img::ImagePtr foreground;
        ImageSegmentationMLModel().predictWith(picture, faces, [&](const img::ImagePtr& f) { foreground = f; });
        // Without a foreground the mask is made of the faces' landmark regions alone.
        const img::ImagePtr skin = MaskGenerator(faces, area, picture).generateFaceMaskFromFromForeground(foreground);
        const img::ImagePtr blurred = blurredImage(skin, skinMaskBlurRadius(faces));
        core::DispatchQueue::main().async([weak, blurred, done] {
            const auto self = weak.lock();
            if (!self) return;
            self->retouchUnderWay_ = false;
            self->finishAutoRetouch(blurred, done);
        });
    });
}

void MetalCanvasView::finishAutoRetouch(const img::ImagePtr& skinMask, const RetouchCompletion& done) {
    const bool fits = skinMask && hasPicture() && skinMask->size() == bounds().size;
    if (!fits) {
        core::log("MetalCanvasView: no skin mask for this picture; the automatic retouch changes nothing");
        if (done) done(nullptr);
        return;
    }
    skinMaskedImage = skinMask;
    const img::ImagePtr before = renderAutoRetouch();
    if (done) done(before);
}

img::ImagePtr MetalCanvasView::renderAutoRetouch() {
    const auto pass = autoRetouchBlend();
    if (!modifiedRetouchDrawer_) modifiedRetouchDrawer_ = MetalShader::make<ModifiedRetouchDrawer_Metal>(bounds().size);
    startPass(pass);
    const img::ImagePtr before = editedPicture();
    pass->generateFilteredTexture(before);
    setIntensity(autoRetouchStrength);
    const gpu::TexturePtr mask = resources.getTextureFrom(skinMaskedImage);
    const gpu::TexturePtr retouched = resources.getTextureOf(bounds().size);
    modifiedRetouchDrawer_->applyModifiedRetouchFrom(currentModifiedTexture, mask, pass->blenedTexture(), retouched);
    draw(retouched, pass->blenedTexture());
    draw(pass->blenedTexture(), currentModifiedTexture);
    show(currentModifiedTexture);
    // The retouch is part of the edited picture now: strokes and sliders have no pass to act on.
    currentBlend.reset();
    lastImageRetouch = before;
    autoRetouchDeactive = 1;
    return before;
}

img::ImagePtr MetalCanvasView::removeAutoRetouch() {
    if (autoRetouchDeactive == 0 || !lastImageRetouch || !hasPicture()) return nullptr;
    autoRetouchDeactive = 0;
    const img::ImagePtr retouched = editedPicture();
    draw(resources.getTextureFrom(lastImageRetouch), currentModifiedTexture);
    show(currentModifiedTexture);
    lastImageRetouch.reset();
    return retouched;
}

void MetalCanvasView::restoreAutoRetouch(const img::ImagePtr& withoutRetouch) {
    lastImageRetouch = withoutRetouch;
    autoRetouchDeactive = withoutRetouch ? 1 : 0;
}

}  // namespace pellix
