/*
 * Makes the accessories layer through a replaceable factory and tells whether the scroll view's
 * touches currently go to a given layer.
 */
#include "canvas/AccessoriesView.hpp"

#include "canvas/TouchControllableScrollView.hpp"

namespace pellix {
namespace {

// The static is made on first use, so a factory can be set even while other files' static objects
// are still being built.
AccessoriesContainerView::Factory& registeredFactory() {
    static AccessoriesContainerView::Factory factory;
    return factory;
}

}  // namespace

std::shared_ptr<AccessoriesContainerView> AccessoriesContainerView::make(core::Rect2D frame) {
    if (const auto& factory = registeredFactory())
        if (auto layer = factory(frame)) return layer;
    return std::make_shared<AccessoriesContainerView>(frame);
}

void AccessoriesContainerView::setFactory(Factory factory) { registeredFactory() = std::move(factory); }

void AccessoriesContainerView::setScrollViewRef(const std::shared_ptr<TouchControllableScrollView>& scrollView) {
    scrollViewRef_ = scrollView;
}

bool AccessoriesContainerView::isAccessoriesViewEnabled() const {
    const auto scroll = scrollViewRef_.lock();
    // A scroll view that is gone, or one that points to another layer, gives false.
    return scroll && scroll->accessoriesContainerView.lock().get() == this;
}

bool AccessoriesContainerView::shouldActivateAccessoriesViewController() {
    const bool first = !browserAsked_;
    browserAsked_ = true;
    return first;
}

}  // namespace pellix
