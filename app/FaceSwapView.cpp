/*
 * Draws the face picker and turns a touch into a notification, leaving it to observers to act on
 * it. The container builds the face view and the label, and passes rectangles down to the face
 * view's list, which drawing, hit testing and the label's placement read. Set the rectangles
 * before calling placeInstruction, and call redraw after changing them, since setFaceRects does
 * neither.
 */
#include "app/FaceSwapView.hpp"

#include <algorithm>

#include "platform/core/NotificationCenter.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/Touch.hpp"

namespace pellix {

// A face 64 points wide gets 8, one 200 wide gets the limit of 10.
double FaceSwapView::cornerRadius(const core::Rect2D& face) { return std::min(face.width() * 0.125, 10.0); }

std::optional<int> FaceSwapView::faceAt(core::Point2D point) const {
    for (std::size_t i = 0; i < faceRectList.size(); ++i)
        if (faceRectList[i].contains(point)) return static_cast<int>(i);
    return std::nullopt;
}

void FaceSwapView::draw(ui::GraphicsContext& context, const core::Rect2D& rect) const {
    // The dimming comes first, because the cut-outs are cleared from it.
    context.fillRect(rect, ui::Color::gray(0, 0.8));
    for (std::size_t i = 0; i < faceRectList.size(); ++i) {
        const core::Rect2D& face = faceRectList[i];
        const double radius = cornerRadius(face);
        context.clearRoundedRect(face, radius);
        const bool current = static_cast<int>(i) == currentFaceIndex;
        context.strokeRoundedRect(face, radius, current ? 2 : 1, current ? ui::Color::white() : ui::Color::gray(1, 0.2));
    }
}

void FaceSwapView::touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent&) {
    // Touches that began on another view are skipped, so they neither choose a face nor cancel.
    const auto mine = std::find_if(touches.begin(), touches.end(), [this](const auto& t) { return t->view() == this; });
    if (mine == touches.end()) return;
    const auto face = faceAt((*mine)->locationIn(this));
    if (!face) {
        core::NotificationCenter::defaultCenter().post(faceSelectionCancelledNotification);
        return;
    }
    // Set before posting, so an observer that reads it finds the new face.
    currentFaceIndex = *face;
    core::NotificationCenter::defaultCenter().post(faceSelectedNotification, nullptr, {{faceIndexKey, *face}});
}

namespace {
constexpr double instructionMargin = 16;  // from the screen's sides
constexpr double instructionGap = 8;      // from the bar it stands by
}  // namespace

std::shared_ptr<FaceSwapContainerView> FaceSwapContainerView::loadFromNib(core::Rect2D frame) {
    auto container = std::make_shared<FaceSwapContainerView>(frame);
    auto face = std::make_shared<FaceSwapView>(core::Rect2D{{0, 0}, frame.size});
    face->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    container->addSubview(face);
    container->faceSwapView = face;
    // Added after the face view so that it lies above the dimming; the height of 44 holds until
    // placeInstruction measures the text.
    auto instruction = std::make_shared<ui::Label>(core::Rect2D{{instructionMargin, 0}, {frame.width() - 2 * instructionMargin, 44}},
                                                   instructionText);
    instruction->setTextColor(ui::Color::white());
    instruction->setFont(ui::Font::systemFont(14));
    instruction->setTextAlignment(ui::TextAlignment::center);
    instruction->setNumberOfLines(0);
    container->addSubview(instruction);
    container->instructionLabel = instruction;
    return container;
}

void FaceSwapContainerView::placeInstruction(const core::Rect2D& space) {
    const auto label = instructionLabel.lock();
    if (!label) return;
    // Clamped because a space narrower than both margins, say 20 points, would give 20 - 32 = -12.
    const double width = std::max(0.0, space.width() - 2 * instructionMargin);
    const core::Size2D size{width, label->sizeThatFits({width, 0}).height};
    const double left = space.minX() + instructionMargin;
    const core::Rect2D atTop{{left, space.minY() + instructionGap}, size};
    const core::Rect2D atBottom{{left, space.maxY() - instructionGap - size.height}, size};
    const auto coversAFace = [this](const core::Rect2D& place) {
        const auto face = faceSwapView.lock();
        return face && std::any_of(face->faceRectList.begin(), face->faceRectList.end(),
                                   [&](const core::Rect2D& r) { return !r.intersection(place).isEmpty(); });
    };
    // In a space from 50 to 650 with a label 40 high, the top place starts at 58 and the bottom
    // one at 602. When both cover a face, the top one is used.
    label->setFrame(coversAFace(atTop) && !coversAFace(atBottom) ? atBottom : atTop);
}

void FaceSwapContainerView::setFaceRects(const std::vector<core::Rect2D>& rects) {
    if (const auto face = faceSwapView.lock()) face->faceRectList = rects;
}

void FaceSwapContainerView::redraw() {
    if (const auto face = faceSwapView.lock()) face->setNeedsDisplay();
}

}  // namespace pellix
