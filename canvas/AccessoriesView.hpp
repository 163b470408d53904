#pragma once
#include <functional>
#include <memory>

#include "platform/image/Image.hpp"
#include "platform/ui/View.hpp"

namespace pellix {

class TouchControllableScrollView;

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

// The layer of the canvas that holds the accessories, as the canvas host uses it: the host makes
// it over the canvas, routes the canvas's touches to it while the accessories tool is open (the
// inherited touch handlers), and forwards the editor's accessory requests. This plain layer holds
// no accessories: its requests change nothing and its snapshot is the background; the accessories
// tool registers the layer that places them. Main thread only.
class AccessoriesContainerView : public ui::View {
public:
    using ui::View::View;
    using Factory = std::function<std::shared_ptr<AccessoriesContainerView>(core::Rect2D frame)>;

    // A layer of the registered kind (of this plain kind when none is registered or it makes none).
    static std::shared_ptr<AccessoriesContainerView> make(core::Rect2D frame);
    // An empty factory goes back to the plain layer.
    static void setFactory(Factory factory);

    // Kept weakly: the scroll view that routes touches over the canvas.
    virtual void setScrollViewRef(const std::shared_ptr<TouchControllableScrollView>& scrollView);
    std::shared_ptr<TouchControllableScrollView> scrollViewRef() const { return scrollViewRef_.lock(); }
    // While the scroll view routes its touches to this layer.
    bool isAccessoriesViewEnabled() const;
    // Whether an accessory is being edited.
    virtual bool hasAccessoriesView() const { return false; }
    // Shows or hides the control frame of the accessory being edited.
    virtual void shouldDrawAccessoriesControl(bool draw) {}
    // The canvas's zoom, for every placed accessory.
    virtual void setZoomScale(double scale) {}
    // The opacity slider of the accessory being edited.
    virtual void accessoriesSliderSetter(double value) {}
    // Removes every placed accessory.
    virtual void discardChanges() {}
    // The background with every placed accessory's picture on it.
    virtual img::ImagePtr snapshotCurrentChangesForBackgroundImage(const img::ImagePtr& background) { return background; }
    // Places a new accessory of the picture and makes it the one being edited; false when none
    // was placed.
    virtual bool createAccessoryView(const img::ImagePtr& picture) { return false; }
    // The modes of the accessory being edited, and its removal.
    virtual void activateAccessoriesSize() {}
    virtual void activateAccessoriesReshape() {}
    virtual void addAccessories() {}
    // False when there was nothing to delete.
    virtual bool deleteAccessories() { return false; }
    virtual void activateAccessoriesErase() {}
    virtual void activateAccessoriesRestore() {}
    // True only the first time it is asked: the artwork browser opens once by itself.
    virtual bool shouldActivateAccessoriesViewController();
    // While no accessory is placed.
    virtual bool shouldAutoScrollAccessories() { return true; }

private:
    std::weak_ptr<TouchControllableScrollView> scrollViewRef_;
    bool browserAsked_ = false;
};

}  // namespace pellix
