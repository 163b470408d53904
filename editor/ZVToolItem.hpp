#pragma once
#include <memory>

#include "editor/ZVToolInfo.hpp"
#include "platform/ui/Button.hpp"

namespace pellix {

class ZVToolItem;

// Told when a tool's button is pressed.
class ZVToolItemDelegate {
public:
    virtual ~ZVToolItemDelegate() = default;
    virtual void toolItemPressed(ZVToolItem& item) = 0;
};

// The square picture button of one tool of a configurable tool bar: its normal and selected
// pictures (bundle pictures named by its info) fill the button. Takes its touch exclusively.
class ZVToolItem : public ui::Button {
public:
    ZVToolItem(core::Rect2D frame, ZVToolInfo info);
    static std::shared_ptr<ZVToolItem> initWithFrame(core::Rect2D frame, ZVToolInfo info);

    ZVToolItemDelegate* customDelegate = nullptr;
    ZVToolInfo infoTool;

    void btnToolItemPressed();

private:
    void initialization();
};

}  // namespace pellix
