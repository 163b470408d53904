/*
 * Manages the accessories placed over the photo as one selection plus a list. accessoriesView is
 * the current accessory, accessoryList keeps the placed ones in order of placing, and the order of
 * the subviews decides which is drawn on top. Selecting takes two separate steps:
 * setAccessoriesView stores the accessory and posts, tellScrollView hands it to the scroll view.
 * Mode changes reach the current accessory first, with a redraw and a menu update, and then the
 * list. When editing ends, snapshotCurrentChangesForBackgroundImage commits the accessories and
 * flattens them into the photo.
 */
#include "panels/AccessoriesContainerView.hpp"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "canvas/MetalCanvasView.hpp"
#include "editor/AccessoriesNotifications.hpp"
#include "editor/MenuBar.hpp"
#include "editor/NumberValue.hpp"
#include "panels/AccessoriesFlattening.hpp"
#include "platform/core/Console.hpp"
#include "platform/support/ZVObject.hpp"

namespace pellix::accessories {
namespace {

void post(const char* name, bool selected) {
    core::NotificationCenter::defaultCenter().post(name, nullptr, {{kAccessoriesIsSelectedKey, selected ? 1 : 0}});
}

// The picture upright and stretched to the size, sharing its pixels when it already is.
img::Bitmap stretched(const img::Image& picture, int width, int height) {
    // The bitmap returned here shares its pixels with the photo, so callers may only read it.
    // flattenAccessories does so: it writes to a bitmap of its own.
    if (picture.orientation() == img::Orientation::up && picture.pixelWidth() == width && picture.pixelHeight() == height)
        return *picture.pixels();
    const img::Bitmap upright = picture.uprightBitmap();
    // cv::resize refuses an empty source, so a picture without pixels becomes a new bitmap of the
    // requested size.
    if (upright.empty()) return img::Bitmap(width, height);
    cv::Mat out;
    // Area averaging is taken when both sides shrink: 4000 x 3000 to 1000 x 750 averages blocks of
    // 4 x 4 pixels, where linear filtering would sample just 2 x 2 and alias. If either side grows
    // or stays, as in 4000 x 500 to 1000 x 750, linear is used.
    const bool shrinking = width < upright.width() && height < upright.height();
    cv::resize(upright.mat(), out, {width, height}, 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    return img::Bitmap(std::move(out));
}

}  // namespace

// Does the wiring that the constructor cannot, because a weak pointer to the layer exists only
// once make_shared has returned. The layer owns the tap recognizer, so a strong pointer in its
// action would form a cycle; with the weak one, a call that comes after the layer is gone locks to
// null and does nothing.
std::shared_ptr<AccessoriesContainerView> AccessoriesContainerView::initWithFrame(core::Rect2D frame) {
    auto container = std::make_shared<AccessoriesContainerView>(frame);
    const std::weak_ptr<ui::View> weak = container;
    const auto self = [weak] { return std::static_pointer_cast<AccessoriesContainerView>(weak.lock()); };
    auto& centre = core::NotificationCenter::defaultCenter();
    container->observers_.push_back(centre.addObserver(MenuBar::SlidingDidEnd, [self](const core::Notification& n) {
        if (auto c = self()) c->settingIntensityValueDidEnd(n);
    }));
    // The preview changes visibility alone. Selection, modes and list stay, so the same state is
    // there when it ends.
    container->observers_.push_back(centre.addObserver(kShowPreviewNotification, [self](const core::Notification&) {
        if (auto c = self()) c->setHidden(true);
    }));
    container->observers_.push_back(centre.addObserver(kHidePreviewNotification, [self](const core::Notification&) {
        if (auto c = self()) c->setHidden(false);
    }));
    container->tap_ = std::make_shared<ui::TapGestureRecognizer>();
    container->tap_->addTarget(container.get(), [self](ui::GestureRecognizer& recognizer) {
        if (auto c = self()) c->singleTapHandle(recognizer);
    });
    container->addGestureRecognizer(container->tap_);
    return container;
}

AccessoriesContainerView::AccessoriesContainerView(core::Rect2D frame) : pellix::AccessoriesContainerView(frame) {}

void AccessoriesContainerView::registerAsCanvasLayer() {
    // The factory must go through initWithFrame: a layer from the bare constructor has no
    // observers and no tap recognizer.
    pellix::AccessoriesContainerView::setFactory([](core::Rect2D frame) { return initWithFrame(frame); });
}

// The member is assigned before the posts, so an observer that reads it finds the new value. Both
// posts carry 1 with a current accessory and 0 without; for kSliderHideNotification 1 stands for
// visible, as in AccessoriesView::postSliderHide.
void AccessoriesContainerView::setAccessoriesView(std::shared_ptr<AccessoriesView> view) {
    accessoriesView = std::move(view);
    const bool selected = accessoriesView != nullptr;
    post(kAccessoriesSelectionChangeNotification, selected);
    post(kSliderHideNotification, selected);
}

void AccessoriesContainerView::tellScrollView(const std::shared_ptr<AccessoriesView>& view) const {
    if (auto scrollView = scrollViewRef()) scrollView->accessoriesView = view;
}

// The checks come before any change, so a refused picture leaves the current selection as it was.
bool AccessoriesContainerView::createAccessoryView(const img::ImagePtr& picture) {
    if (!picture || picture->size().isEmpty() || picture->pixels()->empty()) {
        core::log("AccessoriesContainerView:: the picture has no pixels; no accessory placed");
        return false;
    }
    if (bounds().width() < 1 || bounds().height() < 1) {
        core::log("AccessoriesContainerView:: the layer has no area; no accessory placed");
        return false;
    }
    // The previous accessory stays placed and in the list but loses its frame and handles;
    // drawControl takes the shape layers away.
    if (accessoriesView) {
        accessoriesView->setOutSide();
        accessoriesView->resetDrawControl();
        accessoriesView->drawControl();
    }
    // Clearing first makes observers see the old selection end, with 0, before the new one begins
    // with 1.
    setAccessoriesView(nullptr);
    auto view = AccessoriesView::initWithFrame(bounds(), picture);
    setAccessoriesView(view);
    addSubview(view);
    view->resetEraseMode();
    view->resetRestoreMode();
    const auto scrollView = scrollViewRef();
    view->setInitialZoomScale(scrollView ? scrollView->minimumZoomScale() : 1);
    lastZoolScale = zoomScale;
    view->changeZoomScale(zoomScale);
    // Runs before the push below, so its loop over accessoryList meets the older accessories,
    // while the new one gets size mode as the current accessory.
    activateAccessoriesSize();
    tellScrollView(view);
    accessoryList.push_back(view);
    return true;
}

// Turns one shape mode on and the other off in the same step, so the two do not stay on together.
// The current accessory is also redrawn and reported; the placed ones are switched without a
// redraw.
void AccessoriesContainerView::activateShapeMode(bool size) {
    const auto choose = [size](AccessoriesView& view) {
        if (size) {
            view.enableSize();
            view.disableReshape();
        } else {
            view.enableReshape();
            view.disableSize();
        }
    };
    if (accessoriesView) {
        choose(*accessoriesView);
        accessoriesView->drawAccessory();
        accessoriesUIUpdate(accessoryCurrentCode, accessoriesView->getSlider());
        accessoriesView->resetEraseMode();
        accessoriesView->resetRestoreMode();
    }
    for (const auto& view : accessoryList) {
        choose(*view);
        view->resetEraseMode();
    }
}

// Each mode setter clears the opposite mode. A current accessory that is also in the list gets the
// mode twice, which changes nothing because the setters assign constants. Without a current
// accessory the list is left alone too.
void AccessoriesContainerView::activatePaintMode(void (AccessoriesView::*mode)()) {
    if (!accessoriesView) return;
    ((*accessoriesView).*mode)();
    accessoriesView->drawAccessory();
    accessoriesUIUpdate(accessoryCurrentCode, accessoriesView->getSlider());
    for (const auto& view : accessoryList) ((*view).*mode)();
}

// The accessory remains current here and is merely marked outside, which is why deleteAccessories
// refuses it until a tap selects it again.
void AccessoriesContainerView::addAccessories() {
    if (accessoriesView) {
        accessoriesView->setOutSide();
        accessoriesView->drawAccessory();
    }
    accessoriesUIUpdate(accessoryCurrentCode, 1.0f);
}

bool AccessoriesContainerView::deleteAccessories() {
    if (!accessoriesView) {
        core::log("AccessoriesContainerView:: nothing deleted: no accessory is selected");
        return false;
    }
    if (accessoriesView->isOustide()) {
        core::log("AccessoriesContainerView:: nothing deleted: the accessory is not selected; tap it to select it");
        return false;
    }
    // This pointer keeps the view alive to the end of the function, after the list, the superview
    // and accessoriesView have let go of it.
    const auto deleted = accessoriesView;
    std::erase(accessoryList, deleted);
    deleted->removeFromSuperview();
    setAccessoriesView(nullptr);
    tellScrollView(nullptr);
    if (accessoryList.empty()) {
        accessoriesUIUpdate(lastAccessoryDeletedCode, 1.0f);
        return true;
    }
    // The list gives the order of placing, not of drawing. With A, B and C placed, tapping A and
    // then B draws them as C, A, B; deleting B then selects C, although A lies above it.
    const auto next = accessoryList.back();
    setAccessoriesView(next);
    tellScrollView(next);
    // Both flags must be set before the draw, as drawControl shows no handles while the accessory
    // is outside or its control is off.
    next->resetOutside();
    next->setDrawControl();
    next->drawAccessory();
    accessoriesUIUpdate(accessoryCurrentCode, next->getSlider());
    return true;
}

void AccessoriesContainerView::shouldDrawAccessoriesControl(bool draw) {
    if (!accessoriesView) return;
    if (draw)
        accessoriesView->setDrawControl();
    else
        accessoriesView->resetDrawControl();
    accessoriesView->drawControl();
}

void AccessoriesContainerView::setZoomScale(double scale) {
    // zoomScale is kept for accessories still to be placed; the call below passes the value to
    // those already there.
    zoomScale = scale;
    setZoomForAccessoriesView(scale);
}

void AccessoriesContainerView::setZoomForAccessoriesView(double scale) {
    lastZoolScale = scale;
    for (const auto& view : accessoryList) view->changeZoomScale(scale);
    if (accessoriesView) accessoriesView->drawControl();
}

// The same code goes out as canUndo and as canRedo: 2 with a current accessory, 3 after the last
// one is deleted. Receivers must therefore not read these entries as plain yes or no.
void AccessoriesContainerView::accessoriesUIUpdate(int code, float intensity) {
    auto info = std::make_shared<support::ZVObject>();
    info->updateValue(intensity, "intensity");
    info->updateValue(code, "canUndo");
    info->updateValue(code, "canRedo");
    // The canvas's own undo and redo update; the codes tell the menu what to hide.
    core::NotificationCenter::defaultCenter().post(MetalCanvasView::MetalCanvasViewUndoRedoUpdateNotification, nullptr,
                                                   {{"info", support::ZVObjectPtr(std::move(info))}});
}

// NaN and infinite values stop here and never reach the blend. Each accepted value is drawn at
// once, so the picture follows the slider.
void AccessoriesContainerView::accessoriesSliderSetter(double value) {
    if (!accessoriesView || !std::isfinite(value)) return;
    accessoriesView->setSlider(static_cast<float>(value));
    accessoriesView->drawAccessoryAsynchronously();
}

// Stores the final value without drawing. A missing entry, a value that is not a number, or one
// that is not finite leaves the slider as it was.
void AccessoriesContainerView::settingIntensityValueDidEnd(const core::Notification& notification) {
    const auto entry = notification.userInfo.find("intensity");
    if (entry == notification.userInfo.end()) return;
    const std::optional<double> intensity = numberValue(entry->second);
    if (accessoriesView && intensity && std::isfinite(*intensity)) accessoriesView->setSlider(static_cast<float>(*intensity));
}

bool AccessoriesContainerView::shouldActivateAccessoriesViewController() {
    if (accessoryWindowInitiate) return false;
    accessoryWindowInitiate = true;
    return true;
}

// accessoriesView is not cleared here; discardChanges does that as well.
void AccessoriesContainerView::clearAccessoryList() {
    accessoryWindowInitiate = false;
    for (const auto& view : accessoryList) view->removeFromSuperview();
    accessoryList.clear();
}

void AccessoriesContainerView::discardChanges() {
    clearAccessoryList();
    if (accessoriesView) accessoriesView->removeFromSuperview();
    setAccessoriesView(nullptr);
}

// Read from the subviews because bringSubviewToFront changes their order and not that of
// accessoryList.
std::vector<std::shared_ptr<AccessoriesView>> AccessoriesContainerView::drawnAccessories() const {
    std::vector<std::shared_ptr<AccessoriesView>> views;
    for (const auto& subview : subviews())
        if (auto view = std::dynamic_pointer_cast<AccessoriesView>(subview)) views.push_back(std::move(view));
    return views;
}

img::ImagePtr AccessoriesContainerView::snapshotCurrentChangesForBackgroundImage(const img::ImagePtr& background) {
    // The size is in whole view points, 1000.7 x 750.2 becoming 1000 x 750, to match accessory
    // textures with one pixel per point.
    const int width = static_cast<int>(std::floor(frame().width())), height = static_cast<int>(std::floor(frame().height()));
    if (width <= 0 || height <= 0) return nullptr;
    std::vector<DrawnAccessory> drawn;
    // An accessory that was committed before answers nothing and is left out, so a second snapshot
    // does not contain it.
    for (const auto& view : drawnAccessories())
        if (auto accessory = view->commitDrawnAccessory()) drawn.push_back(std::move(*accessory));
    const img::Bitmap under = background ? stretched(*background, width, height) : img::Bitmap(width, height);
    return img::Image::make(flattenAccessories(under, drawn));
}

void AccessoriesContainerView::singleTapHandle(ui::GestureRecognizer& recognizer) {
    if (accessoriesView && accessoriesView->isTouchRunning()) return;
    // The current accessory is asked first and redrawn on a hit or a miss, so that its handles
    // follow the new state.
    if (const auto current = accessoriesView) {
        const bool hit = current->changeSelecionForPoint(recognizer.locationIn(current.get()));
        current->drawAccessory();
        if (hit) return;
    }
    // The tap missed the current accessory, or there is none. Its zoom and paint modes are read
    // before the selection is cleared, so that the next accessory can take them over. They also
    // stay in the last values, which serve a later tap after one on empty space.
    const auto current = accessoriesView;
    const double zoom = current ? current->getCurrentZoomScale() : lastZoolScale;
    const int erase = current ? current->isEraseEnable() : lastEraseMode;
    const int restore = current ? current->isRestoreEnable() : lastRestoreMode;
    setAccessoriesView(nullptr);
    tellScrollView(nullptr);
    lastZoolScale = zoom;
    lastEraseMode = erase == 1 ? 1 : 0;
    lastRestoreMode = restore == 1 ? 1 : 0;
    const auto views = drawnAccessories();
    // Goes from front to back, so where accessories overlap the topmost wins. The loop runs over a
    // copy of the subviews, which bringSubviewToFront may reorder meanwhile. Without a hit,
    // nothing is selected.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        const auto& view = *it;
        if (!view->changeSelecionForPoint(recognizer.locationIn(view.get()))) continue;
        setAccessoriesView(view);
        tellScrollView(view);
        bringSubviewToFront(view.get());
        if (lastEraseMode == 1)
            view->setEraseMode();
        else
            view->resetEraseMode();
        if (lastRestoreMode == 1)
            view->setRestoreMode();
        else
            view->resetRestoreMode();
        view->changeZoomScale(zoom);
        accessoriesUIUpdate(accessoryCurrentCode, view->getSlider());
        view->drawAccessory();
        return;
    }
}

}  // namespace pellix::accessories
