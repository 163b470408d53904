#include "platform/ui/DisplayList.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>

#include "platform/core/Parallel.hpp"

namespace pellix::ui {
namespace {

using raster::IRect;

constexpr std::size_t mostHiders = 16;

bool contains(const IRect& outer, const IRect& inner) {
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 && outer.y1 >= inner.y1;
}

// The pixels a fill replaces whole: those an opaque colour covers entirely, when the shape is a
// plain upright rectangle; none otherwise.
IRect coveredWhole(const raster::Coverage& shape, raster::Premul color, const IRect& bounds) {
    if (color[3] != 255 || shape.shape.kind != raster::Shape::Kind::rect || shape.shape.strokeHalfWidth > 0 ||
        shape.deviceToLocal.b != 0 || shape.deviceToLocal.c != 0 || bounds.empty())
        return {};
    // An upright rectangle covers a pixel whole where it covers its column and its row whole: the
    // edges are found along the middle row and column, a pixel or two in from the bounds.
    IRect r = bounds;
    const int midX = (r.x0 + r.x1) / 2, midY = (r.y0 + r.y1) / 2;
    for (int step = 0; step < 3 && r.x0 < r.x1 && shape.at(r.x0, midY) < 255; ++step) ++r.x0;
    for (int step = 0; step < 3 && r.x1 > r.x0 && shape.at(r.x1 - 1, midY) < 255; ++step) --r.x1;
    for (int step = 0; step < 3 && r.y0 < r.y1 && shape.at(midX, r.y0) < 255; ++step) ++r.y0;
    for (int step = 0; step < 3 && r.y1 > r.y0 && shape.at(midX, r.y1 - 1) < 255; ++step) --r.y1;
    if (r.empty()) return {};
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
            if (p.y0 < o.y0) parts[n++] = {p.x0, p.y0, p.x1, o.y0};
            if (o.y1 < p.y1) parts[n++] = {p.x0, o.y1, p.x1, p.y1};
            if (p.x0 < o.x0) parts[n++] = {p.x0, o.y0, o.x0, o.y1};
            if (o.x1 < p.x1) parts[n++] = {o.x1, o.y0, p.x1, o.y1};
        }
        if (out.count + n > out.at.size()) return pieces;
        for (std::size_t j = 0; j < n; ++j) out.at[out.count++] = parts[j];
    }
    return out;
}

}  // namespace

IRect DisplayList::Pieces::bounds() const {
    IRect r;
    for (std::size_t k = 0; k < count; ++k) r = r.unite(at[k]);
    return r;
}

DisplayList::Visibility DisplayList::visibility() const {
    Visibility v;
    const std::size_t n = ops_.size();
    v.shown.resize(n);
    std::vector<int> depth(n);
    for (std::size_t i = 0, d = 0; i < n; ++i) {
        if (ops_[i].kind == Kind::endGroup) --d;
        depth[i] = static_cast<int>(d);
        if (ops_[i].kind == Kind::beginGroup) ++d;
    }
    // From the top down: an op drawn before an opaque fill shows only outside it, unless a
    // backdrop between them reads what lies beneath.
    for (std::size_t i = n; i-- > 0;) {
        const Op& op = ops_[i];
        Pieces& shown = v.shown[i];
        shown.at[0] = op.bounds;
        shown.count = 1;
        if (op.kind == Kind::backdrop) {
            v.hiders.clear();
            continue;
        }
        if (depth[i] > 0 || op.kind == Kind::endGroup) continue;
        for (const IRect& hider : v.hiders) {
            shown = takeAway(shown, hider);
            if (shown.count == 0) break;
        }
        if (op.kind != Kind::fill || shown.count == 0) continue;
        const IRect hides = coveredWhole(op.shape, op.color, op.bounds);
        if (hides.empty()) continue;
        if (v.hiders.size() < mostHiders) {
            v.hiders.push_back(hides);
            continue;
        }
        const auto area = [](const IRect& r) { return static_cast<long long>(r.width()) * r.height(); };
        auto smallest = std::min_element(v.hiders.begin(), v.hiders.end(),
                                         [&](const IRect& a, const IRect& b) { return area(a) < area(b); });
        if (area(*smallest) < area(hides)) *smallest = hides;
    }
    return v;
}

bool DisplayList::drawsTheSameAs(const DisplayList& other) const {
    return open_.empty() && other.open_.empty() &&
           std::equal(ops_.begin(), ops_.end(), other.ops_.begin(), other.ops_.end(), [](const Op& a, const Op& b) {
               const bool sameRamp = a.ramp == b.ramp || (a.ramp && b.ramp && *a.ramp == *b.ramp);
               return a.kind == b.kind && a.bounds == b.bounds && a.clip == b.clip && a.shape == b.shape &&
                      a.color == b.color && a.bitmap == b.bitmap && a.maskPixels == b.maskPixels && sameRamp &&
                      a.transform == b.transform && a.x == b.x && a.y == b.y && a.opacity == b.opacity &&
                      a.opaque == b.opaque && a.hasMask == b.hasMask && a.sigma == b.sigma && a.end == b.end;
           });
}

void DisplayList::add(Op op) {
    op.bounds = op.bounds.intersect(op.clip);
    if (op.bounds.empty()) return;
    ops_.push_back(std::move(op));
}

void DisplayList::fill(const raster::Coverage& shape, raster::Premul color, const raster::IRect& clip) {
    if ((color[0] | color[1] | color[2] | color[3]) == 0) return;
    Op op{Kind::fill, shape.bounds, clip};
    op.shape = shape;
    op.color = color;
    add(std::move(op));
}

void DisplayList::blit(std::shared_ptr<const img::Bitmap> bitmap, int x, int y, int opacity, bool opaque,
                       const raster::IRect& clip) {
    if (!bitmap || bitmap->empty() || opacity <= 0) return;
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

void DisplayList::backdrop(const raster::Coverage& shape, double sigma, raster::Premul tint, const raster::IRect& clip) {
    Op op{Kind::backdrop, shape.bounds, clip};
    op.shape = shape;
    op.sigma = sigma;
    op.color = tint;
    add(std::move(op));
}

std::size_t DisplayList::beginGroup(int opacity, std::optional<raster::Coverage> mask) {
    Op op{Kind::beginGroup, {}, {}};
    op.opacity = std::clamp(opacity, 0, 255);
    if (mask) {
        op.shape = *mask;
        op.hasMask = true;
    }
    ops_.push_back(std::move(op));
    open_.push_back(ops_.size() - 1);
    return ops_.size() - 1;
}

void DisplayList::endGroup(std::size_t handle) {
    if (open_.empty() || open_.back() != handle) return;
    open_.pop_back();
    raster::IRect bounds;
    for (std::size_t i = handle + 1; i < ops_.size(); ++i) bounds = bounds.unite(ops_[i].bounds);
    Op& begin = ops_[handle];
    if (begin.hasMask) bounds = bounds.intersect(begin.shape.bounds);
    if (bounds.empty() || begin.opacity == 0) {
        ops_.resize(handle);
        return;
    }
    begin.bounds = begin.clip = bounds;
    begin.end = ops_.size();
    Op end{Kind::endGroup, bounds, bounds};
    ops_.push_back(std::move(end));
}

void DisplayList::execute(img::Bitmap& target, int originX, int originY) const { play(target, originX, originY, nullptr); }

img::Bitmap DisplayList::render(int width, int height, raster::Premul background) const {
    // Not cleared here: each band is cleared as it is drawn, or not at all when opaque fills hide it.
    img::Bitmap target(cv::Mat(std::max(0, height), std::max(0, width), CV_8UC4));
    play(target, 0, 0, &background);
    return target;
}

void DisplayList::play(img::Bitmap& target, int originX, int originY, const raster::Premul* background) const {
    if (target.empty()) return;
    const Visibility visible = visibility();
    const raster::Surface surface = raster::Surface::of(target, originX, originY);
    const IRect whole = surface.area;
    bool clearing = background && std::none_of(visible.hiders.begin(), visible.hiders.end(),
                                                [&](const IRect& hider) { return contains(hider, whole); });
    std::uint32_t clearValue = 0;
    if (background) std::memcpy(&clearValue, background->data(), 4);
    const int height = target.height();
    const int bands = std::clamp(height / 16, 1, core::workerCount() * 3);
    const int bandHeight = (height + bands - 1) / bands;
    auto runSegment = [&](std::size_t from, std::size_t to) {
        const bool clear = clearing;
        clearing = false;
        if (from >= to && !clear) return;
        core::parallelFor(0, bands, 1, [&](int b0, int b1) {
            for (int b = b0; b < b1; ++b) {
                const int y0 = b * bandHeight, y1 = std::min(height, (b + 1) * bandHeight);
                if (clear)
                    for (int y = y0; y < y1; ++y)
                        std::fill_n(reinterpret_cast<std::uint32_t*>(target.row(y)), target.width(), clearValue);
                const IRect band{originX, originY + y0, originX + target.width(), originY + y1};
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
        if (op.kind != Kind::backdrop || depth != 0) continue;
        runSegment(start, i);
        runBackdrop(op, target, originX, originY);
        start = i + 1;
    }
    runSegment(start, ops_.size());
}

void DisplayList::run(std::size_t from, std::size_t to, const raster::Surface& target, const raster::IRect& band,
                      const Visibility& visible) const {
    struct Level {
        raster::Surface surface;
        const Op* group;
    };
    thread_local std::vector<cv::Mat> buffers;
    std::vector<Level> stack{{target, nullptr}};
    for (std::size_t i = from; i < to; ++i) {
        const Op& op = ops_[i];
        const raster::Surface& surface = stack.back().surface;
        const raster::IRect area = surface.area.intersect(band);
        switch (op.kind) {
            case Kind::beginGroup: {
                const raster::IRect region = visible.shown[i].bounds().intersect(area);
                if (region.empty()) {
                    i = op.end;
                    break;
                }
                const std::size_t depth = stack.size() - 1;
                if (buffers.size() <= depth) buffers.resize(depth + 1);
                cv::Mat& buffer = buffers[depth];
                if (buffer.rows < region.height() || buffer.cols < region.width())
                    buffer.create(std::max(buffer.rows, region.height()), std::max(buffer.cols, region.width()), CV_8UC4);
                for (int y = 0; y < region.height(); ++y)
                    std::memset(buffer.ptr(y), 0, static_cast<std::size_t>(region.width()) * 4);
                stack.push_back({{buffer.ptr(), buffer.step, region}, &op});
                break;
            }
            case Kind::endGroup: {
                if (stack.size() < 2) break;
                const Level level = stack.back();
                stack.pop_back();
                const raster::Surface& under = stack.back().surface;
                raster::composite(under, under.area.intersect(band), level.surface, level.group->opacity,
                                  level.group->hasMask ? &level.group->shape : nullptr);
                break;
            }
            default: {
                const Pieces& shown = visible.shown[i];
                for (std::size_t k = 0; k < shown.count; ++k) {
                    const raster::IRect clip = shown.at[k].intersect(area);
                    if (clip.empty()) continue;
                    switch (op.kind) {
                        case Kind::fill: raster::fillColor(surface, clip, op.shape, op.color); break;
                        case Kind::blit: raster::blit(surface, clip, *op.bitmap, op.x, op.y, op.opacity, op.opaque); break;
                        case Kind::transformed: raster::drawTransformed(surface, clip, *op.bitmap, op.transform, op.opacity); break;
                        case Kind::gradient: raster::fillGradient(surface, clip, op.shape, *op.ramp); break;
                        case Kind::mask: raster::fillMask(surface, clip, *op.maskPixels, op.x, op.y, op.color); break;
                        // Inside a group the backdrop is only tinted: the group cannot see what lies beneath.
                        case Kind::backdrop: raster::fillColor(surface, clip, op.shape, op.color); break;
                        default: break;
                    }
                }
            }
        }
    }
}

void DisplayList::runBackdrop(const Op& op, img::Bitmap& target, int originX, int originY) const {
    const raster::IRect whole{originX, originY, originX + target.width(), originY + target.height()};
    const raster::IRect region = op.bounds.intersect(whole);
    if (region.empty()) return;
    // Blur a margin around the region too, so its edges see their neighbours.
    const int margin = static_cast<int>(std::ceil(op.sigma * 2));
    const raster::IRect sampled =
        raster::IRect{region.x0 - margin, region.y0 - margin, region.x1 + margin, region.y1 + margin}.intersect(whole);
    const cv::Mat source = target.mat()(cv::Rect(sampled.x0 - originX, sampled.y0 - originY, sampled.width(), sampled.height()));
    const int factor = op.sigma > 8 ? 4 : op.sigma > 2 ? 2 : 1;
    cv::Mat small;
    if (factor > 1)
        cv::resize(source, small, cv::Size(std::max(1, source.cols / factor), std::max(1, source.rows / factor)), 0, 0,
                   cv::INTER_AREA);
    else
        small = source.clone();
    if (op.sigma > 0) cv::GaussianBlur(small, small, cv::Size(0, 0), op.sigma / factor);
    cv::Mat blurred;
    cv::resize(small, blurred, source.size(), 0, 0, cv::INTER_LINEAR);
    img::Bitmap pixels(blurred);
    const raster::Surface surface = raster::Surface::of(target, originX, originY);
    const raster::IRect clip = op.clip.intersect(region);
    raster::composite(surface, clip, raster::Surface::of(pixels, sampled.x0, sampled.y0), 255, &op.shape);
    raster::fillColor(surface, clip, op.shape, op.color);
}

}  // namespace pellix::ui
