// One frame of the feature strip's cells growing in, composited on a phone-sized window as the
// window redraws it, against a copy of the same framebuffer's bytes.
#include <vector>

#include "bench/BenchSupport.hpp"
#include "bench/WindowFrame.hpp"
#include "editor/FeatureToolBarCollectionView.hpp"
#include "editor/ToolBarCollectionFlowLayout.hpp"

namespace {
using namespace pellix;

const ui::DeviceProfile profile = ui::DeviceProfile::phone();

struct Screen {
    std::shared_ptr<core::ManualClock> clock = std::make_shared<core::ManualClock>(100);
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<FeatureToolBarCollectionView> strip;
    double start = 0;
    int frame = 0;

    Screen() {
        window = bench::screenWindow(profile, clock);
        window->setBackgroundColor(ui::Color{0.16, 0.17, 0.2, 1});
        auto layout = std::make_shared<ToolBarCollectionFlowLayout>();
        layout->setScrollDirection(ui::ScrollDirection::horizontal);
        layout->cellItemWidth = 46;
        const double height = 60, bottom = profile.safeAreaInsets.bottom;
        strip = FeatureToolBarCollectionView::create(
            {{0, profile.screenSize.height - bottom - height}, {profile.screenSize.width, height + bottom}}, layout);
        strip->setBackgroundColor(ui::Color::white());
        strip->setArrMenuItems(ToolItem::features());
        window->addSubview(strip);
        window->layoutIfNeeded();
        // Every tab shrinks out and grows in again; the main queue is not run, so the animations
        // stay and any moment of them can be drawn.
        std::vector<ui::IndexPath> all;
        for (int i = 0; i < 6; ++i) all.push_back({0, i});
        strip->performBatchUpdates([&] {
            strip->deleteItems(all);
            strip->insertItems(all);
        });
        start = clock->now();
        ui::Compositor::render(*window, profile.scale);  // pictures are prepared once, as on screen
    }

    void draw() {
        // A frame at one of twenty moments of the growth.
        clock->set(start + ui::CollectionView::updateAnimationDuration * (++frame % 20) / 20);
        bench::drawFrame(*window, profile.scale);
    }
};

Screen& screen() {
    static Screen s;
    return s;
}

const bench::Registrar registrar{{"toolbar_frame", 4, [] { screen().draw(); }, bench::copyingFramebuffer(profile)}};

}  // namespace
