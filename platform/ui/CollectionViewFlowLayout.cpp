/*
 * Arranges a collection's items in lines and answers queries from a cached result. Setters and
 * prepareLayout only mark the cache stale; the next query for the content size, a rectangle or one
 * item recomputes it for all sections in a single pass. That pass reads bounds, insets and item
 * counts from the collection and lets the delegate override sizes, section insets and line
 * spacing. Each line is filled first and then positioned, since thickness and gaps depend on which
 * items it holds.
 */
#include "platform/ui/CollectionViewFlowLayout.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/CollectionView.hpp"

namespace pellix::ui {

void CollectionViewFlowLayout::changed() {
    // Marked here as well as through prepareLayout, because invalidateLayout does nothing while
    // the layout is being prepared or has no collection.
    stale_ = true;
    invalidateLayout();
}

void CollectionViewFlowLayout::setScrollDirection(ScrollDirection direction) {
    // Setting the value already held returns early, so it costs no new layout; the other setters
    // do the same.
    if (direction_ == direction) return;
    direction_ = direction;
    changed();
}

void CollectionViewFlowLayout::setItemSize(core::Size2D size) {
    if (itemSize_ == size) return;
    itemSize_ = size;
    changed();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(double spacing) {
    if (lineSpacing_ == spacing) return;
    lineSpacing_ = spacing;
    changed();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing) {
    if (interitemSpacing_ == spacing) return;
    interitemSpacing_ = spacing;
    changed();
}

void CollectionViewFlowLayout::setSectionInset(const EdgeInsets& insets) {
    if (sectionInset_ == insets) return;
    sectionInset_ = insets;
    changed();
}

void CollectionViewFlowLayout::prepareLayout() { stale_ = true; }

void CollectionViewFlowLayout::computeIfStale() const {
    if (!stale_) return;
    // Cleared before the delegate is called: a query made from inside one of its methods then sees
    // the sections finished so far instead of recursing into this pass.
    stale_ = false;
    sections_.clear();
    contentSize_ = {};
    CollectionView* cv = collectionView();
    // Without a collection the result stays empty until a setter or prepareLayout marks it stale
    // again.
    if (!cv) return;

    // "Main" runs along the scrolling direction, "cross" across it.
    const bool horizontal = direction_ == ScrollDirection::horizontal;
    auto mainOf = [&](core::Size2D s) { return horizontal ? s.width : s.height; };
    auto crossOf = [&](core::Size2D s) { return horizontal ? s.height : s.width; };
    const EdgeInsets& content = cv->contentInset();
    const double across = std::max(0.0, horizontal ? cv->bounds().height() - content.top - content.bottom
                                                   : cv->bounds().width() - content.left - content.right);
    const auto delegate = cv->delegate();
    // Null when there is no delegate or it doesn't adopt the flow layout interface; the layout's
    // own settings then apply throughout.
    auto* sizer = dynamic_cast<CollectionViewDelegateFlowLayout*>(delegate.get());

    double main = 0;
    const int sectionCount = cv->numberOfSections();
    for (int s = 0; s < sectionCount; ++s) {
        const EdgeInsets inset = (sizer ? sizer->insetForSection(*cv, *this, s) : std::nullopt).value_or(sectionInset_);
        const double lineSpacing = (sizer ? sizer->minimumLineSpacingForSection(*cv, *this, s) : std::nullopt).value_or(lineSpacing_);
        const double crossLead = horizontal ? inset.top : inset.left;
        const double crossTrail = horizontal ? inset.bottom : inset.right;
        const double mainLead = horizontal ? inset.left : inset.top;
        const double mainTrail = horizontal ? inset.right : inset.bottom;
        const double room = std::max(0.0, across - crossLead - crossTrail);
        const int n = cv->numberOfItems(s);
        std::vector<core::Size2D> sizes(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) sizes[i] = sizer ? sizer->sizeForItem(*cv, *this, {s, i}) : itemSize_;
        std::vector<Attributes> items(static_cast<std::size_t>(n));
        main += mainLead;
        for (int first = 0; first < n;) {
            if (first > 0) main += lineSpacing;
            // The line: as many items as fit across, at least one.
            int end = first;
            double used = 0;
            while (end < n) {
                // The first item brings no spacing and is taken even if it is wider than the room,
                // so each line advances and the loop ends. With room 320, width 50 and spacing 10,
                // five items use 290 and a sixth would need 350.
                const double add = crossOf(sizes[end]) + (end > first ? interitemSpacing_ : 0);
                if (end > first && used + add > room) break;
                used += add;
                ++end;
            }
            const int count = end - first;
            double thickness = 0, crossSum = 0;
            for (int i = first; i < end; ++i) {
                thickness = std::max(thickness, mainOf(sizes[i]));
                crossSum += crossOf(sizes[i]);
            }
            // A full line of items as wide as this line's first holds `fit`: a last line with
            // fewer keeps the columns of the full lines, from the leading edge on.
            const double itemAcross = crossOf(sizes[first]);
            const double pitch = itemAcross + interitemSpacing_;
            // Each item but the last needs a gap, so one spacing is added to the room: (320 + 10)
            // / 60 = 5.5 gives 5. The small term keeps a quotient just under a whole number from
            // losing a column. A pitch of zero or less can't be divided by, so the line's own
            // count stands in.
            const int fit = pitch > 0 ? std::max(1, static_cast<int>(std::floor((room + interitemSpacing_) / pitch + 1e-9))) : count;
            double cross = crossLead, gap = interitemSpacing_;
            // Count is at least 1, so fit is at least 2 here and the divisor is never zero. Two
            // items left over from lines of five get (320 - 250) / 4 = 17.5, the same gap as a
            // full line.
            if (end == n && count < fit)
                gap = (room - fit * itemAcross) / (fit - 1);
            else if (count == 1)
                cross = crossLead + (room - crossSum) / 2;
            else
                gap = (room - crossSum) / (count - 1);
            for (int i = first; i < end; ++i) {
                const core::Size2D size = sizes[i];
                const double along = main + (thickness - mainOf(size)) / 2;
                Attributes& a = items[i];
                a.indexPath = {s, i};
                a.size = size;
                a.center = horizontal ? core::Point2D{along + size.width / 2, cross + size.height / 2}
                                      : core::Point2D{cross + size.width / 2, along + size.height / 2};
                cross += crossOf(size) + gap;
            }
            main += thickness;
            first = end;
        }
        main += mainTrail;
        // An empty section is stored too, and still adds its insets, so that positions in
        // sections_ match section numbers.
        sections_.push_back(std::move(items));
    }
    contentSize_ = horizontal ? core::Size2D{main, across} : core::Size2D{across, main};
}

core::Size2D CollectionViewFlowLayout::collectionViewContentSize() const {
    computeIfStale();
    return contentSize_;
}

std::vector<CollectionViewFlowLayout::Attributes> CollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const core::Rect2D& rect) const {
    computeIfStale();
    std::vector<Attributes> found;
    for (const auto& section : sections_)
        for (const auto& a : section) {
            const core::Rect2D f = a.frame();
            // Strict comparisons leave out items that merely touch the rectangle's edge.
            if (f.minX() < rect.maxX() && f.maxX() > rect.minX() && f.minY() < rect.maxY() && f.maxY() > rect.minY())
                found.push_back(a);
        }
    return found;
}

std::optional<CollectionViewFlowLayout::Attributes> CollectionViewFlowLayout::layoutAttributesForItem(
    const IndexPath& indexPath) const {
    computeIfStale();
    // Indexes are checked against the computed sections, so a stale or negative path yields none.
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(sections_.size())) return std::nullopt;
    const auto& items = sections_[indexPath.section];
    if (indexPath.item < 0 || indexPath.item >= static_cast<int>(items.size())) return std::nullopt;
    return items[indexPath.item];
}

}  // namespace pellix::ui
