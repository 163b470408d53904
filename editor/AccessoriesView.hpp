#pragma once
#include "platform/ui/View.hpp"

namespace pellix {

// One placed accessory, as touch routing over the canvas asks about it. The accessories tool
// answers the queries; points are in the accessory's own coordinates.
class AccessoriesView : public ui::View {
public:
    using ui::View::View;
    // Keeps the first touch point of a gesture.
    virtual void setFirstTouch(core::Point2D point) = 0;
    // On a control corner or inside the accessory's four-cornered outline.
    virtual bool isInsideControlPoint(core::Point2D point) = 0;
    // The control corner (0 to 3) within touch distance, −1 when none.
    virtual int findClosestPoint(core::Point2D point) = 0;
    virtual bool isEraseEnable() const = 0;
    virtual bool isRestoreEnable() const = 0;
};

// The layer of the canvas that holds the accessories while their tool is active.
class AccessoriesContainerView : public ui::View {
public:
    using ui::View::View;
};

}  // namespace pellix
