#pragma once
#include <memory>

#include "editor/ActionToolBarCollectionView.hpp"
#include "editor/ToolBarCollectionFlowLayout.hpp"
#include "foundation/ToolItem.hpp"
#include "platform/ui/Screen.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"

namespace pellix::test {

using ui::test::Finger;
using ui::test::makeWindow;

// Runs a scope as another device (its idiom, screen and scale), then goes back.
class ScopedProfile {
public:
    explicit ScopedProfile(const ui::DeviceProfile& profile) : saved_(ui::Device::current().profile()) {
        ui::Device::current().applyProfile(profile);
    }
    ~ScopedProfile() { ui::Device::current().applyProfile(saved_); }

private:
    ui::DeviceProfile saved_;
};

// n entries with pictures and tools, taken in turn from the Face tools.
inline ToolItem::List entries(int n) {
    ToolItem::List list;
    while (static_cast<int>(list.size()) < n) {
        for (const auto& item : ToolItem::faceTools())
            if (static_cast<int>(list.size()) < n) list.push_back(item);
    }
    return list;
}

// A horizontal action strip in the window, laid out.
inline std::shared_ptr<ActionToolBarCollectionView> actionStrip(ui::Window& window, core::Rect2D frame,
                                                                ToolItem::List items, double itemWidth = 60,
                                                                double itemSpace = 10) {
    auto layout = std::make_shared<ToolBarCollectionFlowLayout>();
    layout->setScrollDirection(ui::ScrollDirection::horizontal);
    layout->cellItemWidth = itemWidth;
    layout->cellItemSpace = itemSpace;
    auto strip = ActionToolBarCollectionView::create(frame, layout);
    strip->setArrSecondaryMenuItem(std::move(items));
    window.addSubview(strip);
    window.layoutIfNeeded();
    return strip;
}

// The centre of a view in window points.
inline core::Point2D centreInWindow(const ui::View& view) {
    const core::Rect2D b = view.bounds();
    return view.convertPointTo({b.midX(), b.midY()}, nullptr);
}

}  // namespace pellix::test
