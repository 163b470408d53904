#pragma once
#include <memory>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/View.hpp"

namespace pellix {

// The face picker's drawing: the whole view dimmed, every face cut out as a rounded rectangle
// and outlined (the current one brighter); a tap inside a face posts "faceSelected" with its index,
// a tap anywhere else "faceSelectionCancelled", so the picker is never a screen without a way out.
class FaceSwapView : public ui::View {
public:
    static constexpr const char* faceSelectedNotification = "faceSelected";
    static constexpr const char* faceSelectionCancelledNotification = "faceSelectionCancelled";
    static constexpr const char* faceIndexKey = "faceIndex";

    using ui::View::View;

    std::vector<core::Rect2D> faceRectList;
    int currentFaceIndex = 0;

    // One eighth of the face's width, at most 10 points.
    static double cornerRadius(const core::Rect2D& face);
    // The first face (in list order) holding the point; none outside every face.
    std::optional<int> faceAt(core::Point2D point) const;

    bool drawsContent() const override { return true; }
    void draw(ui::GraphicsContext& context, const core::Rect2D& rect) const override;
    void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;
};

// The face picker as the editing screen lays it over its view, with its line of instruction.
class FaceSwapContainerView : public ui::View {
public:
    static constexpr const char* instructionText = "Tap a face to edit it. Tap outside the faces or press Esc to keep the current one.";

    // The interface file "FaceSwapContainerView": the container filling the frame, the face view in it.
    static std::shared_ptr<FaceSwapContainerView> loadFromNib(core::Rect2D frame);
    using ui::View::View;

    std::weak_ptr<FaceSwapView> faceSwapView;
    std::weak_ptr<ui::Label> instructionLabel;
    // Puts the instruction whole inside `space` (the part of the screen between its bars): at its
    // top, or at its bottom where the top would cover a face and the bottom would not.
    void placeInstruction(const core::Rect2D& space);

    void setFaceRects(const std::vector<core::Rect2D>& rects);
    void redraw();
};

}  // namespace pellix
