#pragma once
#include <memory>
#include <optional>

#include "canvas/TouchControllableScrollView.hpp"

namespace pellix {

// The top strip of the menu, lying over the canvas's lower edge. Its own buttons and sliders work;
// a touch anywhere else is passed to what lies under it: the accessory being edited or the
// accessories layer, or the canvas while a brush is active (except over the undo and redo buttons'
// area).
class MenuTopBarView : public ui::View {
public:
    using ui::View::View;

    std::shared_ptr<TouchControllableScrollView> scrollViewRef;
    std::optional<core::Rect2D> undoRedoButtonFrame;

    ui::View* hitTest(core::Point2D point, const ui::TouchEvent* event) override;
};

}  // namespace pellix
