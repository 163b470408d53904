/*
 * Places a strip of promotion cards above a scroll view's content and makes it move with the
 * scrolling. embedInScrollView slides the viewer in, and only when that ends starts following the
 * offset and adds the viewer's height to the top inset; contentDidEmpty undoes this in reverse.
 * initialOriginY and initialOffsetY tie the two views together: at that offset the viewer rests at
 * that origin. Scrolling is switched off during both slides.
 */
#include "app/DynamicContentViewer.hpp"

#include "foundation/DeviceWrapper.hpp"

namespace pellix {
namespace content_viewer {

void slide(const std::function<void()>& changes, std::function<void(bool)> done) {
    ui::View::animateWithSpring(DynamicContentViewer::slideSeconds, 0, 1.0, 1.0, ui::animationCurveEaseOut, changes,
                                std::move(done));
}

void setY(ui::View& view, double y) {
    core::Rect2D frame = view.frame();
    frame.origin.y = y;
    view.setFrame(frame);
}

}  // namespace content_viewer

std::shared_ptr<CustomFlow> DynamicContentViewer::stripLayout(core::Size2D viewerSize) {
    auto flow = std::make_shared<CustomFlow>();
    flow->setScrollDirection(ui::ScrollDirection::horizontal);
    flow->setSectionInset({});
    flow->setMinimumInteritemSpacing(5);
    flow->setMinimumLineSpacing(5);
    // On a viewer 400 wide an item is 380 wide. On an iPad it is (380 - 5) / 2 = 187.5, so two
    // items and the spacing of 5 fill the same 380.
    core::Size2D item{viewerSize.width - 20, viewerSize.height};
    if (DeviceWrapper::isIpad()) item.width = (item.width - 5) * 0.5;
    flow->setItemSize(item);
    return flow;
}

std::shared_ptr<DynamicContentViewer> DynamicContentViewer::embedInScrollView(const std::shared_ptr<ui::ScrollView>& scroller,
                                                                            DynamicContentCollectionView::Contents contents,
                                                                            double height, PromotionAdSources sources) {
    const ui::EdgeInsets inset = scroller->contentInset();
    const core::Rect2D around = scroller->frame();
    auto viewer = std::make_shared<DynamicContentViewer>(core::Rect2D{{around.minX(), inset.top + around.minY()}, {around.width(), height}});
    viewer->viewHeight = height;
    viewer->scrollView = scroller;
    // With a scroll view at y 100, a top inset of 20 and a height of 200, the viewer rests at 120
    // and the offset at -220.
    viewer->initialOriginY = inset.top + around.minY();
    viewer->initialOffsetY = -(inset.top + height);
    // Needs the finished shared pointer, because makeStrip calls shared_from_this.
    viewer->makeStrip(std::move(contents), std::move(sources));
    // Out of sight just above the scroll view, then in.
    content_viewer::setY(*viewer, around.minY() - height);
    // Keeps the user's drag from competing with the animated offset; the completion turns
    // scrolling on again if the scroll view still exists.
    viewer->setScrollingEnabled(false);
    const std::weak_ptr<DynamicContentViewer> weak = viewer;
    content_viewer::slide(
        [&] {
            content_viewer::setY(*viewer, viewer->initialOriginY);
            scroller->setContentOffset({scroller->contentOffset().x, viewer->initialOffsetY});
        },
        [weak, weakScroller = std::weak_ptr<ui::ScrollView>(scroller)](bool) {
            const auto scroller = weakScroller.lock();
            if (!scroller) return;
            auto self = weak.lock();
            if (!self) {
                // Dropped while sliding in: the scroll view is the user's again, as it was.
                scroller->setScrollEnabled(true);
                scroller->setUserInteractionEnabled(true);
                return;
            }
            // Started only now, so the offset change of the slide does not also move the viewer
            // through followContentOffset.
            self->offsetObservation_ = scroller->observeContentOffset([weak](ui::ScrollView& s) {
                if (auto viewer = weak.lock()) viewer->followContentOffset(s);
            });
            self->keyPathRegistered = true;
            self->setScrollingEnabled(true);
            ui::EdgeInsets room = scroller->contentInset();
            // In the example the top inset becomes 20 + 200 = 220, which makes the offset of -220
            // the natural resting place at the top.
            room.top += self->viewHeight;
            scroller->setContentInset(room);
        });
    return viewer;
}

DynamicContentViewer::DynamicContentViewer(core::Rect2D frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    setAutoresizingMask(ui::autoresizingFlexibleLeftMargin | ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleRightMargin |
                        ui::autoresizingFlexibleTopMargin);
}

DynamicContentViewer::~DynamicContentViewer() = default;  // the observation goes with its token

void DynamicContentViewer::makeStrip(DynamicContentCollectionView::Contents contents, PromotionAdSources sources) {
    strip_ = DynamicContentCollectionView::initWithFrame(bounds(), stripLayout(bounds().size), std::move(contents),
                                                         std::move(sources));
    strip_->setBackgroundColor(ui::Color::clear());
    strip_->setContentInset({0, 10, 0, 10});
    strip_->setAutoresizingMask(ui::autoresizingFlexibleLeftMargin | ui::autoresizingFlexibleWidth |
                                ui::autoresizingFlexibleTopMargin | ui::autoresizingFlexibleHeight |
                                ui::autoresizingFlexibleBottomMargin);
    // The strip's link back is weak, so viewer and strip do not keep each other alive.
    strip_->dynamicContentDelegate = std::static_pointer_cast<DynamicContentViewer>(shared_from_this());
    addSubview(strip_);
    collectionView = strip_;
    // Last, so an ad that answers at once finds the strip in the viewer and its delegate set.
    strip_->loadNativeAd();
}

void DynamicContentViewer::followContentOffset(const ui::ScrollView& scroller) {
    // Content scrolled up by 100, from -220 to -120, takes the viewer from 120 up to 20; pulling
    // down moves it down in the same way.
    content_viewer::setY(*this, initialOriginY - (scroller.contentOffset().y - initialOffsetY));
}

void DynamicContentViewer::setScrollingEnabled(bool enabled) const {
    // Does nothing once the scroll view is gone, as the viewer holds it weakly.
    if (auto scroller = scrollView.lock()) {
        scroller->setScrollEnabled(enabled);
        scroller->setUserInteractionEnabled(enabled);
    }
}

void DynamicContentViewer::updateContentViewerWithContents(DynamicContentCollectionView::Contents contents) {
    strip_->updateDataSourceWithContents(std::move(contents));
}

void DynamicContentViewer::contentDidEmpty() {
    const auto scroller = scrollView.lock();
    if (!scroller) return;
    setScrollingEnabled(false);
    // Dropped before the slide: otherwise the animated offset would also set the viewer's
    // position.
    offsetObservation_.reset();
    keyPathRegistered = false;
    const double height = frame().height();
    const std::weak_ptr<DynamicContentViewer> weak = std::static_pointer_cast<DynamicContentViewer>(shared_from_this());
    content_viewer::slide(
        [&] {
            // In the example the viewer goes to 120 - 200 = -80 and the offset to -220 + 200 =
            // -20, the resting offset for the scroll view's own inset of 20.
            content_viewer::setY(*this, initialOriginY - height);
            scroller->setContentOffset({scroller->contentOffset().x, initialOffsetY + height});
        },
        [weak, height](bool) {
            auto self = weak.lock();
            if (!self) return;
            if (auto scroller = self->scrollView.lock()) {
                ui::EdgeInsets room = scroller->contentInset();
                // Takes off what the slide in added, 220 back to 20, and only after the slide,
                // when the offset already fits the smaller inset.
                room.top -= height;
                scroller->setContentInset(room);
            }
            self->setScrollingEnabled(true);
            // The superview may hold the last other reference; the local pointer keeps the viewer
            // alive until this handler returns.
            self->removeFromSuperview();
        });
}

}  // namespace pellix
