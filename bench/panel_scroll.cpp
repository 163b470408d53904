// One frame of a tool panel's item strip scrolling on the editing screen of a phone: the strip moves
// on, cells leave and come back with their thumbnails (from the downloader's memory), the main queue
// runs, and the window is composited; against a copy of the same framebuffer's bytes. The light-
// effect panel is open in the menu bar, its content read from the file:// default tree.

#include "bench/BenchSupport.hpp"
#include "bench/MenuOnScreen.hpp"
#include "bench/ScratchRoot.hpp"
#include "bench/WindowFrame.hpp"
#include "panels/CataloguePanels.hpp"
#include "panels/CataloguePanel.hpp"
#include "platform/cloud/RealtimeDatabaseSource.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/DispatchQueue.hpp"

namespace {
using namespace pellix;

const ui::DeviceProfile profile = ui::DeviceProfile::phone();

struct Screen {
    bench::ScratchRoot root{"pellix-bench-panel-scroll"};  // the downloaded flags and favourites
    std::shared_ptr<core::ManualClock> clock = std::make_shared<core::ManualClock>(100);
    std::unique_ptr<AccessoryFirebaseDatamanager> locations;
    std::unique_ptr<LightFXContentManager> lights;
    net::ZVRInternetConnection connection{[] { return true; }};
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<MenuBar> menu;
    std::shared_ptr<CataloguePanel> panel;
    double offset = 0;

    Screen() {
        bench::recordNoAnalytics();
        window = bench::screenWindow(profile, clock);

        const auto document = *core::Bundle::path("content/database.json");
        locations = std::make_unique<AccessoryFirebaseDatamanager>(
            cloud::Database(std::make_shared<cloud::DocumentFileSource>(document)), ContentServer::configured());
        lights = std::make_unique<LightFXContentManager>();
        PanelServices services;
        services.locations = locations.get();
        services.connection = &connection;
        services.lightEffects = lights.get();

        menu = bench::addMenuAtBottom(*window, profile, cataloguePanelMaker(services));
        menu->selectFeature(FeatureIndex::Adjust);
        menu->openLightFXTool();
        panel = std::static_pointer_cast<CataloguePanel>(menu->panel(Tool::LightFX));
        settle();
        // Every thumbnail comes in once, as a user who has scrolled along the strip has seen them.
        auto& strip = *panel->accessoryCategoryItemView();
        for (double x = strip.minimumContentOffset().x; x <= strip.maximumContentOffset().x + 1; x += 60) {
            strip.setContentOffset({x, 0});
            settle();
            core::RunLoop::runUntil([&] {
                for (const auto& cell : strip.visibleCells())
                    if (auto* item = dynamic_cast<AccessoriesCategoryItemCell*>(cell.get());
                        item && !AccessoryCategoryItemView::isReady(*item->model()))
                        return false;
                return true;
            });
        }
        offset = strip.minimumContentOffset().x;
        strip.setContentOffset({offset, 0});
        settle();
        ui::Compositor::render(*window, profile.scale);  // pictures are prepared once, as on screen
    }

    void settle() {
        clock->advance(1);
        core::RunLoop::runUntilIdle();
        window->layoutIfNeeded();
    }

    void scrollFrame() {
        auto& strip = *panel->accessoryCategoryItemView();
        offset += 9;  // a brisk flick at sixty frames a second
        if (offset > strip.maximumContentOffset().x) offset = strip.minimumContentOffset().x;
        strip.setContentOffset({offset, 0});
        core::RunLoop::runUntilIdle();
        bench::drawFrame(*window, profile.scale);
    }
};

Screen& screen() {
    static Screen s;
    return s;
}

const bench::Registrar registrar{
    {"panel_scroll_frame", 4, [] { screen().scrollFrame(); }, bench::copyingFramebuffer(profile)}};

}  // namespace
