// The editor's tool strips and bars scroll without scroll bars: each, holding more than it shows,
// is dragged sideways with the host's pointer, and no bar appears while its content moves.
#include <gtest/gtest.h>

#include <functional>

#include "editor/FeatureToolBarCollectionView.hpp"
#include "editor/ZVRTabToolbar.hpp"
#include "editor/ZVToolBar.hpp"
#include "platform/host/PointerInput.hpp"
#include "tests/editor/EditorTestSupport.hpp"

using namespace pellix;

namespace {

// A bar in the window and the scroll view that moves its items.
struct Shown {
    // The bar shares ownership of its view, while scroller is a plain pointer to that same view or
    // to one the bar holds, so it must not be used after bar is gone.
    std::shared_ptr<ui::View> bar;
    ui::ScrollView* scroller;
};

Shown featureStrip(ui::Window& window) {
    auto layout = std::make_shared<ToolBarCollectionFlowLayout>();
    layout->setScrollDirection(ui::ScrollDirection::horizontal);
    auto strip = FeatureToolBarCollectionView::create({{0, 100}, {200, 70}}, layout);
    strip->setArrMenuItems(ToolItem::features());
    window.addSubview(strip);
    return {strip, strip.get()};
}

Shown actionStrip(ui::Window& window) {
    auto strip = test::actionStrip(window, {{0, 100}, {200, 80}}, test::entries(10));
    return {strip, strip.get()};
}

Shown jsonToolBar(ui::Window& window) {
    auto bar = ZVToolBar::initWithFrame<GlimoraToolBar>({{0, 100}, {200, 64}});
    // A failed load throws here, before the result is dereferenced, and fails the test with the
    // loader's own message.
    if (!bar) throw std::runtime_error(bar.error());
    window.addSubview(*bar);
    return {*bar, (*bar)->scViewToolContainer.get()};
}

Shown tabBar(ui::Window& window) {
    std::vector<std::string> titles;
    for (int i = 0; i < 8; ++i) titles.push_back("Pack number " + std::to_string(i));
    auto bar = ZVRTabToolbar::initWithToolInfo<BriselTabToolbar>(std::move(titles));
    bar->updateToolBarSize(200, 44);
    // Moves the bar down to y 100 with the size it has after updateToolBarSize, so that call has
    // to come first.
    bar->setFrame({{0, 100}, bar->frame().size});
    window.addSubview(bar);
    return {bar, bar->scView.get()};
}

}  // namespace

TEST(ScrollBars, NoToolStripOrBarShowsThemWhileDragged) {
    core::ScopedManualClock clock;
    test::ScopedProfile profile{ui::DeviceProfile::phone()};
    const struct {
        const char* name;
        std::function<Shown(ui::Window&)> show;
    } cases[] = {{"the feature strip", featureStrip},
                 {"an action strip", actionStrip},
                 {"the JSON tool bar", jsonToolBar},
                 {"the tab bar", tabBar}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto window = test::makeWindow(200, 300);
        const Shown shown = c.show(*window);
        window->layoutIfNeeded();
        ui::ScrollView& scroller = *shown.scroller;
        // Without overflow there would be nothing to scroll, and seeing no bar would prove
        // nothing.
        ASSERT_GT(scroller.contentSize().width, scroller.bounds().width()) << "it holds more than it shows";

        host::PointerInput pointer(*window);
        const core::Point2D from = test::centreInWindow(scroller);
        const double start = scroller.contentOffset().x;
        bool barSeen = false;
        pointer.press(from, clock.clock().now());
        // Six steps of 15 points, 0.02 s apart, take the pointer 90 points to the left in 0.12 s.
        // The clock moves before each drag, so no two drags share a time.
        for (int step = 1; step <= 6; ++step) {
            clock.clock().advance(0.02);
            pointer.drag({from.x - 15 * step, from.y}, clock.clock().now());
            // Both indicators are asked after each step and a hit is kept, because a bar shown for
            // only part of the drag would be missed by one look at the end.
            barSeen = barSeen || scroller.scrollIndicator(0) || scroller.scrollIndicator(1);
        }
        // Read before the release, so only the drag itself counts. Asking for 20 of the 90 points
        // leaves room for content that trails the pointer.
        EXPECT_GT(scroller.contentOffset().x, start + 20) << "the drag moved the items";
        EXPECT_FALSE(barSeen);
        pointer.release({from.x - 90, from.y}, clock.clock().now());
        core::RunLoop::runFor(1);
    }
}
