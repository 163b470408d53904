/*
 * Records drawing as a flat list of clipped ops, with groups as begin and end pairs, and plays it
 * into a bitmap in parallel horizontal bands. Before playing, a pass from the last op to the first
 * works out which parts of each op later opaque ones hide, so those are not drawn. Two lists can
 * also be compared, giving the rectangles to draw again and, after a scroll, a block of pixels to
 * move first. That move must be made before the rectangles are redrawn, since they are worked out
 * for the moved picture. Comparing also hands finished blurs from the previous list to this one,
 * so it belongs before the redraw.
 */
#include "platform/ui/DisplayList.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <opencv2/imgproc.hpp>

#include "platform/core/Parallel.hpp"

namespace pellix::ui {
namespace {

using raster::IRect;

// Every op is cut by the hiders of all open levels, so this cap bounds the work for each op.
// Dropping a hider costs only drawing time.
constexpr std::size_t mostHiders = 16;

bool contains(const IRect& outer, const IRect& inner) {
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 && outer.y1 >= inner.y1;
}

// The pixels a fill replaces whole: those an opaque colour covers entirely, when the shape is an
// upright rectangle (for a rounded one, the band between its top and bottom corners); none
// otherwise.
IRect coveredWhole(const raster::Coverage& shape, raster::Premul color, const IRect& bounds) {
    // Strokes are hollow, and a non-zero b or c means the shape is rotated or skewed, so neither
    // can promise a whole rectangle.
    const auto kind = shape.shape.kind;
    if (color[3] != 255 || (kind != raster::Shape::Kind::rect && kind != raster::Shape::Kind::roundedRect) ||
        shape.shape.strokeHalfWidth > 0 || shape.deviceToLocal.b != 0 || shape.deviceToLocal.c != 0 || bounds.empty())
        return {};
    // An upright rectangle covers a pixel whole where it covers its column and its row whole: the
    // edges are found along the middle row and column, a pixel or two in from the bounds.
    IRect r = bounds;
    // The middle stays fixed while the edges move in. Each edge moves three pixels at most; a
    // shape whose edge lies deeper fails the corner test at the end instead of costing a long
    // search.
    const int midX = (r.x0 + r.x1) / 2, midY = (r.y0 + r.y1) / 2;
    for (int step = 0; step < 3 && r.x0 < r.x1 && shape.at(r.x0, midY) < 255; ++step) ++r.x0;
    for (int step = 0; step < 3 && r.x1 > r.x0 && shape.at(r.x1 - 1, midY) < 255; ++step) --r.x1;
    for (int step = 0; step < 3 && r.y0 < r.y1 && shape.at(midX, r.y0) < 255; ++step) ++r.y0;
    for (int step = 0; step < 3 && r.y1 > r.y0 && shape.at(midX, r.y1 - 1) < 255; ++step) --r.y1;
    if (kind == raster::Shape::Kind::roundedRect) {
        // With a radius of 8 and 2 pixels per unit this is 17 rows, taken off both the top and the
        // bottom; the extra row allows for a shape that does not start on a pixel edge.
        const int corner = static_cast<int>(std::ceil(shape.shape.radius * shape.pixelsPerUnit)) + 1;
        r.y0 += corner;
        r.y1 -= corner;
    }
    if (r.empty()) return {};
    // The corners are where an upright shape covers least, so four full corners vouch for the
    // whole rectangle.
    for (const int x : {r.x0, r.x1 - 1})
        for (const int y : {r.y0, r.y1 - 1})
            if (shape.at(x, y) < 255) return {};
    return r;
}

// The pieces less what `hider` covers, each cut in at most four; left whole when that would make
// more pieces than they hold (a hidden pixel drawn costs time, never a wrong pixel).
template <class Pieces>
Pieces takeAway(const Pieces& pieces, const IRect& hider) {
    Pieces out;
    for (std::size_t k = 0; k < pieces.count; ++k) {
        const IRect& p = pieces.at[k];
        const IRect o = p.intersect(hider);
        IRect parts[4];
        std::size_t n = 0;
        if (o.empty()) {
            parts[n++] = p;
        } else {
            // The strips above and below take the full width, those at the sides only the rows of
            // the overlap, so no two parts share a pixel; a translucent op drawn twice there would
            // blend twice. Taking 20,30–60,50 from 0,0–100,100 leaves 0,0–100,30, then
            // 0,50–100,100, then 0,30–20,50 and 60,30–100,50.
            if (p.y0 < o.y0) parts[n++] = {p.x0, p.y0, p.x1, o.y0};
            if (o.y1 < p.y1) parts[n++] = {p.x0, o.y1, p.x1, p.y1};
            if (p.x0 < o.x0) parts[n++] = {p.x0, o.y0, o.x0, o.y1};
            if (o.x1 < p.x1) parts[n++] = {o.x1, o.y0, p.x1, o.y1};
        }
        // The pieces come back as they were, not half cut: a partial result would lose pixels that
        // still show.
        if (out.count + n > out.at.size()) return pieces;
        for (std::size_t j = 0; j < n; ++j) out.at[out.count++] = parts[j];
    }
    return out;
}

// Rectangles that meet become one.
void joinTouching(std::vector<IRect>& rects) {
    for (std::size_t a = 0; a < rects.size(); ++a)
        for (std::size_t b = a + 1; b < rects.size(); ++b) {
            if (rects[a].intersect(rects[b]).empty()) continue;
            rects[a] = rects[a].unite(rects[b]);
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(b));
            // The grown rectangle may now reach ones already passed over, so the inner search
            // starts again just after it.
            b = a;
        }
}

IRect movedBy(const IRect& r, int dx, int dy) { return {r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy}; }

// The longest run of items of two sequences that are alike in the same order (Myers' greedy
// search): which items of each belong to it. None when the sequences differ by more than
// `mostEdits` items added or taken away.
template <class Alike>
std::optional<std::pair<std::vector<bool>, std::vector<bool>>> alikeInOrder(int n, int m, const Alike& alike, int mostEdits) {
    // Diagonal k holds the positions where x - y is k, and `reach` stores the furthest x found on
    // it. Rounds look one diagonal beyond either side, hence 2 * most + 3 entries with diagonal 0
    // at `middle`: for 256 edits, 515 entries and a middle of 257.
    const int most = std::min(n + m, mostEdits);
    const int middle = most + 1;
    std::vector<int> reach(static_cast<std::size_t>(2 * most + 3), 0);
    std::vector<std::vector<int>> steps;
    for (int d = 0; d <= most; ++d) {
        // Kept as it stood before round d, for the way back. This grows with the square of the
        // edits, which is one reason for the limit.
        steps.push_back(reach);
        for (int k = -d; k <= d; k += 2) {
            // A step down skips an item of the second sequence, a step right one of the first; the
            // neighbour that got further wins. For A B C against A C, round 0 matches A and stops
            // at 1,1. In round 1 a step right skips B to 2,1, and C then matches up to the end at
            // 3,2.
            const bool down = k == -d || (k != d && reach[middle + k - 1] < reach[middle + k + 1]);
            int x = down ? reach[middle + k + 1] : reach[middle + k - 1] + 1;
            int y = x - k;
            while (x < n && y < m && alike(x, y)) ++x, ++y;
            reach[middle + k] = x;
            if (x != n || y != m) continue;
            std::pair<std::vector<bool>, std::vector<bool>> kept{std::vector<bool>(n), std::vector<bool>(m)};
            const auto keepDiagonal = [&](int toX, int toY) {
                while (x > toX && y > toY) {
                    --x, --y;
                    kept.first[x] = kept.second[y] = true;
                }
            };
            // Walks back from the end one edit at a time, marking the matched items between edits.
            for (int step = d; step > 0; --step) {
                const std::vector<int>& before = steps[static_cast<std::size_t>(step)];
                const int at = x - y;
                // Must make the same choice as the forward search. It can, because a round writes
                // only diagonals of its own parity and reads only the others, so the saved copy
                // holds just what that round read.
                const bool wasDown = at == -step || (at != step && before[middle + at - 1] < before[middle + at + 1]);
                const int fromK = wasDown ? at + 1 : at - 1;
                const int fromX = before[middle + fromK];
                const int snakeX = wasDown ? fromX : fromX + 1;
                keepDiagonal(snakeX, snakeX - at);
                x = fromX;
                y = fromX - fromK;
            }
            // What is left is the run of round 0, matched before any edit.
            keepDiagonal(0, 0);
            return kept;
        }
    }
    return std::nullopt;
}

}  // namespace

// One box around the pieces, which may take in hidden pixels between them. Groups are drawn over
// this box, cut to the band, rather than piece by piece.
IRect DisplayList::Pieces::bounds() const {
    IRect r;
    for (std::size_t k = 0; k < count; ++k) r = r.unite(at[k]);
    return r;
}

// Gives the pieces of each op that still show, the largest opaque rectangle found for each group,
// and the hiders left on the outermost level. All of it is in the list's own coordinates, so one
// result serves every band and region.
DisplayList::Visibility DisplayList::visibility() const {
    Visibility v;
    const std::size_t n = ops_.size();
    v.shown.resize(n);
    v.opaqueWithin.resize(n);
    std::vector<int> depth(n);
    for (std::size_t i = 0, d = 0; i < n; ++i) {
        // The end steps out before its depth is noted and the start steps in after, so both carry
        // the depth of what surrounds the group.
        if (ops_[i].kind == Kind::endGroup) --d;
        depth[i] = static_cast<int>(d);
        if (ops_[i].kind == Kind::beginGroup) ++d;
    }
    // From the top down: an op drawn before an opaque fill or picture shows only outside it, unless
    // a backdrop between them reads what lies beneath. Inside a group such an op hides what the
    // group drew before it; the group, when it is not faded, then hides what lies beneath it
    // where its mask covers whole.
    const auto area = [](const IRect& r) { return static_cast<long long>(r.width()) * r.height(); };
    const auto addHider = [&](std::vector<IRect>& hiders, const IRect& hides) {
        if (hides.empty()) return;
        // When the level is full, a larger rectangle takes the place of the smallest.
        if (hiders.size() < mostHiders) return hiders.push_back(hides);
        auto smallest = std::min_element(hiders.begin(), hiders.end(), [&](const IRect& a, const IRect& b) { return area(a) < area(b); });
        if (area(*smallest) < area(hides)) *smallest = hides;
    };
    std::vector<std::vector<IRect>> levels(1);  // the hiders of each group level open, outermost first
    for (std::size_t i = n; i-- > 0;) {
        const Op& op = ops_[i];
        Pieces& shown = v.shown[i];
        shown.at[0] = op.bounds;
        shown.count = 1;
        // Walking backwards, a group is met at its end first, so this is where its level opens.
        if (op.kind == Kind::endGroup) {
            levels.emplace_back();
            continue;
        }
        if (op.kind == Kind::backdrop && depth[i] == 0) {
            levels.back().clear();
            continue;
        }
        // A group's own level closes at its start: what it drew is not beneath it.
        std::vector<IRect> inner;
        // The inner level is taken off before the group itself is cut, or its own contents would
        // hide it.
        if (op.kind == Kind::beginGroup) {
            inner = std::move(levels.back());
            levels.pop_back();
        }
        for (const auto& level : levels)
            for (const IRect& hider : level) {
                if (shown.count == 0) break;
                shown = takeAway(shown, hider);
            }
        // What an adding group draws is added to what lies beneath: it hides nothing there.
        if (op.kind == Kind::beginGroup && op.adding) continue;
        if (op.kind == Kind::beginGroup) {
            // Only the mask's coverage matters here, so it is tested as if filled with opaque
            // white.
            const IRect interior = op.hasMask ? coveredWhole(op.shape, {255, 255, 255, 255}, op.shape.bounds) : op.bounds;
            for (const IRect& hides : inner) {
                const IRect opaque = hides.intersect(interior);
                if (area(opaque) > area(v.opaqueWithin[i])) v.opaqueWithin[i] = opaque;
                if (op.opacity >= 255 && shown.count > 0) addHider(levels.back(), opaque);
            }
            continue;
        }
        // Existing hiders already cover a hidden op, so adding it would gain nothing and might use
        // up a place.
        if (shown.count == 0) continue;
        if (op.kind == Kind::fill) addHider(levels.back(), coveredWhole(op.shape, op.color, op.bounds));
        if (op.kind == Kind::blit && op.opaque && op.opacity >= 255) addHider(levels.back(), op.bounds);
    }
    // A backdrop outside groups emptied this level on the way down, so what remains is drawn
    // before the first such backdrop. That lets `play` leave out clearing the background beneath
    // it.
    v.hiders = std::move(levels.front());
    return v;
}

// Also compares `end`, so two groups alike in every other way differ when they close at other
// indices. The cached blur is left out, being a result and not part of the drawing.
bool DisplayList::sameOp(const Op& a, const Op& b) {
    return sameDrawing(a, b) && a.bounds == b.bounds && a.clip == b.clip && a.shape == b.shape &&
           a.transform == b.transform && a.x == b.x && a.y == b.y && a.end == b.end;
}

bool DisplayList::sameDrawing(const Op& a, const Op& b) {
    // Each recorded gradient gets its own ramp object, so ramps are compared by value as well.
    // Bitmaps and masks are compared by pointer alone: pixels altered in place behind the same
    // pointer count as unchanged.
    const bool sameRamp = a.ramp == b.ramp || (a.ramp && b.ramp && *a.ramp == *b.ramp);
    return a.kind == b.kind && a.color == b.color && a.bitmap == b.bitmap && a.maskPixels == b.maskPixels && sameRamp &&
           a.opacity == b.opacity && a.opaque == b.opaque && a.hasMask == b.hasMask && a.adding == b.adding &&
           a.sigma == b.sigma;
}

// True when p is q moved by dx, dy device pixels.
bool DisplayList::sameCoverage(const raster::Coverage& p, const raster::Coverage& q, int dx, int dy) {
    // Positions worked out again after a scroll may differ in their last bits from the moved ones.
    const auto near = [](double u, double v) { return std::abs(u - v) <= 1e-12 * std::max(1.0, std::abs(u)); };
    const core::Affine& s = p.deviceToLocal;
    const core::Affine& t = q.deviceToLocal;
    if (p.pixelsPerUnit != q.pixelsPerUnit || p.bounds != movedBy(q.bounds, dx, dy) || s.a != t.a || s.b != t.b ||
        s.c != t.c || s.d != t.d)
        return false;
    // The transform runs from device to local, so moving the shape takes the scaled distance off
    // the offset. With d = 0.5 and dy = 20, ty must be 10 less than before.
    if (p.shape.kind == raster::Shape::Kind::capsule)
        return p.shape == q.shape && near(s.tx, t.tx - (t.a * dx + t.c * dy)) && near(s.ty, t.ty - (t.b * dx + t.d * dy));
    // A layer's own drawing lies at its bounds' origin, which scrolling moves in local units.
    raster::Shape placed = q.shape;
    // With the origin set equal, the comparison covers the rest of the shape, such as size and
    // radius; the place is checked in device pixels instead, where a changed local origin and a
    // changed transform can cancel out.
    placed.rect.origin = p.shape.rect.origin;
    const core::Point2D at = s.inverted().apply(p.shape.rect.origin), was = t.inverted().apply(q.shape.rect.origin);
    return placed == p.shape && near(at.x, was.x + dx) && near(at.y, was.y + dy);
}

// Compares a, from this list, with b, from the previous one, after the move. Bounds and clips
// count only inside `kept`, since an op half scrolled out last time may be whole now. The group's
// `end` is not compared, because ops added earlier in the list shift it.
bool DisplayList::sameMoved(const Op& a, const Op& b, int dx, int dy, const IRect& kept) {
    const auto near = [](double u, double v) { return std::abs(u - v) <= 1e-12 * std::max(1.0, std::abs(u)); };
    if (!sameDrawing(a, b) || a.bounds.intersect(kept) != movedBy(b.bounds, dx, dy).intersect(kept) ||
        a.clip.intersect(kept) != movedBy(b.clip, dx, dy).intersect(kept))
        return false;
    switch (a.kind) {
        case Kind::fill:
        case Kind::gradient:
        case Kind::backdrop: return sameCoverage(a.shape, b.shape, dx, dy);
        case Kind::blit:
        case Kind::mask: return a.x == b.x + dx && a.y == b.y + dy;
        case Kind::transformed: {
            const core::Affine& s = a.transform;
            const core::Affine& t = b.transform;
            return s.a == t.a && s.b == t.b && s.c == t.c && s.d == t.d && near(s.tx, t.tx + dx) && near(s.ty, t.ty + dy);
        }
        case Kind::beginGroup: return !a.hasMask || sameCoverage(a.shape, b.shape, dx, dy);
        case Kind::endGroup: return true;
    }
    return false;
}

bool DisplayList::hasBackdropOutsideGroups() const {
    for (std::size_t i = 0, depth = 0; i < ops_.size(); ++i) {
        if (ops_[i].kind == Kind::beginGroup) ++depth;
        if (ops_[i].kind == Kind::endGroup) --depth;
        if (ops_[i].kind == Kind::backdrop && depth == 0) return true;
    }
    return false;
}

// A list with a group still open equals none, not even itself, as that group has no bounds yet.
bool DisplayList::drawsTheSameAs(const DisplayList& other) const {
    return open_.empty() && other.open_.empty() &&
           std::equal(ops_.begin(), ops_.end(), other.ops_.begin(), other.ops_.end(), sameOp);
}

IRect DisplayList::backdropReads(const Op& op, const IRect& whole) {
    // Two sigmas on each side: with a sigma of 7.5 the margin is 15, and a region of
    // 100,100–200,150 reads 85,85–215,165, cut at the edges of the whole.
    const int margin = static_cast<int>(std::ceil(op.sigma * 2));
    const IRect region = op.bounds.intersect(whole);
    if (region.empty()) return {};
    return IRect{region.x0 - margin, region.y0 - margin, region.x1 + margin, region.y1 + margin}.intersect(whole);
}

// Lists with the same kinds of op in the same order are compared op by op; others by their common
// start and end. Although const, this also settles which backdrops keep a blur.
std::vector<IRect> DisplayList::changesFrom(const DisplayList& previous, const IRect& frame) const {
    const auto sameKinds = [](const Op& a, const Op& b) { return a.kind == b.kind; };
    if (!open_.empty() || !previous.open_.empty()) return {frame};
    if (!std::equal(ops_.begin(), ops_.end(), previous.ops_.begin(), previous.ops_.end(), sameKinds)) {
        const IRect changed = changedBetweenSameEnds(previous, frame);
        return changed.empty() ? std::vector<IRect>{} : std::vector<IRect>{changed};
    }
    // In drawing order: where an op draws differently, and where a backdrop does because what it
    // reads changed beneath it. A backdrop whose reading did not change keeps its blur.
    std::vector<IRect> changed, redrawn;
    const auto touch = [&](const IRect& r) {
        const IRect in = r.intersect(frame);
        if (!in.empty()) changed.push_back(in);
    };
    for (std::size_t i = 0, depth = 0; i < ops_.size(); ++i) {
        const Op& op = ops_[i];
        const Op& before = previous.ops_[i];
        if (op.kind == Kind::beginGroup) ++depth;
        if (op.kind == Kind::endGroup) --depth;
        const bool same = sameOp(op, before);
        if (op.kind == Kind::backdrop && depth == 0) {
            // Outside groups a backdrop reads the frame; inside one it only tints.
            const IRect reads = backdropReads(op, frame);
            // Ops are visited in drawing order, so `changed` holds only what lies beneath the
            // backdrop at this point.
            const bool readsChanged = std::any_of(changed.begin(), changed.end(), [&](const IRect& c) { return !c.intersect(reads).empty(); });
            if (same && !readsChanged && before.blurred) {
                op.blurred = before.blurred;
                continue;
            }
            op.blurred.reset();
            // All that it reads is drawn again, not just its own shape: the old frame there
            // already holds the tint and whatever was drawn on top, and the new blur would pick
            // those up.
            redrawn.push_back(reads);
        }
        if (same) continue;
        // The old place needs drawing as well as the new one, to uncover what the op no longer
        // hides.
        touch(op.bounds);
        touch(before.bounds);
    }
    // Rectangles that meet become one, so a redrawn backdrop's rectangle holds all it reads.
    redrawn.insert(redrawn.end(), changed.begin(), changed.end());
    joinTouching(redrawn);
    return redrawn;
}

// Finds a scrolled part in both lists with the same owner and area that moved by whole pixels and
// by less than its own size; otherwise no pixels could be reused. Of several, the largest wins.
// The pointers lead into the two lists, so neither may be altered while they are in use.
std::optional<std::pair<const DisplayList::Scroll*, const DisplayList::Scroll*>> DisplayList::movedScroll(
    const DisplayList& previous) const {
    std::optional<std::pair<const Scroll*, const Scroll*>> found;
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-9; };
    for (const Scroll& now : scrolls_)
        for (const Scroll& before : previous.scrolls_) {
            const double dx = now.x - before.x, dy = now.y - before.y;
            if (now.owner != before.owner || now.area != before.area || now.area.empty() || (dx == 0 && dy == 0) ||
                !whole(dx) || !whole(dy) || std::abs(dx) >= now.area.width() || std::abs(dy) >= now.area.height())
                continue;
            const auto size = [](const IRect& r) { return static_cast<long long>(r.width()) * r.height(); };
            if (!found || size(now.area) > size(found->first->area)) found.emplace(&now, &before);
        }
    return found;
}

// Lists the ops with pixels to compare, each with its bounds after the move. Ops of the scroll
// range are moved and cut to `kept`; the others stay where they are with their full bounds.
std::vector<DisplayList::Seen> DisplayList::seen(const Scroll& scroll, int dx, int dy, const IRect& kept) const {
    std::vector<Seen> out;
    out.reserve(ops_.size());
    for (std::size_t i = 0; i < ops_.size(); ++i) {
        const bool moved = i >= scroll.first && i < scroll.last;
        const IRect bounds = moved ? movedBy(ops_[i].bounds, dx, dy).intersect(kept) : ops_[i].bounds;
        if (!bounds.empty()) out.push_back({i, moved, bounds});
    }
    return out;
}

// Gives the block of pixels to move, if any, and the regions to draw afterwards. Whenever moving
// cannot be shown to work it falls back to `plain`, which moves nothing and lists the changes
// alone.
DisplayList::Update DisplayList::updateFrom(const DisplayList& previous, const IRect& frame) const {
    const auto plain = [&] { return Update{std::nullopt, changesFrom(previous, frame)}; };
    // A backdrop reads pixels around it that may not have moved with it.
    if (!open_.empty() || !previous.open_.empty() || hasBackdropOutsideGroups() || previous.hasBackdropOutsideGroups())
        return plain();
    const auto scrolls = movedScroll(previous);
    if (!scrolls) return plain();
    const Scroll& now = *scrolls->first;
    const Scroll& before = *scrolls->second;
    const IRect area = now.area;
    if (!contains(frame, area)) return plain();
    const int dx = static_cast<int>(std::lround(now.x - before.x)), dy = static_cast<int>(std::lround(now.y - before.y));
    const auto drawsWithin = [&](const DisplayList& list, const Scroll& scroll) {
        for (std::size_t i = scroll.first; i < scroll.last; ++i)
            if (!contains(area, list.ops_[i].bounds)) return false;
        return true;
    };
    // An op of the scroll that reaches outside the area would be moved only in part, so both lists
    // are checked.
    if (!drawsWithin(*this, now) || !drawsWithin(previous, before)) return plain();
    // These are the pixels whose content was already in the area. For an area of 0,100–390,500 and
    // dy = -30 they are 0,100–390,470, and the strip 0,470–390,500 is new and must be drawn.
    const IRect kept = area.intersect(movedBy(area, dx, dy));

    Update update{Shift{area, dx, dy}, {}};
    std::vector<IRect>& regions = update.regions;
    Pieces scrolledIn;
    scrolledIn.at[0] = area;
    scrolledIn.count = 1;
    scrolledIn = takeAway(scrolledIn, kept);
    regions.assign(scrolledIn.at.begin(), scrolledIn.at.begin() + static_cast<std::ptrdiff_t>(scrolledIn.count));
    // What the previous frame drew under or over the scrolled part moved with it, unless it is
    // the same at every pixel there: a fill covering the whole part.
    const auto fillsWhole = [&](const Op& op) {
        const auto kind = op.shape.shape.kind;
        if (op.kind != Kind::fill || !contains(op.bounds, area) || op.shape.shape.strokeHalfWidth > 0 ||
            (kind != raster::Shape::Kind::rect && kind != raster::Shape::Kind::roundedRect) ||
            op.shape.deviceToLocal.b != 0 || op.shape.deviceToLocal.c != 0)
            return false;
        return op.shape.at(area.x0, area.y0) == 255 && op.shape.at(area.x1 - 1, area.y0) == 255 &&
               op.shape.at(area.x0, area.y1 - 1) == 255 && op.shape.at(area.x1 - 1, area.y1 - 1) == 255;
    };
    // Nothing drawn before an opaque one of those shows there.
    std::size_t shown = 0;
    // Finds the last such fill before the scroll. One inside a group does not count, as the group
    // may be faded or masked.
    for (std::size_t i = 0, depth = 0; i < before.first; ++i) {
        const Op& op = previous.ops_[i];
        if (op.kind == Kind::endGroup) --depth;
        if (depth == 0 && op.color[3] == 255 && fillsWhole(op)) shown = i;
        if (op.kind == Kind::beginGroup) ++depth;
    }
    for (std::size_t i = shown; i < previous.ops_.size(); ++i) {
        const Op& op = previous.ops_[i];
        if ((i >= before.first && i < before.last) || op.bounds.intersect(area).empty() || fillsWhole(op)) continue;
        // Two places are wrong for an op that did not scroll: its own, now holding pixels moved in
        // from elsewhere, and the one its old image was carried to. With dy = -30, something at
        // 380,200–386,260 is drawn again there and at 380,170–386,230.
        regions.push_back(op.bounds.intersect(kept));
        regions.push_back(movedBy(op.bounds, dx, dy).intersect(kept));
    }
    // A pixel is the same when the same ops touch it in the same order: the ops of either list
    // outside the longest run alike in order are drawn again.
    const std::vector<Seen> ours = seen(now, 0, 0, kept), theirs = previous.seen(before, dx, dy, kept);
    const auto alike = [&](int i, int j) {
        const Seen& a = ours[static_cast<std::size_t>(i)];
        const Seen& b = theirs[static_cast<std::size_t>(j)];
        if (a.moved != b.moved || a.bounds != b.bounds) return false;
        const Op& p = ops_[a.index];
        const Op& q = previous.ops_[b.index];
        return a.moved ? sameMoved(p, q, dx, dy, kept)
                       : sameDrawing(p, q) && p.clip == q.clip && sameCoverage(p.shape, q.shape, 0, 0) &&
                             p.transform == q.transform && p.x == q.x && p.y == q.y;
    };
    // Bounds the time and memory of the search; lists that differ more are compared without a
    // scroll.
    constexpr int mostEdits = 256;
    const auto matched = alikeInOrder(static_cast<int>(ours.size()), static_cast<int>(theirs.size()), alike, mostEdits);
    if (!matched) return plain();
    // Our unmatched ops are new or altered; those of the previous list left pixels that must go.
    for (std::size_t i = 0; i < ours.size(); ++i)
        if (!matched->first[i]) regions.push_back(ours[i].bounds.intersect(frame));
    for (std::size_t j = 0; j < theirs.size(); ++j)
        if (!matched->second[j]) regions.push_back(theirs[j].bounds.intersect(frame));
    std::erase_if(regions, [](const IRect& r) { return r.empty(); });
    joinTouching(regions);
    return update;
}

// Expects the area to lie inside the bitmap, as `updateFrom` requires of its frame. `to` is where
// pixels land; each comes from dx, dy before it. With dy = -30 and an area starting at row 100,
// row 100 is taken from row 130.
void DisplayList::shiftPixels(img::Bitmap& frame, const Shift& shift) {
    const IRect whole{0, 0, frame.width(), frame.height()};
    const IRect to = shift.area.intersect(whole).intersect(movedBy(shift.area, shift.dx, shift.dy));
    if (to.empty()) return;
    const auto row = [&](int y) {
        // Source and target may share a row when dy is 0, which memmove allows and memcpy does
        // not.
        std::memmove(frame.row(y) + static_cast<std::ptrdiff_t>(to.x0) * 4,
                     frame.row(y - shift.dy) + static_cast<std::ptrdiff_t>(to.x0 - shift.dx) * 4,
                     static_cast<std::size_t>(to.width()) * 4);
    };
    // Rows are taken before they are written over.
    if (shift.dy > 0)
        for (int y = to.y1 - 1; y >= to.y0; --y) row(y);
    else
        for (int y = to.y0; y < to.y1; ++y) row(y);
}

IRect DisplayList::changedBetweenSameEnds(const DisplayList& previous, const IRect& frame) const {
    // A backdrop reads around itself what other ops drew: only a whole frame is sure to hold it.
    if (hasBackdropOutsideGroups() || previous.hasBackdropOutsideGroups()) return frame;
    // Ops alike at the same distance from either end; a group's end counts from its own op.
    const auto alike = [&](std::size_t i, std::size_t j) {
        const Op& a = ops_[i];
        const Op& b = previous.ops_[j];
        // Only the span counts: a group from 5 to 9 matches one from 7 to 11. If something is
        // added inside a group the spans differ, so the group's own op ends the common start and
        // its whole bounds are redrawn.
        if (a.kind == Kind::beginGroup && b.kind == Kind::beginGroup && a.end - i != b.end - j) return false;
        Op aligned = b;
        aligned.end = a.end;
        return sameOp(a, aligned);
    };
    const std::size_t shorter = std::min(ops_.size(), previous.ops_.size());
    // The tail may use only what the head left of the shorter list, so no op is counted twice.
    // With 11 ops against 10 and one added at index 4, the head is 4 and the tail 6, leaving just
    // the added op.
    std::size_t head = 0, tail = 0;
    while (head < shorter && alike(head, head)) ++head;
    while (tail < shorter - head && alike(ops_.size() - 1 - tail, previous.ops_.size() - 1 - tail)) ++tail;
    // A pixel that no op between the alike ends touches, in either list, is drawn by the same ops
    // in the same order.
    IRect changed;
    for (std::size_t i = head; i + tail < ops_.size(); ++i) changed = changed.unite(ops_[i].bounds);
    for (std::size_t j = head; j + tail < previous.ops_.size(); ++j) changed = changed.unite(previous.ops_[j].bounds);
    return changed.intersect(frame);
}

// Ops that the clip leaves without pixels are never recorded, so ops of other kinds than groups
// have bounds that are not empty.
void DisplayList::add(Op op) {
    op.bounds = op.bounds.intersect(op.clip);
    if (op.bounds.empty()) return;
    ops_.push_back(std::move(op));
}

void DisplayList::fill(const raster::Coverage& shape, raster::Premul color, const raster::IRect& clip) {
    // Colours are premultiplied, so four zero channels add nothing to what lies beneath.
    if ((color[0] | color[1] | color[2] | color[3]) == 0) return;
    Op op{Kind::fill, shape.bounds, clip};
    op.shape = shape;
    op.color = color;
    add(std::move(op));
}

// `opaque` is the caller's word for the whole bitmap. At full opacity, what lies beneath its
// bounds is then not drawn, so a bitmap with see-through pixels must not be passed as opaque.
void DisplayList::blit(std::shared_ptr<const img::Bitmap> bitmap, int x, int y, int opacity, bool opaque,
                       const raster::IRect& clip) {
    if (!bitmap || bitmap->empty() || opacity <= 0) return;
    // The size is read here, before the pointer is moved from.
    Op op{Kind::blit, {x, y, x + bitmap->width(), y + bitmap->height()}, clip};
    op.bitmap = std::move(bitmap);
    op.x = x;
    op.y = y;
    op.opacity = opacity;
    op.opaque = opaque;
    add(std::move(op));
}

void DisplayList::drawTransformed(std::shared_ptr<const img::Bitmap> bitmap, const core::Affine& sourceToDevice,
                                  int opacity, const raster::IRect& clip) {
    if (!bitmap || bitmap->empty() || opacity <= 0) return;
    const core::Rect2D source{{0, 0}, {double(bitmap->width()), double(bitmap->height())}};
    Op op{Kind::transformed, raster::deviceBounds(source, sourceToDevice), clip};
    op.bitmap = std::move(bitmap);
    op.transform = sourceToDevice;
    op.opacity = opacity;
    add(std::move(op));
}

void DisplayList::gradient(const raster::Coverage& shape, const raster::GradientRamp& ramp, const raster::IRect& clip) {
    Op op{Kind::gradient, shape.bounds, clip};
    op.shape = shape;
    // The list holds its own copy, so the caller's ramp need not outlive the recording.
    op.ramp = std::make_shared<const raster::GradientRamp>(ramp);
    add(std::move(op));
}

void DisplayList::mask(std::shared_ptr<const cv::Mat> pixels, int x, int y, raster::Premul color,
                       const raster::IRect& clip) {
    if (!pixels || pixels->empty() || color[3] == 0) return;
    Op op{Kind::mask, {x, y, x + pixels->cols, y + pixels->rows}, clip};
    op.maskPixels = std::move(pixels);
    op.x = x;
    op.y = y;
    op.color = color;
    add(std::move(op));
}

// A clear tint is recorded too, unlike a clear fill, because the blur still shows without it.
void DisplayList::backdrop(const raster::Coverage& shape, double sigma, raster::Premul tint, const raster::IRect& clip) {
    Op op{Kind::backdrop, shape.bounds, clip};
    op.shape = shape;
    op.sigma = sigma;
    op.color = tint;
    add(std::move(op));
}

// Skips `add`, which would drop the op for its empty bounds; they are known only once the group
// closes. The handle is the op's index.
std::size_t DisplayList::beginGroup(int opacity, std::optional<raster::Coverage> mask, bool adding) {
    Op op{Kind::beginGroup, {}, {}};
    op.opacity = std::clamp(opacity, 0, 255);
    op.adding = adding;
    if (mask) {
        op.shape = *mask;
        op.hasMask = true;
    }
    ops_.push_back(std::move(op));
    open_.push_back(ops_.size() - 1);
    return ops_.size() - 1;
}

void DisplayList::endGroup(std::size_t handle) {
    // Groups close innermost first; any other handle is ignored.
    if (open_.empty() || open_.back() != handle) return;
    open_.pop_back();
    raster::IRect bounds;
    for (std::size_t i = handle + 1; i < ops_.size(); ++i) bounds = bounds.unite(ops_[i].bounds);
    Op& begin = ops_[handle];
    if (begin.hasMask) bounds = bounds.intersect(begin.shape.bounds);
    if (bounds.empty() || begin.opacity == 0) {
        // A group that would show nothing is taken out with everything in it. Scrolls begun inside
        // it go too, as their indices would point past the end; one whose first index equals the
        // handle began before the group and stays.
        ops_.resize(handle);
        std::erase_if(scrolls_, [&](const Scroll& s) { return s.first > handle; });
        return;
    }
    begin.bounds = begin.clip = bounds;
    // The index that the end op is about to get. It is written before the push, which may move the
    // ops and leave `begin` dangling.
    begin.end = ops_.size();
    Op end{Kind::endGroup, bounds, bounds};
    ops_.push_back(std::move(end));
}

std::size_t DisplayList::beginScroll(const void* owner, const raster::IRect& area, double x, double y) {
    // The range of ops is empty until `endScroll` sets its end.
    scrolls_.push_back({owner, area, x, y, ops_.size(), ops_.size()});
    return scrolls_.size() - 1;
}

void DisplayList::endScroll(std::size_t handle) {
    if (handle < scrolls_.size()) scrolls_[handle].last = ops_.size();
}

// With no background given, this draws over what the target already holds. The origin is the list
// coordinate of the target's top left pixel.
void DisplayList::execute(img::Bitmap& target, int originX, int originY) const {
    play(target, originX, originY, nullptr, raster::Surface::of(target, originX, originY).area, visibility());
}

img::Bitmap DisplayList::render(int width, int height, raster::Premul background) const {
    // Not cleared here: each band is cleared as it is drawn, or not at all when opaque fills hide it.
    img::Bitmap target(cv::Mat(std::max(0, height), std::max(0, width), CV_8UC4));
    render(target, background);
    return target;
}

void DisplayList::render(img::Bitmap& target, raster::Premul background) const {
    play(target, 0, 0, &background, {0, 0, target.width(), target.height()}, visibility());
}

// Visibility is worked out once for all regions. Each region is cleared where needed and then
// drawn from the first op to the last.
void DisplayList::redraw(img::Bitmap& frame, const std::vector<raster::IRect>& regions, raster::Premul background) const {
    const Visibility visible = visibility();
    for (const IRect& region : regions) play(frame, 0, 0, &background, region, visible);
}

void DisplayList::play(img::Bitmap& target, int originX, int originY, const raster::Premul* background,
                       const IRect& only, const Visibility& visible) const {
    if (target.empty()) return;
    const raster::Surface surface = raster::Surface::of(target, originX, originY);
    const IRect area = surface.area.intersect(only);
    if (area.empty()) return;
    // One hider must cover the whole area on its own; several that cover it together still leave
    // the clearing on.
    bool clearing = background && std::none_of(visible.hiders.begin(), visible.hiders.end(),
                                                [&](const IRect& hider) { return contains(hider, area); });
    std::uint32_t clearValue = 0;
    if (background) std::memcpy(&clearValue, background->data(), 4);
    const int height = area.height();
    // Bands of about 16 rows or more, and no more than three per worker. For 800 rows and 8
    // workers, 50 is cut to 24 bands of 34 rows, the last running from 782 to 800.
    const int bands = std::clamp(height / 16, 1, core::workerCount() * 3);
    const int bandHeight = (height + bands - 1) / bands;
    auto runSegment = [&](std::size_t from, std::size_t to) {
        // Only the first segment clears, and it does so even with no ops, as when a backdrop comes
        // first; clearing later would wipe out what was drawn.
        const bool clear = clearing;
        clearing = false;
        if (from >= to && !clear) return;
        core::parallelFor(0, bands, 1, [&](int b0, int b1) {
            for (int b = b0; b < b1; ++b) {
                const int y0 = area.y0 + b * bandHeight, y1 = std::min(area.y1, area.y0 + (b + 1) * bandHeight);
                if (clear)
                    for (int y = y0; y < y1; ++y)
                        std::fill_n(reinterpret_cast<std::uint32_t*>(surface.at(area.x0, y)), area.width(), clearValue);
                const IRect band{area.x0, y0, area.x1, y1};
                // Rounding the height up can leave the last bands with no rows.
                if (!band.empty()) run(from, to, surface, band, visible);
            }
        });
    };
    // A backdrop outside any group needs everything beneath it finished, across bands.
    std::size_t start = 0;
    int depth = 0;
    for (std::size_t i = 0; i < ops_.size(); ++i) {
        const Op& op = ops_[i];
        if (op.kind == Kind::beginGroup) ++depth;
        if (op.kind == Kind::endGroup) --depth;
        // The list is cut only outside groups, so a segment never holds half a group.
        if (op.kind != Kind::backdrop || depth != 0) continue;
        runSegment(start, i);
        runBackdrop(op, target, originX, originY, area);
        start = i + 1;
    }
    runSegment(start, ops_.size());
}

void DisplayList::run(std::size_t from, std::size_t to, const raster::Surface& target, const raster::IRect& band,
                      const Visibility& visible) const {
    const raster::IRect area = target.area.intersect(band);
    for (std::size_t i = from; i < to; ++i) {
        const Op& op = ops_[i];
        if (op.kind == Kind::beginGroup) {
            const raster::IRect region = visible.shown[i].bounds().intersect(area);
            if (!region.empty()) runGroup(i, target, region, visible);
            // The ops in between were drawn by `runGroup`; the loop's own step then passes the end
            // op.
            i = op.end;  // its endGroup
            continue;
        }
        const Pieces& shown = visible.shown[i];
        for (std::size_t k = 0; k < shown.count; ++k) {
            const raster::IRect clip = shown.at[k].intersect(area);
            if (clip.empty()) continue;
            switch (op.kind) {
                case Kind::fill: raster::fillColor(target, clip, op.shape, op.color); break;
                case Kind::blit: raster::blit(target, clip, *op.bitmap, op.x, op.y, op.opacity, op.opaque); break;
                case Kind::transformed: raster::drawTransformed(target, clip, *op.bitmap, op.transform, op.opacity); break;
                case Kind::gradient: raster::fillGradient(target, clip, op.shape, *op.ramp); break;
                case Kind::mask: raster::fillMask(target, clip, *op.maskPixels, op.x, op.y, op.color); break;
                // Inside a group the backdrop is only tinted: the group cannot see what lies beneath.
                case Kind::backdrop: raster::fillColor(target, clip, op.shape, op.color); break;
                default: break;
            }
        }
    }
}

void DisplayList::runGroup(std::size_t begin, const raster::Surface& target, const raster::IRect& region,
                           const Visibility& visible) const {
    const Op& op = ops_[begin];
    // Where what the group draws is opaque and its mask covers whole, it draws straight into what
    // lies beneath, with the same pixels; only the rest of it goes through a buffer.
    const raster::IRect direct = op.opacity >= 255 ? visible.opaqueWithin[begin].intersect(region) : raster::IRect{};
    if (direct.empty()) return runBuffered(begin, target, region, visible);
    // For a region of 0,0–390,64 that is opaque from row 10 down, rows 10 to 64 are drawn directly
    // and only 0,0–390,10 goes through a buffer.
    run(begin + 1, op.end, target, direct, visible);
    Pieces rest;
    rest.at[0] = region;
    rest.count = 1;
    rest = takeAway(rest, direct);
    for (std::size_t k = 0; k < rest.count; ++k) runBuffered(begin, target, rest.at[k], visible);
}

void DisplayList::runBuffered(std::size_t begin, const raster::Surface& target, const raster::IRect& region,
                              const Visibility& visible) const {
    // One buffer a group level, reused from frame to frame; a deque, so that making a deeper
    // level's buffer moves none of those in use.
    thread_local std::deque<cv::Mat> buffers;
    thread_local std::size_t inUse = 0;
    if (buffers.size() <= inUse) buffers.emplace_back();
    cv::Mat& buffer = buffers[inUse];
    // Buffers only grow, so one may be larger than the region; rows must be found through its own
    // step, not the region's width.
    if (buffer.rows < region.height() || buffer.cols < region.width())
        buffer.create(std::max(buffer.rows, region.height()), std::max(buffer.cols, region.width()), CV_8UC4);
    // Only the part in use is cleared. It must start transparent, as the buffer still holds the
    // last group drawn at this level.
    for (int y = 0; y < region.height(); ++y) std::memset(buffer.ptr(y), 0, static_cast<std::size_t>(region.width()) * 4);
    // The surface carries the region's coordinates, so the ops inside need no offset.
    const raster::Surface inside{buffer.ptr(), buffer.step, region};
    const Op& op = ops_[begin];
    // Groups nested in this one take the next buffer while this one is being filled.
    ++inUse;
    run(begin + 1, op.end, inside, region, visible);
    --inUse;
    const raster::Coverage* mask = op.hasMask ? &op.shape : nullptr;
    if (op.adding) raster::compositeAdding(target, region, inside, op.opacity, mask);
    else raster::composite(target, region, inside, op.opacity, mask);
}

void DisplayList::runBackdrop(const Op& op, img::Bitmap& target, int originX, int originY, const IRect& only) const {
    const raster::IRect whole{originX, originY, originX + target.width(), originY + target.height()};
    const raster::IRect region = op.bounds.intersect(whole);
    // Drawn only where asked; what it reads is then drawn afresh too (see changesFrom).
    if (region.intersect(only).empty()) return;
    // Samples for the whole backdrop even when `only` is smaller, because the blur may be kept for
    // later frames that show other parts of it.
    const raster::IRect sampled = backdropReads(op, whole);
    if (!op.blurred) {
        // This shares the target's pixels, so the blur has to work on a copy; blurring in place
        // would alter the picture beneath.
        const cv::Mat source = target.mat()(cv::Rect(sampled.x0 - originX, sampled.y0 - originY, sampled.width(), sampled.height()));
        // Wide blurs are made on a smaller picture to save time: a sigma of 20 becomes 5 at a
        // quarter of the size, and one of 6 becomes 3 at half.
        const int factor = op.sigma > 8 ? 4 : op.sigma > 2 ? 2 : 1;
        cv::Mat small;
        if (factor > 1)
            cv::resize(source, small, cv::Size(std::max(1, source.cols / factor), std::max(1, source.rows / factor)), 0, 0,
                       cv::INTER_AREA);
        else
            small = source.clone();
        // A size of zero lets OpenCV choose the kernel from sigma, which must then be above zero.
        if (op.sigma > 0) cv::GaussianBlur(small, small, cv::Size(0, 0), op.sigma / factor);
        cv::Mat blurred;
        // Back at the sampled size, each blurred pixel lines up with the one it came from.
        cv::resize(small, blurred, source.size(), 0, 0, cv::INTER_LINEAR);
        op.blurred = std::make_shared<img::Bitmap>(blurred);
    }
    img::Bitmap& pixels = *op.blurred;
    const raster::Surface surface = raster::Surface::of(target, originX, originY);
    const raster::IRect clip = op.clip.intersect(region).intersect(only);
    // The blur goes down first, limited to the shape, and the tint over it; `clip` keeps both
    // inside the region asked for.
    raster::composite(surface, clip, raster::Surface::of(pixels, sampled.x0, sampled.y0), 255, &op.shape);
    raster::fillColor(surface, clip, op.shape, op.color);
}

}  // namespace pellix::ui
