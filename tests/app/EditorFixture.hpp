#pragma once
// The editing screen opened as the app opens it, headless: a phone-sized host window with a
// navigation controller, a fresh project store and user folders, the route through the editor
// router, the main queue pumped and the clock stepped by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/AppDelegate.hpp"
#include "app/EditorRouteInfo.hpp"
#include "app/MakeupEditingViewController.hpp"
#include <opencv2/imgproc.hpp>

#include "canvas/ScriptedLooks.hpp"
#include "content/Filter.hpp"
#include "face/MaskManager.hpp"
#include "foundation/LoadingHud.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Window.hpp"
#include "projects/ProjectManager.hpp"
#include "projects/ProjectType.hpp"
#include "render/RenderingResources.hpp"
#include "tests/canvas/CanvasTestSupport.hpp"
#include "tests/canvas/FacePhotos.hpp"
#include "tests/editor/EditorTestSupport.hpp"
#include "tests/projects/ProjectTestSupport.hpp"
#include "tests/services/AnalyticsFixture.hpp"
#include "tests/support/Portrait.hpp"

namespace pellix::test {

// The two-face photo of tests/data/faces.
inline const char* const kTwoFacePhoto = "2008_001009.jpg";

// Bytes of a picture's upright pixels.
inline std::vector<std::uint8_t> pixelBytes(const img::ImagePtr& picture) {
    if (!picture) return {};
    const img::Bitmap upright = picture->uprightBitmap();
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(upright.width()) * upright.height() * 4);
    for (int row = 0; row < upright.height(); ++row)
        bytes.insert(bytes.end(), upright.row(row), upright.row(row) + upright.width() * 4);
    return bytes;
}

// Bytes of the picture the canvas draws on the screen now, pending strokes included.
inline std::vector<std::uint8_t> drawnBytes(MetalCanvasView& canvas) {
    const auto drawn = canvas.presentedDrawable;
    return drawn ? pixelBytes(RenderingResources::shared().imageFrom(drawn->texture())) : std::vector<std::uint8_t>{};
}

class EditorFixture : public AnalyticsFixture {
public:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        AppDelegate::registerStoryboards();  // the editor's tutorials come from the storyboard
        // The editor refuses to start a project on a nearly full disk.
        roomyDisk_.emplace(std::uint64_t{1} << 40);
        reopenStore();
        ProjectManager::shared().setProjects({});
        host = std::make_unique<host::HeadlessHost>(ui::DeviceProfile::phone());
        host->launch();
        navigation = std::make_shared<ui::NavigationController>();
        host->window().setRootViewController(navigation);
    }
    void TearDown() override {
        if (auto presented = navigation->presentedViewController()) navigation->dismiss(false);
        screen.reset();
        navigation.reset();
        host.reset();
        settlePictureWrites();
        while (ui::Application::shared().isIgnoringInteractionEvents())
            ui::Application::shared().endIgnoringInteractionEvents();
        ProjectManager::shared().setProjects({});
        reopenStore();
        roomyDisk_.reset();
        AnalyticsFixture::TearDown();
    }

    // Opens the editor on the photo, its faces found, through the editor router.
    void open(const img::ImagePtr& photo, EditorRouteInfo route = {}) {
        route.media = photo;
        auto opened = EditorRouter::routingViewController(*navigation, route);
        ASSERT_TRUE(opened) << opened.error();
        screen = opened.value();
        settle();
    }
    // The photo with its faces and their lip and hair masks as a test program built them once.
    void openWithMasks(const img::ImagePtr& photo, EditorRouteInfo route = {}) {
        analyseWithMasks(photo);
        openAnalysed(route);
    }
    // The photo as if it showed no face, for tools that need none: no face search is run.
    void openWithoutFaces(const img::ImagePtr& photo, EditorRouteInfo route = {}) {
        auto& manager = MaskManager::shared();
        manager.image = photo;
        manager.faceDataArr.clear();
        manager.landmarkList.clear();
        openAnalysed(route);
    }
    // The editor on the mask manager's photo as it was analysed.
    void openAnalysed(const EditorRouteInfo& route = {}) {
        auto project = ProjectManager::shared().createProjectForType(ProjectTypeMakeup);
        ASSERT_TRUE(project) << project.error();
        screen = MakeupEditingViewController::instantiate();
        screen->editType = route.type;
        screen->selectedPrimaryTool = route.primaryTool;
        screen->selectedSecondaryTool = route.secondaryTool;
        navigation->pushViewController(screen, false);
        settle();
    }

    void settle(double seconds = 1) {
        host->advance(seconds);
        host->window().layoutIfNeeded();
    }
    // Waits (on the system clock) for work of other threads to come back to the main queue.
    bool waitFor(const std::function<bool()>& done, double seconds = 300) {
        return core::RunLoop::runUntil(done, seconds);
    }

    // The open editing screen; a test whose screen did not open stops here with a failure.
    MakeupEditingViewController& shown() const {
        if (!screen) throw std::logic_error("the editing screen is not open");
        return *screen;
    }
    MenuBar& menu() const { return *shown().menuBar; }
    GLCanvasContainerView& container() const { return *shown().canvasView; }
    MetalCanvasView& canvas() const { return container().canvas(); }
    void tap(const ui::View& view) { host->tap(centreInWindow(view)); }

    // The cell of a tool in a strip shown now, tapped.
    void tapItem(ActionToolBarCollectionView& strip, Tool tool, bool thenSettle = true) {
        const auto& items = *strip.arrSecondaryMenuItem();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]->type == std::optional<Tool>(tool)) {
                tap(*strip.cellForItem({0, static_cast<int>(i)}));
                if (thenSettle) settle();
                return;
            }
        FAIL() << "no " << tool.rawValue() << " in the strip";
    }
    void tapTab(FeatureIndex feature) {
        tap(*menu().featureCollection().cellForItem({0, feature.rawValue()}));
        settle();
    }
    // Picks a face in the face picker by a tap inside its rectangle.
    void pickFace(int index) {
        ASSERT_TRUE(shown().isFacePickerShown());
        const auto faces = container().faceRectsInSuperview();
        ASSERT_LT(index, static_cast<int>(faces.size()));
        host->tap({faces[index].midX(), faces[index].midY()});
        settle();
    }
    // The strip that holds a feature's tools.
    ActionToolBarCollectionView& stripOf(FeatureIndex feature) {
        switch (feature) {
            case FeatureIndex::Glimora: return *menu().glimoraToolCollection();
            case FeatureIndex::Adjust: return *menu().adjustToolCollection();
            case FeatureIndex::Makeup: return *menu().makeupToolCollection();
            default: return *menu().faceToolCollection();
        }
    }
    // A tab, the face picker's face when it asks, then a tool of the tab by a tap.
    void openTool(FeatureIndex feature, Tool tool, int face = 0) {
        if (menu().selectedFeature() != std::optional<FeatureIndex>(feature)) tapTab(feature);
        if (shown().isFacePickerShown()) pickFace(face);
        tapItem(stripOf(feature), tool);
    }
    // Lets a mask build on the mask-processing queue finish.
    void waitForMasks() {
        EXPECT_TRUE(waitFor([] { return !LoadingHud::sharedEXT()->isShown(); }));
        settle();
    }
    // Taps save; the screen takes touches again once the export has ended, whatever its outcome.
    void tapSaveAndWait() {
        tap(*shown().btnSave);
        for (int turn = 0; turn < 600 && !shown().view().isUserInteractionEnabled(); ++turn) {
            waitFor([] { return false; }, 0.05);  // the write on its own queue
            settle(0.5);                          // the overlay's animations
        }
        settle(1);
    }
    // A slider (the tool slider unless another is named) dragged from its thumb to a value (0 … 100
    // of its track).
    void slideTo(double value, const ui::Slider* slider = nullptr) {
        const ui::Slider& s = slider ? *slider : menu().bottomSlider();
        const auto at = [&](double v) {
            const core::Rect2D t = s.thumbRect(s.bounds(), s.trackRect(s.bounds()), v);
            return s.convertPointTo({t.midX(), t.midY()}, nullptr);
        };
        host->drag(at(s.value()), at(value), 6, 0.3);
        settle();
    }
    // A stroke across the picture, between two of its points given as fractions of its size.
    void stroke(core::Point2D from, core::Point2D to) {
        const auto size = container().targetImage->size();
        const auto at = [&](core::Point2D f) {
            return container().subViewsContainerView->convertPointTo({f.x * size.width, f.y * size.height}, nullptr);
        };
        host->drag(at(from), at(to), 8, 0.2);
        settle();
    }
    // The alert the screen shows now, if any.
    std::shared_ptr<ui::AlertController> shownAlert() const {
        for (ui::ViewController* at = navigation.get(); at;) {
            auto presented = at->presentedViewController();
            if (!presented) break;
            if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(presented)) return alert;
            at = presented.get();
        }
        return nullptr;
    }
    void writeScreen(const std::string& name) {
        auto written = host->writePNG(outputPath(name), 1);
        EXPECT_TRUE(written) << written.error();
    }

    core::ScopedManualClock clock;
    std::unique_ptr<host::HeadlessHost> host;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<MakeupEditingViewController> screen;

private:
    std::optional<ScopedFreeSpace> roomyDisk_;
};

// A lip and a hair colour as the panels hand them over.
inline std::shared_ptr<LipRecolorModel> redLips() { return scriptedLipColour(); }
inline std::shared_ptr<HairRecolorModel> auburnHair() { return scriptedHairColour(); }

}  // namespace pellix::test

namespace pellix::test {

// The half-strength lookup filter the tests apply: the bundle's third basic lookup.
inline std::shared_ptr<Filter> halfStrengthFilter() {
    auto filter = std::make_shared<Filter>();
    const auto file = core::Bundle::path("content/server/Filters/01.Basic/lookup03.png");
    if (file)
        if (auto lookup = img::Image::load(*file)) filter->lookupImage = *lookup;
    filter->tune = Tune::createTune(0.5f, 0, 1);
    return filter;
}

}  // namespace pellix::test
