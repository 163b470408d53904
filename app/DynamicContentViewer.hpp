#pragma once
#include <memory>

#include "app/DynamicContentCollectionView.hpp"
#include "platform/ui/ScrollView.hpp"

namespace pellix {

// The promotion strip above a scroll view's content: it slides in from above the scroll view,
// moves with the content like a header, and collapses away when it has nothing left to show. Its
// frames are in the coordinates of the scroll view's superview, where its maker puts it.
class DynamicContentViewer : public ui::View, public DynamicContentCollectionDelegate {
public:
    static constexpr double slideSeconds = 0.5;

    // A viewer `viewHeight` high over the top of the scroll view's content, sliding in; the scroll
    // view makes room for it above its content (its top inset grows by the height) and takes no
    // drag until the viewer is in.
    static std::shared_ptr<DynamicContentViewer> embedInScrollView(const std::shared_ptr<ui::ScrollView>& scrollView,
                                                                   DynamicContentCollectionView::Contents contents,
                                                                   double viewHeight,
                                                                   PromotionAdSources sources = PromotionAdSources::shared());
    // The strip's layout for a viewer of that size: horizontal, a card a page (two on a tablet).
    static std::shared_ptr<CustomFlow> stripLayout(core::Size2D viewerSize);

    explicit DynamicContentViewer(core::Rect2D frame);
    ~DynamicContentViewer() override;

    void updateContentViewerWithContents(DynamicContentCollectionView::Contents contents);
    // Slides up out of sight with the content following, gives the room back and leaves.
    void contentDidEmpty() override;

    std::weak_ptr<ui::ScrollView> scrollView;
    double viewHeight = 0;
    std::weak_ptr<DynamicContentCollectionView> collectionView;
    double initialOffsetY = 0;
    double initialOriginY = 0;
    bool keyPathRegistered = false;

private:
    void makeStrip(DynamicContentCollectionView::Contents contents, PromotionAdSources sources);
    // Moves with the content: the offset's change from where it rested, the other way.
    void followContentOffset(const ui::ScrollView& scroller);
    void setScrollingEnabled(bool enabled) const;

    std::shared_ptr<DynamicContentCollectionView> strip_;
    std::shared_ptr<core::ObserverToken> offsetObservation_;
};

}  // namespace pellix
