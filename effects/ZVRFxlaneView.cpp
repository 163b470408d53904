/*
 * Puts a filter chain's frames on screen, with the display framebuffer handled on the processing
 * queue and the layer's contents set on the main queue.
 */
#include "effects/ZVRFxlaneView.hpp"

#include "platform/core/DispatchQueue.hpp"
#include "platform/filters/ProcessingQueue.hpp"
#include "platform/ui/Screen.hpp"

namespace pellix {

ZVRFxlaneView::ZVRFxlaneView(core::Rect2D frame) : ui::View(frame) {
    setInputRotation(filters::Rotation::none, 0);
    setHidden(false);
    enabled = true;
    filters::ProcessingQueue::runSynchronously([this] {
        setBackgroundColorRed(1, 0, 0, 1);
        createDisplayFramebuffer();
    });
}

ZVRFxlaneView::~ZVRFxlaneView() {
    // Waiting here keeps `this` valid until the framebuffer is gone.
    filters::ProcessingQueue::runSynchronously([this] { destroyDisplayFramebuffer(); });
}

core::Size2D ZVRFxlaneView::viewSizeInPixels() const {
    const core::Size2D size = bounds().size;
    const double scale = ui::Screen::main().scale();
    return {size.width * scale, size.height * scale};
}

void ZVRFxlaneView::present(img::ImagePtr frame) {
    // A weak pointer keeps a queued frame from prolonging the view's life; if the view has gone by
    // then, the frame is dropped.
    std::weak_ptr<ui::View> view = weak_from_this();
    core::DispatchQueue::main().async([view, frame = std::move(frame)] {
        if (auto shown = view.lock()) shown->layer().setContents(frame);
    });
}

}  // namespace pellix
