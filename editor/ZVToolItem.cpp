/*
 * Builds a tool button from its info and passes a completed touch on to the delegate, if one is
 * set.
 */
#include "editor/ZVToolItem.hpp"

#include "foundation/ImageHelpers.hpp"

namespace pellix {

ZVToolItem::ZVToolItem(core::Rect2D frame, ZVToolInfo info) : ui::Button(ui::ButtonType::custom, frame), infoTool(std::move(info)) {}

std::shared_ptr<ZVToolItem> ZVToolItem::initWithFrame(core::Rect2D frame, ZVToolInfo info) {
    // The pictures and the touch handler are set up after construction, so an item made directly
    // through the constructor has neither.
    auto item = std::make_shared<ZVToolItem>(frame, std::move(info));
    item->initialization();
    item->setExclusiveTouch(true);
    return item;
}

void ZVToolItem::initialization() {
    // Background pictures fill the button whatever their size.
    setBackgroundImage(zvr_imageWithName(infoTool.image_default), ui::controlStateNormal);
    setBackgroundImage(zvr_imageWithName(infoTool.image_selected), ui::controlStateSelected);
    addTarget(this, ui::controlTouchUpInside, [](ui::Control& sender, const ui::TouchEvent*) {
        static_cast<ZVToolItem&>(sender).btnToolItemPressed();
    });
}

void ZVToolItem::btnToolItemPressed() {
    // The delegate is a raw pointer that the item does not own, so clear it before its object is
    // destroyed.
    if (customDelegate) customDelegate->toolItemPressed(*this);
}

}  // namespace pellix
