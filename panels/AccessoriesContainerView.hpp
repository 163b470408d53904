#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "canvas/TouchControllableScrollView.hpp"
#include "panels/AccessoriesView.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/ui/TapGestureRecognizer.hpp"

namespace pellix::accessories {

// The layer of the editing canvas that holds the accessories while their tool is in use, as large
// as the picture (the hosting scroll view zooms it). It places accessories, keeps which one is
// current, switches them all between size, reshape, erase and restore, passes the zoom and the
// slider on, selects by a tap, deletes, tells the editor through notifications what its slider
// and undo and redo buttons show, and in the end flattens the accessories into the photo.
//
// What it needs of the canvas is kept narrow: the hosting scroll view (told the current accessory
// for touch routing; its attached layer answers isAccessoriesViewEnabled), that view's minimum
// zoom, and the name of the canvas's undo/redo update, which it posts too. Main thread only.
class AccessoriesContainerView final : public pellix::AccessoriesContainerView {
public:
    // Update codes of the undo/redo notification.
    static constexpr int accessoryCurrentCode = 2;
    static constexpr int lastAccessoryDeletedCode = 3;

    // Empty, with no current accessory, observing the slider's end and the compare button.
    static std::shared_ptr<AccessoriesContainerView> initWithFrame(core::Rect2D frame);
    explicit AccessoriesContainerView(core::Rect2D frame);
    // From now on the canvas makes its accessories layer of this kind.
    static void registerAsCanvasLayer();

    bool accessoryWindowInitiate = false;
    double lastZoolScale = 1;
    int lastEraseMode = 0;
    int lastRestoreMode = 0;
    double zoomScale = 1;
    std::shared_ptr<AccessoriesView> accessoriesView;
    std::vector<std::shared_ptr<AccessoriesView>> accessoryList;

    // Stores the current accessory and posts both selection notifications, also without a change.
    void setAccessoriesView(std::shared_ptr<AccessoriesView> view);
    // Places a new accessory of the picture, current and in size mode; a picture without pixels,
    // or a layer of no area, places nothing (false).
    bool createAccessoryView(const img::ImagePtr& picture) override;
    void activateAccessoriesSize() override { activateShapeMode(true); }
    void activateAccessoriesReshape() override { activateShapeMode(false); }
    // Only with a current accessory.
    void activateAccessoriesErase() override { activatePaintMode(&AccessoriesView::setEraseMode); }
    void activateAccessoriesRestore() override { activatePaintMode(&AccessoriesView::setRestoreMode); }
    // Hides the current accessory's frame and handles, then posts the update with full opacity.
    void addAccessories() override;
    // Deletes the current accessory; the most recently placed of the others becomes current.
    // Nothing to delete (no accessory is current, or the current one shows as not selected) is
    // answered false with a console line saying why.
    bool deleteAccessories() override;
    bool shouldAutoScrollAccessories() override { return accessoryList.empty(); }
    bool hasAccessoriesView() const override { return accessoriesView != nullptr; }
    void shouldDrawAccessoriesControl(bool draw) override;
    void setZoomScale(double scale) override;
    void setZoomForAccessoriesView(double scale);
    void accessoriesUIUpdate(int code, float intensity);
    void accessoriesSliderSetter(double value) override;
    void setAccessoriesWindowInitiate() { accessoryWindowInitiate = true; }
    // YES once, until the list is cleared: the editor opens the artwork browser then.
    bool shouldActivateAccessoriesViewController() override;
    void clearAccessoryList();
    void discardChanges() override;
    // The background stretched to the layer's size with every accessory drawn over it, back to
    // front; each accessory is committed (it draws no more). None for a layer of no area.
    img::ImagePtr snapshotCurrentChangesForBackgroundImage(const img::ImagePtr& background) override;
    void singleTapHandle(ui::GestureRecognizer& recognizer);
    void settingIntensityValueDidEnd(const core::Notification& notification);

private:
    // Size or reshape mode on the current accessory (reported, and out of erase and restore), then
    // on every placed one.
    void activateShapeMode(bool size);
    // Erase or restore mode on the current accessory (reported), then on every placed one.
    void activatePaintMode(void (AccessoriesView::*mode)());
    void tellScrollView(const std::shared_ptr<AccessoriesView>& view) const;
    // The accessories in drawing order, back to front.
    std::vector<std::shared_ptr<AccessoriesView>> drawnAccessories() const;

    std::shared_ptr<ui::TapGestureRecognizer> tap_;
    std::vector<std::shared_ptr<core::ObserverToken>> observers_;
};

}  // namespace pellix::accessories
