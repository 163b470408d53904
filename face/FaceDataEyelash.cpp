// The face record's side of the eyelash tool: the six handles on the eyelash points, dragging
// them, keeping and restoring the points, and where the eyelash strips lie.
#include <algorithm>
#include <cmath>

#include "face/EyelashHandles.hpp"
#include "face/FaceData.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {
namespace {

bool isApexHandle(int handle) { return handle == 1 || handle == 4; }

core::Affine handleScale(double zoomScale) {
    const double z = std::isfinite(zoomScale) && zoomScale > 0 ? zoomScale : 1.0;
    return core::Affine::scale(1 / z, 1 / z);
}

}  // namespace

void FaceData::addEyelashControlViews(ui::View& view, double zoomScale) {
    removeEyelashControlViews();
    if (!hasEyelashPoints()) return;
    auto& handles = eyeLashEditingControlView.emplace();
    for (int i = 0; i < int(eyeLashLandMarkPointIndexs.size()); ++i) {
        auto handle = makeEyelashHandle(isApexHandle(i));
        handle->setTransform(handleScale(zoomScale));
        handle->setCenter(landmark->pointAtIndex(eyeLashLandMarkPointIndexs[i]));
        handles.push_back(handle);
        view.addSubview(handle);
    }
}

void FaceData::removeEyelashControlViews() {
    if (!eyeLashEditingControlView) return;
    for (const auto& handle : *eyeLashEditingControlView) handle->removeFromSuperview();
    eyeLashEditingControlView.reset();
}

void FaceData::scaleEyelashControlViews(double zoomScale) {
    if (!eyeLashEditingControlView) return;
    for (const auto& handle : *eyeLashEditingControlView) handle->setTransform(handleScale(zoomScale));
}

void FaceData::selectEyelashControl(core::Point2D point) {
    if (!eyeLashEditingControlView) return;
    const auto& handles = *eyeLashEditingControlView;
    for (int i = 0; i < int(handles.size()); ++i) {
        const core::Rect2D f = handles[i]->frame();
        const core::Rect2D reach{{f.minX() - f.width(), f.minY() - f.height()}, {3 * f.width(), 3 * f.height()}};
        if (reach.contains(point)) {
            touchActiveViewIndex = i;
            return;
        }
    }
}

void FaceData::moveSelectedEyelashControl(core::Point2D point) {
    if (!touchActiveViewIndex || !hasEyelashPoints() || !std::isfinite(point.x) || !std::isfinite(point.y)) return;
    const int picked = *touchActiveViewIndex;
    const auto handle = eyeLashEditingControlView ? (*eyeLashEditingControlView)[picked] : nullptr;
    // A handle stays on the picture however far the finger goes.
    if (const ui::View* on = handle ? handle->superview() : nullptr) {
        const core::Rect2D b = on->bounds();
        point = {std::clamp(point.x, b.minX(), b.maxX()), std::clamp(point.y, b.minY(), b.maxY())};
    }
    const int index = eyeLashLandMarkPointIndexs[picked];
    // An apex handle keeps its x; without handles, the point's own.
    const double x = !isApexHandle(picked) ? point.x : handle ? handle->center().x : landmark->pointAtIndex(index).x;
    if (handle) handle->setCenter({x, point.y});
    landmark->setPoint(index, {x, point.y});
}

void FaceData::storeEyelashPoints() {
    storedEyelashPoints.clear();
    if (!hasEyelashPoints()) return;
    for (const int index : eyeLashLandMarkPointIndexs) storedEyelashPoints.push_back(landmark->pointAtIndex(index));
}

void FaceData::restoreEyelashPoints() {
    if (!hasEyelashPoints()) return;
    for (std::size_t i = 0; i < storedEyelashPoints.size() && i < eyeLashLandMarkPointIndexs.size(); ++i) {
        landmark->setPoint(eyeLashLandMarkPointIndexs[i], storedEyelashPoints[i]);
        // Handles still shown sit on their points again.
        if (eyeLashEditingControlView) (*eyeLashEditingControlView)[i]->setCenter(storedEyelashPoints[i]);
    }
}

std::vector<float> FaceData::eyelashVertices(bool isRightEye, const EyelashModel& eyelash, double width,
                                             double height) const {
    if (!eyelash.eyelashImage) core::fatal("eyelashVertices: the eyelash picture is not present");
    if (!hasEyelashPoints()) core::fatal("eyelashVertices: the face has no eyelash points");
    const double iw = eyelash.eyelashImage->size().width, ih = eyelash.eyelashImage->size().height;
    const auto A = landmark->pointAtIndex(isRightEye ? 8 : 16);
    const auto M = landmark->pointAtIndex(isRightEye ? 10 : 18);
    const auto B = landmark->pointAtIndex(isRightEye ? 12 : 20);
    const auto X = [&](double x) { return 2 * x / width - 1; };
    const auto Y = [&](double y) { return 1 - 2 * y / height; };

    const double d = std::hypot(B.x - A.x, B.y - A.y);
    const double L = d / (eyelash.baseWidth / iw);
    const double T = ((A.y - M.y) * (B.x - A.x) - (A.x - M.x) * (B.y - A.y)) / d / (eyelash.apexHeight / ih);
    if (!std::isfinite(L) || !std::isfinite(T)) {
        // Corners dragged onto one another (or measures of nothing): no strip to lay.
        const auto corner = isRightEye ? B : A;
        std::vector<float> collapsed(12);
        for (int i = 0; i < 6; ++i) {
            collapsed[2 * i] = static_cast<float>(X(corner.x));
            collapsed[2 * i + 1] = static_cast<float>(Y(corner.y));
        }
        return collapsed;
    }
    // The strip is laid out on the photo, along the corner line and up from it towards the lid's
    // apex, seated on its corner, and only then put in clip space: turned there, it would tilt
    // and lift on a photo that is not square.
    const core::Point2D along{(B.x - A.x) / d, (B.y - A.y) / d}, up{along.y, -along.x};
    const core::Point2D seat = isRightEye ? B : A;
    const double start = isRightEye ? -L : 0;  // where the strip begins, along the line from its seat
    std::vector<float> out(12);
    for (int k = 0; k < 3; ++k) {
        const double s = start + k * L / 2;
        for (const bool bottom : {false, true}) {  // each place's top vertex, then its bottom one
            const double h = bottom ? 0 : T;
            const int i = 2 * k + (bottom ? 1 : 0);
            out[2 * i] = static_cast<float>(X(seat.x + s * along.x + h * up.x));
            out[2 * i + 1] = static_cast<float>(Y(seat.y + s * along.y + h * up.y));
        }
    }
    return out;
}

}  // namespace pellix
