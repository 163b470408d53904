#pragma once
#include "foundation/PressHighlighting.hpp"
#include "platform/ui/CollectionViewCell.hpp"

namespace pellix {

// A collection cell with the pressed look; the collection reports the selection as usual.
class UIHighlightableCVCell : public PressHighlighting<ui::CollectionViewCell> {
public:
    explicit UIHighlightableCVCell(core::Rect2D frame = {}) : PressHighlighting(frame) {}

    void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::TouchEvent& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::TouchEvent& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::TouchEvent& event) override;
};

}  // namespace pellix
