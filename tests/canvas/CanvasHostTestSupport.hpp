#pragma once
// The canvas host driven as the editing screen drives it, headless: the host in a window with its
// scroll view framed between the editor's bars, a stand-in accessories layer that records what the
// host asks of it, the main queue pumped and the clock stepped by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "canvas/GLCanvasContainerView.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/Compositor.hpp"
#include "platform/ui/Screen.hpp"
#include "tests/canvas/CanvasTestSupport.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"

namespace pellix::test {

using ui::test::pinch;
using ui::test::TwoFingers;

// An accessory that takes every touch inside its bounds as its own.
struct StandInAccessory : AccessoriesView {
    using AccessoriesView::AccessoriesView;
    void setFirstTouch(core::Point2D) override {}
    bool isInsideControlPoint(core::Point2D p) override { return bounds().contains(p); }
    int findClosestPoint(core::Point2D) override { return -1; }
    bool isEraseEnable() const override { return false; }
    bool isRestoreEnable() const override { return false; }
};

// The accessories layer as the host sees it, recording each request by name.
struct RecordingAccessories : AccessoriesContainerView {
    using AccessoriesContainerView::AccessoriesContainerView;

    std::vector<std::string> calls;
    std::shared_ptr<AccessoriesView> current;
    img::ImagePtr flattened;  // what a snapshot answers; none: the background itself
    double zoom = std::nan(""), slider = std::nan("");
    std::optional<bool> controls;

    bool called(const std::string& name) const { return std::find(calls.begin(), calls.end(), name) != calls.end(); }

    void setScrollViewRef(const std::shared_ptr<TouchControllableScrollView>& scroll) override {
        calls.push_back("setScrollViewRef");
        AccessoriesContainerView::setScrollViewRef(scroll);
    }
    bool hasAccessoriesView() const override { return current != nullptr; }
    void shouldDrawAccessoriesControl(bool draw) override {
        calls.push_back("shouldDrawAccessoriesControl");
        controls = draw;
    }
    void setZoomScale(double scale) override { zoom = scale; }
    void accessoriesSliderSetter(double value) override {
        calls.push_back("accessoriesSliderSetter");
        slider = value;
    }
    void discardChanges() override { calls.push_back("discardChanges"); }
    img::ImagePtr snapshotCurrentChangesForBackgroundImage(const img::ImagePtr& background) override {
        calls.push_back("snapshot");
        return flattened ? flattened : background;
    }
    bool createAccessoryView(const img::ImagePtr&) override {
        calls.push_back("createAccessoryView");
        return true;
    }
    void activateAccessoriesSize() override { calls.push_back("activateAccessoriesSize"); }
    void activateAccessoriesReshape() override { calls.push_back("activateAccessoriesReshape"); }
    void addAccessories() override { calls.push_back("addAccessories"); }
    bool deleteAccessories() override {
        calls.push_back("deleteAccessories");
        return true;
    }
    void activateAccessoriesErase() override { calls.push_back("activateAccessoriesErase"); }
    void activateAccessoriesRestore() override { calls.push_back("activateAccessoriesRestore"); }
    bool shouldActivateAccessoriesViewController() override {
        calls.push_back("shouldActivateAccessoriesViewController");
        return AccessoriesContainerView::shouldActivateAccessoriesViewController();
    }
    bool shouldAutoScrollAccessories() override {
        calls.push_back("shouldAutoScrollAccessories");
        return current == nullptr;
    }
    void touchesBegan(const ui::TouchSet&, const ui::TouchEvent&) override { calls.push_back("touchesBegan"); }
    void touchesMoved(const ui::TouchSet&, const ui::TouchEvent&) override { calls.push_back("touchesMoved"); }
    void touchesEnded(const ui::TouchSet&, const ui::TouchEvent&) override { calls.push_back("touchesEnded"); }
};

// Hosts made while it lives get the recording layer.
class ScopedRecordingAccessories {
public:
    ScopedRecordingAccessories() {
        AccessoriesContainerView::setFactory([this](core::Rect2D frame) {
            auto layer = std::make_shared<RecordingAccessories>(frame);
            made = layer;
            return layer;
        });
    }
    ~ScopedRecordingAccessories() { AccessoriesContainerView::setFactory({}); }
    ScopedRecordingAccessories(const ScopedRecordingAccessories&) = delete;
    ScopedRecordingAccessories& operator=(const ScopedRecordingAccessories&) = delete;
    std::shared_ptr<RecordingAccessories> made;
};

// The editor's screen: a window of the phone's size, the host over it and its scroll view between
// the top bar and the menu, the picture loaded.
struct HostOnScreen {
    static constexpr core::Rect2D viewport{{0, 0}, {390, 700}};

    explicit HostOnScreen(const img::ImagePtr& picture, core::Size2D windowSize = {390, 844})
        : window(ui::test::makeWindow(windowSize.width, windowSize.height)), finger(*window) {
        host = GLCanvasContainerView::loadFromNib({{0, 0}, windowSize});
        if (picture) host->setEditingImage(picture, nullptr, true);
        host->setScrollViewFrame(viewport);
        window->addSubview(host);
        window->layoutIfNeeded();
        core::RunLoop::runUntilIdle();
    }

    MetalCanvasView& canvas() const { return host->canvas(); }
    RecordingAccessories& accessories() const { return *recording.made; }
    TouchControllableScrollView& scroll() const { return *host->scrollView; }
    // A point of the picture (in its own pixels) in the window's coordinates.
    core::Point2D onScreen(core::Point2D picturePoint) const {
        return host->subViewsContainerView->convertPointTo(picturePoint, nullptr);
    }
    void settle(double seconds = 1) {
        clock.clock().advance(seconds);
        core::RunLoop::runUntilIdle();
        window->layoutIfNeeded();
    }
    Bytes edited() const { return bytesOf(canvas().currentModifiedTexture); }
    Bytes screen() const {
        return bytesOf(canvas().presentedDrawable ? canvas().presentedDrawable->texture() : nullptr);
    }

    core::ScopedManualClock clock;
    ScopedRecordingAccessories recording;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<GLCanvasContainerView> host;
    ui::test::Finger finger;
};

}  // namespace pellix::test
