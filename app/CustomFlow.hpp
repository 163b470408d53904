#pragma once
#include "platform/ui/CollectionViewFlowLayout.hpp"

namespace pellix {

// The promotion strip's layout: a fling moves one card on or back (the strip glides little) and
// the strip rests with that card at its left edge.
class CustomFlow : public ui::CollectionViewFlowLayout {
public:
    int currentIndex = 0;

    void prepareLayout() override;
    core::Point2D targetContentOffsetForProposedContentOffset(core::Point2D proposed, core::Point2D velocity) override;
};

}  // namespace pellix
