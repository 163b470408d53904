// A feature tab pressed in the editor's menu on a phone-sized window: the press through the
// window, the menu switching to the feature's strip, and one frame of the window composited while
// the strip grows in, against a copy of the same framebuffer's bytes. Analytics are off.
#include "bench/BenchSupport.hpp"
#include "bench/MenuOnScreen.hpp"
#include "bench/WindowFrame.hpp"
#include "platform/core/DispatchQueue.hpp"

namespace {
using namespace pellix;

const ui::DeviceProfile profile = ui::DeviceProfile::phone();

// The editing screen allows every switch and ignores the rest.
struct AllowingScreen : MenuBarDelegate {
    bool menuBarShouldSelect(FeatureIndex) override { return true; }
    void menuBarDidSelect(Tool) override {}
    void editingToolViewDidSelect(const ToolItem::Ptr&, Tool) override {}
    void menuBarDidApply(Tool) override {}
    void menuBarDidCancel(Tool) override {}
    void menuBarDidUndo(Tool) override {}
    void menuBarDidRedo(Tool) override {}
    void menuBarDidBeginCompare() override {}
    void menuBarDidEndCompare() override {}
    void sliderValueChanged(float) override {}
    void menuBarDidSelectFilter(const std::shared_ptr<Filter>&) override {}
    void menuBarDidSelectLightFX(const std::shared_ptr<LightFX>&) override {}
    void menuBarDidSelectLip(const std::shared_ptr<LipRecolorModel>&) override {}
    void menuBarDidSelectEyelash(const std::shared_ptr<EyelashModel>&) override {}
    void menuBarDidSelectHair(const std::shared_ptr<HairRecolorModel>&) override {}
    void menuBarNeedsTeethMask() override {}
    void menuBarHideTopBar(bool) override {}
    void menuBarShowTutorialFor(Tool) override {}
    void menuBarDidTapFit() override {}
    void menuBarFinishEyelashEditing(bool) override {}
};

struct Screen {
    std::shared_ptr<core::ManualClock> clock = std::make_shared<core::ManualClock>(100);
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<MenuBar> menu;
    std::shared_ptr<AllowingScreen> delegate = std::make_shared<AllowingScreen>();
    // The tabs with a strip of their own, pressed in turn.
    const FeatureIndex tabs[4] = {FeatureIndex::Glimora, FeatureIndex::Makeup, FeatureIndex::Adjust, FeatureIndex::Face};
    int press = 0;
    int finger = 0;

    Screen() {
        bench::recordNoAnalytics();
        window = bench::screenWindow(profile, clock);
        menu = bench::addMenuAtBottom(*window, profile);
        menu->menuBarDelegate = delegate;
        menu->selectFeature(FeatureIndex::Face);
        settle();
        ui::Compositor::render(*window, profile.scale);  // pictures are prepared once, as on screen
    }

    void settle() {
        clock->advance(1);
        core::RunLoop::runUntilIdle();
        window->layoutIfNeeded();
    }

    void switchTab() {
        // The last switch's animations have ended.
        settle();
        const FeatureIndex tab = tabs[press++ % 4];
        auto cell = menu->featureCollection().cellForItem({0, tab.rawValue()});
        const core::Rect2D b = cell->bounds();
        const core::Point2D at = cell->convertPointTo({b.midX(), b.midY()}, nullptr);
        ++finger;
        window->sendTouches({{finger, ui::TouchPhase::began, at}}, clock->now());
        window->sendTouches({{finger, ui::TouchPhase::ended, at}}, clock->now());
        core::RunLoop::runUntilIdle();
        // The frame half way through the new strip growing in.
        clock->advance(ui::CollectionView::updateAnimationDuration / 2);
        bench::drawFrame(*window, profile.scale);
    }
};

Screen& screen() {
    static Screen s;
    return s;
}

const bench::Registrar registrar{{"menu_switch", 6, [] { screen().switchTab(); }, bench::copyingFramebuffer(profile)}};

}  // namespace
