// The four face-reshape tools: entering them, their memory of slider values per face and per
// feature, face selection and the baking of the other faces into the base picture.
#include <algorithm>

#include "canvas/FaceGeometry.hpp"
#include "canvas/MetalCanvasView.hpp"
#include "canvas/WarpedPoints.hpp"
#include "platform/core/Parallel.hpp"

namespace pellix {
namespace {

// Eyes and nose have four features; any other pass is counted as having three, as the lips and the
// face do.
int featureCount(const GlimoraBlendBase& pass) {
    return dynamic_cast<const EyesBlend_Metal*>(&pass) || dynamic_cast<const NoseBlend_Metal*>(&pass) ? 4 : 3;
}

// Feature `state` (the raw value of the pass's feature enumeration) of the pass.
void setFeature(GlimoraBlendBase& pass, int state, float value) {
    // The casts try the four tools in turn, and a pass of another kind or a state outside its
    // enumeration changes nothing. The same number differs between tools: 1 is the width of the
    // eyes but the height of the lips.
    if (auto* eyes = dynamic_cast<EyesBlend_Metal*>(&pass)) {
        switch (static_cast<EyesBlendFeature>(state)) {
            case EyesBlendFeature::size: eyes->setSliderValueSize(value); break;
            case EyesBlendFeature::width: eyes->setSliderValueWidth(value); break;
            case EyesBlendFeature::height: eyes->setSliderValueHeight(value); break;
            case EyesBlendFeature::distance: eyes->setSliderValueDistance(value); break;
        }
    } else if (auto* nose = dynamic_cast<NoseBlend_Metal*>(&pass)) {
        switch (static_cast<NoseBlendFeature>(state)) {
            case NoseBlendFeature::size: nose->setSliderValueSize(value); break;
            case NoseBlendFeature::width: nose->setSliderValueWidth(value); break;
            case NoseBlendFeature::lift: nose->setSliderValueLift(value); break;
            case NoseBlendFeature::tip: nose->setSliderValueTip(value); break;
        }
    } else if (auto* lips = dynamic_cast<LipBlend_Metal*>(&pass)) {
        switch (static_cast<LipBlendFeature>(state)) {
            case LipBlendFeature::size: lips->setSliderValueSize(value); break;
            case LipBlendFeature::height: lips->setSliderValueHeight(value); break;
            case LipBlendFeature::width: lips->setSliderValueWidth(value); break;
        }
    } else if (auto* face = dynamic_cast<FaceBlend_Metal*>(&pass)) {
        switch (static_cast<FaceBlendFeature>(state)) {
            case FaceBlendFeature::smile: face->setSliderValueSmile(value); break;
            case FaceBlendFeature::width: face->setSliderValueWidth(value); break;
            case FaceBlendFeature::jaw: face->setSliderValueJaw(value); break;
        }
    }
}

// The coordinate pictures of the warps since the faces were found; none without a warp.
std::array<gpu::TexturePtr, 2> coordinatesOf(const std::unique_ptr<WarpedPoints>& warp) {
    return warp ? warp->coordinates() : std::array<gpu::TexturePtr, 2>{};
}

}  // namespace

void MetalCanvasView::activateEyesBlend(EyesBlendFeature feature, const TunePtr& tune) {
    activateFaceTool(eyesBlend(), eyesBlendActivatedFeature, feature, tune);
}

void MetalCanvasView::activateNoseBlend(NoseBlendFeature feature, const TunePtr& tune) {
    activateFaceTool(noseBlend(), noseBlendActivatedFeature, feature, tune);
}

void MetalCanvasView::activateLipBlend(LipBlendFeature feature, const TunePtr& tune) {
    activateFaceTool(lipBlend(), lipBlendActivatedFeature, feature, tune);
}

void MetalCanvasView::activateFaceBlend(FaceBlendFeature feature, const TunePtr& tune) {
    activateFaceTool(faceBlend(), faceBlendActivatedFeature, feature, tune);
}

// Serves both to enter a tool and to change the feature within it: only a pass that is not yet the
// current one resets the base and the memory. A missing pass or tune returns before any of that.
bool MetalCanvasView::activateFaceReshape(const std::shared_ptr<GlimoraBlendBase>& pass, int feature,
                                          const TunePtr& tune) {
    if (!pass || !hasTune(tune, "a face-reshape tool")) return false;
    if (currentBlend != pass) {
        // Entering the tool: its base is the edited picture and its memory starts empty.
        draw(currentModifiedTexture, pass->currentTexture());
        // This copy is the base that `setFaceReshapeValue` starts from at each slider move, so
        // successive values replace one another instead of adding up.
        draw(currentModifiedTexture, glimoraCurrentTexture);
        faceReshapeMemory.reset(currentFaceIndex);
    }
    undoStateSelected = feature;
    currentBlend = pass;
    pass->updateLandmarks(faceLandMarkPoint);
    brushShader()->setBrushDrawnTextureIntensity(tune->defaultValue);
    const FaceReshapeEntry& last = faceReshapeMemory.last();
    // The last entry answers only for its own feature and face. If it is feature 1 at 0.4 on face
    // 0, feature 1 of face 0 shows 0.4, while feature 2 or another face shows its stored value.
    const float shown = feature == last.state && last.face == currentFaceIndex
                            ? last.slider
                            : storedSliderValue(feature, currentFaceIndex);
    postUndoRedoUpdate(true, shown);
    // Without this the output would still hold what the pass drew last.
    draw(glimoraCurrentTexture, pass->blenedTexture());
    linkPass(pass);
    setFeature(*pass, 0, tune->defaultValue);
    return true;
}

void MetalCanvasView::setFaceReshapeValue(float value) {
    auto* pass = currentFacePass();
    if (!pass) return;
    const int count = featureCount(*pass);
    std::array<float, 4> values{};
    for (int state = 0; state < count; ++state) {
        values[state] = storedSliderValue(state, currentFaceIndex);
        setFeature(*pass, state, values[state]);
    }
    // Keeps the index inside the tool's own features: 3 becomes 2 for a pass that has three.
    const int feature = std::clamp(undoStateSelected, 0, count - 1);
    setFeature(*pass, feature, value);
    values[feature] = value;
    faceReshapeMemory.setLast({feature, value, currentFaceIndex});
    draw(glimoraCurrentTexture, pass->currentTexture());
    // `bakeOtherFaces` later draws this face from the list. For a tool with three features the
    // fourth element keeps its old value.
    std::copy_n(values.begin(), count, sliderList.begin());
}

// Fills the shared array with x, y pairs scaled to the picture, with y turned to point up: in a
// 1000 by 800 picture the point (250, 200) becomes (0.25, 0.75). Without landmarks or a picture
// the array keeps what it had.
void MetalCanvasView::loadLandmarks(int face) {
    const auto data = maskManager.faceData(face);
    if (!data || !data->landmark || !image) return;
    const core::Size2D size = image->size();
    // Each point takes two floats, so half the array's size is the most points it can hold;
    // further ones are left out.
    const int points = std::min(data->landmark->numberOfPoint(), int(faceLandMarkPoint.size() / 2));
    for (int k = 0; k < points; ++k) {
        const core::Point2D p = data->landmark->pointAtIndex(k);
        faceLandMarkPoint[2 * k] = static_cast<float>(p.x / size.width);
        faceLandMarkPoint[2 * k + 1] = static_cast<float>(1 - p.y / size.height);
    }
    if (currentBlend) currentBlend->updateLandmarks(faceLandMarkPoint);
}

void MetalCanvasView::restoreFeatureValues(int face) {
    auto* pass = currentFacePass();
    if (!pass) return;
    for (int state = 0; state < featureCount(*pass); ++state) setFeature(*pass, state, storedSliderValue(state, face));
}

void MetalCanvasView::loadSliderList(int face) {
    for (int state = 0; state < 4; ++state) sliderList[state] = storedSliderValue(state, face);
}

// Takes the values from `sliderList`, not from the memory as `restoreFeatureValues` does, so the
// list must be filled for the right face first.
void MetalCanvasView::applySliderList() {
    auto* pass = currentFacePass();
    if (!pass) return;
    for (int state = 0; state < featureCount(*pass); ++state) setFeature(*pass, state, sliderList[state]);
}

// Applies the pass to `base` in place: the picture is copied in, drawn through the pass and copied
// back, so that calls for several faces build on one another. The pass must already hold the
// face's points and values.
void MetalCanvasView::drawFaceOver(GlimoraBlendBase& pass, const gpu::TexturePtr& base) {
    draw(base, pass.currentTexture());
    draw(base, pass.blenedTexture());
    pass.drawWithTexture(base, base);
    draw(pass.blenedTexture(), base);
}

// Makes the base for editing `face`: the picture the tool began with, plus the edits of the other
// faces. `face` itself is left out, since its own values are drawn over this base and would
// otherwise count twice. The pass may be left with another face's points and values, so callers
// load the right ones afterwards.
void MetalCanvasView::bakeOtherFaces(int face, int last) {
    auto* pass = currentFacePass();
    if (!pass || !hasPicture()) return;
    // Works on a copy, so that `currentModifiedTexture` stays without these edits and the next
    // bake can start from it again.
    const auto base = resources.getTextureOf({double(currentModifiedTexture->width()), double(currentModifiedTexture->height())});
    draw(currentModifiedTexture, base);
    if (face != last) {
        // `sliderList` must hold the values of `last` here. With three faces, face 2 chosen and
        // face 0 edited last, face 0 is drawn from the list and then face 1 from the memory.
        applySliderList();
        loadLandmarks(last);
        drawFaceOver(*pass, base);
    }
    for (int other = 0; other < faceCount(); ++other) {
        if (other == face || other == last) continue;
        loadLandmarks(other);
        restoreFeatureValues(other);
        drawFaceOver(*pass, base);
    }
    draw(base, glimoraCurrentTexture);
}

// Moves the masks and points of the faces along with the picture, by sending them through the same
// warp. The reshape tool has one warp for all faces; a face tool has one for each edited face,
// with that face's points and values.
void MetalCanvasView::masksFollowWarp() {
    auto* reshape = currentReshapePass();
    auto* tool = currentFacePass();
    if ((!reshape && !tool) || !hasPicture()) return;
    releaseMakeupPasses();
    const int width = currentModifiedTexture->width(), height = currentModifiedTexture->height();
    // Continues from the coordinates of earlier warps, so that `pictureWarp_` adds up everything
    // since the faces were found.
    pictureWarp_ = pictureWarp_ ? std::make_unique<WarpedPoints>(resources, pictureWarp_->coordinates())
                                : std::make_unique<WarpedPoints>(resources, width, height);
    const auto alsoSinceFound = [&](const std::function<void(const gpu::TexturePtr&)>& warp) {
        for (const auto& coordinates : pictureWarp_->coordinates()) warp(coordinates);
    };
    if (reshape) {
        auto batches = reshape->bakedBatches;
        // The batch in progress is not among the baked ones but belongs to the same warp, so it
        // goes last.
        batches.push_back(reshape->batch());
        const auto warp = [&](const gpu::TexturePtr& picture) { ReshapeBlend_Metal::warpLike(batches, picture); };
        // Holds this warp alone, unlike `pictureWarp_`: the faces' masks and points have already
        // followed the earlier ones and must not be moved by them twice.
        WarpedPoints points(resources, width, height);
        for (const auto& coordinates : points.coordinates()) warp(coordinates);
        // Read only once both coordinate pictures are warped, because `followWarp` looks up the
        // points in the result.
        points.readWarped();
        for (int face = 0; face < faceCount(); ++face)
            if (const auto data = maskManager.faceData(face)) followWarp(*data, warp, points);
        alsoSinceFound(warp);
        pictureWarp_->readWarped();
        return;
    }
    // Each face was drawn with its own points and values (the others baked in as the face changed).
    const int count = featureCount(*tool);
    for (int face = 0; face < faceCount(); ++face) {
        const auto values = faceReshapeMemory.sliderListOf(face);
        const auto data = maskManager.faceData(face);
        // A face with all its sliders at zero is skipped. Only the first `count` values belong to
        // this tool, so a fourth is not tested for the lips or the face.
        if (!data || std::all_of(values.begin(), values.begin() + count, [](float v) { return v == 0; })) continue;
        // Loaded before `followWarp` moves the landmarks: the masks have to be warped with the
        // points the picture was drawn with.
        loadLandmarks(face);
        for (int state = 0; state < count; ++state) setFeature(*tool, state, values[state]);
        const auto warp = [&](const gpu::TexturePtr& picture) { drawFaceOver(*tool, picture); };
        WarpedPoints points(resources, width, height);
        for (const auto& coordinates : points.coordinates()) warp(coordinates);
        points.readWarped();
        followWarp(*data, warp, points);
        alsoSinceFound(warp);
    }
    // Read once after the loop, when the warps of all the edited faces are in the coordinates.
    pictureWarp_->readWarped();
}

std::shared_ptr<const FaceGeometry> MetalCanvasView::faceGeometry() const {
    return std::make_shared<FaceGeometry>(maskManager.faceDataArr, coordinatesOf(pictureWarp_));
}

bool MetalCanvasView::warpedSince(const FaceGeometry& geometry) const {
    // Compares the textures by handle, not by pixel. With no warp on either side both pairs are
    // empty, and the answer is false.
    return coordinatesOf(pictureWarp_) != geometry.warpSinceFound();
}

void MetalCanvasView::restoreFaceGeometry(const FaceGeometry& geometry) {
    releaseMakeupPasses();
    geometry.restoreFaces();
    const auto& warp = geometry.warpSinceFound();
    // An empty first texture means that there was no warp when the geometry was kept, the same
    // form `coordinatesOf` gives for a null `pictureWarp_`.
    pictureWarp_ = warp[0] ? WarpedPoints::read(warp) : nullptr;
}

// Gives the photo only when a warp separates it from the edited picture and both have the same
// size in pixels; otherwise null.
img::ImagePtr MetalCanvasView::photoAsFound() const {
    const img::ImagePtr& photo = maskManager.image;
    if (!pictureWarp_ || !photo || !hasPicture()) return nullptr;
    const core::Size2D size = photo->size();
    const bool fits = size.width == currentModifiedTexture->width() && size.height == currentModifiedTexture->height();
    return fits ? photo : nullptr;
}

// Runs `make` while the faces' points are back where they were before the warps, then restores
// them. The shared landmark objects are changed in place, so code that `make` reaches through them
// sees the earlier points.
void MetalCanvasView::withPointsAsFound(const std::function<void()>& make) {
    if (!pictureWarp_) return make();
    std::vector<std::pair<FaceLandMarkPtr, FaceLandMark>> kept;
    for (const auto& face : maskManager.landmarkList) {
        if (!face) continue;
        // The whole object is copied before its first point changes, so that the assignment at the
        // end brings back the boxes along with the points.
        kept.emplace_back(face, *face);
        for (int i = 0; i < face->numberOfPoint(); ++i) face->setPoint(i, pictureWarp_->source(face->pointAtIndex(i)));
        std::vector<core::Point2D> found68;
        for (const core::Point2D& p : face->landmarks68()) found68.push_back(pictureWarp_->source(p));
        face->setLandmarks68(std::move(found68));
        // The boxes are derived from the points, so they are computed again after both sets of
        // points are replaced.
        face->calculateBoundingBoxes();
    }
    make();
    for (auto& [face, points] : kept) *face = std::move(points);
}

// The opposite direction to `withPointsAsFound`: takes a mask that fits the photo as found to
// where the picture is now. Without a warp, or when the mask's size differs from the picture's,
// the mask comes back as it was.
FaceMaskPtr MetalCanvasView::warpedAsPicture(const FaceMaskPtr& mask) const {
    if (!mask || !pictureWarp_) return mask;
    const cv::Size size(mask->width(), mask->height());
    cv::Mat bgra;
    // The four channels become one matrix, so that a single warp moves them together.
    cv::merge(std::vector<cv::Mat>{mask->channel(0), mask->channel(1), mask->channel(2), mask->channel(3)}, bgra);
    if (bgra.size() != cv::Size(currentModifiedTexture->width(), currentModifiedTexture->height())) return mask;
    return FaceMask::fromPixels(pictureWarp_->warped(bgra));
}

// Masks are pixels and are drawn through `warp`, while landmarks are coordinates and are looked up
// in `points`. Both arguments must therefore describe the same warp, and `points` must already be
// read.
void MetalCanvasView::followWarp(FaceData& face, const std::function<void(const gpu::TexturePtr&)>& warp,
                                 const WarpedPoints& points) {
    for (FaceMaskPtr* mask : {&face.mask_lip_up, &face.mask_lip_lower, &face.mask_teeth, &face.mask_hair, &face.mask_beard}) {
        // The warp is drawn at the canvas's size, so the mask is brought to it first; a face
        // without this mask keeps none.
        const gpu::TexturePtr texture = *mask ? canvasSizedMask(*mask) : nullptr;
        if (!texture) continue;
        warp(texture);
        *mask = FaceMask::fromTexture(texture);
    }
    // The points too, so that masks built later from them and the face tools find the face where it is.
    if (!face.landmark) return;
    FaceLandMark& landmark = *face.landmark;
    const int count = landmark.numberOfPoint();
    // One list holds both sets: indexes below `count` are the main points, the rest the other set.
    // With a count of 100, index 103 is `landmarks68()[3]`.
    std::vector<core::Point2D> moved(std::size_t(count) + landmark.landmarks68().size());
    // Each point looks for its place on its own: the points are spread across the cores.
    core::parallelFor(0, int(moved.size()), 8, [&](int first, int end) {
        for (int i = first; i < end; ++i)
            moved[i] = points.moved(i < count ? landmark.pointAtIndex(i) : landmark.landmarks68()[i - count]);
    });
    // Written back only after the parallel loop, whose tasks read the landmark and write just
    // their own elements of `moved`.
    for (int i = 0; i < count; ++i) landmark.setPoint(i, moved[i]);
    landmark.setLandmarks68(std::vector<core::Point2D>(moved.begin() + count, moved.end()));
    landmark.calculateBoundingBoxes();
}

void MetalCanvasView::recordReshapeStep(const ReshapeBlend_Metal& pass) {
    // Drops the steps beyond the current position before adding one. With five recorded and
    // `reshapeStepsDone_` at 3, two are dropped and the new step becomes the fourth.
    reshapeSteps_.resize(reshapeStepsDone_);
    reshapeSteps_.push_back(pass.bakedBatches);
    // Each step holds the baked batches and the current one together, so it describes the whole
    // warp without the steps before it.
    reshapeSteps_.back().push_back(pass.batch());
    ++reshapeStepsDone_;
}

void MetalCanvasView::selectFace(int face, bool notify) {
    if (face < 0 || face >= faceCount()) return;  // no such face
    // Comes before the face's points and values are loaded, because baking sends other faces
    // through the same pass and would overwrite them.
    bakeOtherFaces(face, faceReshapeMemory.last().face);
    currentFaceIndex = face;
    releaseFacePasses();  // they belong to the face left
    loadLandmarks(face);
    restoreFeatureValues(face);
    const FaceReshapeEntry& last = faceReshapeMemory.last();
    const float shown = face == last.face && undoStateSelected == last.state
                            ? last.slider
                            : storedSliderValue(undoStateSelected, face);
    postUndoRedoUpdate(notify, shown);
}

// `current` makes the current face replace `face`. A face without landmarks or a zooming rectangle
// gives an empty rectangle.
core::Rect2D MetalCanvasView::zoomRectForFace(int face, bool current) const {
    const auto data = maskManager.faceData(current ? currentFaceIndex : face);
    // The hair tool zooms to the hair.
    const auto editing = currentFaceData();
    // The box is that of the current face, whatever `face` asks for. The check of `currentBlend`
    // keeps two null passes from counting as a match.
    if (editing && currentBlend && currentBlend == hairRecolorBlend_)
        if (const auto hair = editing->boundingBox(OutputType::hair)) return *hair;
    if (!data || !data->landmark || !data->landmark->zoomingRect()) return {};
    return data->landmark->getZoomingRect();
}

// Gives −1 when no face tool is current, 0 when there is no step to go back to or the memory now
// ends at another feature or face, and 1 when it ends at the ones on show.
int MetalCanvasView::faceReshapeUndoStep() {
    if (!currentFacePass()) return -1;
    // Steps made before the tool was entered have nothing in the memory to go back to.
    if (!faceReshapeMemory.stepBack()) return 0;
    return faceReshapeStepDone();
}

int MetalCanvasView::faceReshapeRedoStep() {
    if (!currentFacePass()) return -1;
    if (!faceReshapeMemory.stepForward()) return 0;
    return faceReshapeStepDone();
}

int MetalCanvasView::faceReshapeStepDone() {
    const FaceReshapeEntry last = faceReshapeMemory.last();
    const auto values = faceReshapeMemory.sliderListOf(last.face);
    // Filled for the step's face before the bake, which draws that face from this list.
    std::copy(values.begin(), values.end(), sliderList.begin());
    bakeOtherFaces(currentFaceIndex, last.face);
    // Baking may have left another face's points and values in the pass; these two calls bring
    // back the current face's.
    loadLandmarks(currentFaceIndex);
    restoreFeatureValues(currentFaceIndex);
    // Baking drew through the pass: its result becomes again the step's picture, now on the
    // screen, so that applying after an undo applies what is shown.
    if (auto* pass = currentFacePass(); pass && currentSnapshotTexture())
        draw(currentSnapshotTexture(), pass->blenedTexture());
    // With face 0 current and the last entry now on face 1, the answer is 0, even if the feature
    // is the same.
    return undoStateSelected == last.state && currentFaceIndex == last.face ? 1 : 0;
}

}  // namespace pellix
