#pragma once
#include <memory>

#include "platform/ui/ProgressHud.hpp"

namespace pellix {

// The spinner a grid cell turns while its picture loads: beneath everything else in the cell's
// content view, filling it at 0.6 of its size, hidden until shown, found by its tag.
struct CellActivityIndicator {
    static constexpr int tag = 10001;
    static constexpr double scale = 0.6;

    // Made hidden and inserted as the content view's bottom-most subview.
    static std::shared_ptr<ui::ActivityIndicatorView> install(ui::View& contentView, ui::Color colour);
    // Fills the bounds, shrunk about their centre.
    static void layout(ui::ActivityIndicatorView& indicator, const core::Rect2D& bounds);
    // Shows and starts, or stops and hides, the spinner with the tag inside the view.
    static void show(ui::View& view, bool shown);
    static bool isShown(ui::View& view);
};

}  // namespace pellix
