#include "platform/ui/Compositor.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/core/Clock.hpp"
#include "platform/core/Parallel.hpp"
#include "platform/gpu/Drawable.hpp"
#include "platform/image/PictureFitting.hpp"
#include "platform/ui/DisplayList.hpp"
#include "platform/ui/GradientLayer.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/Layer.hpp"
#include "platform/ui/RenderCache.hpp"
#include "platform/ui/View.hpp"
#include "platform/ui/VisualEffectView.hpp"

namespace pellix::ui {
namespace {

using raster::Coverage;
using raster::IRect;
using raster::Shape;

bool axisAligned(const core::Affine& m) { return m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0; }

double pixelsPerUnit(const core::Affine& m) { return std::sqrt(std::abs(m.a * m.d - m.b * m.c)); }

int toByte(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// The device rectangle of a local rectangle under an axis-aligned transform.
core::Rect2D deviceRect(const core::Rect2D& r, const core::Affine& m) {
    return {m.apply(r.origin), {r.size.width * m.a, r.size.height * m.d}};
}

core::Affine placing(const core::Rect2D& rect, int width, int height) {
    return core::Affine::scale(rect.width() / width, rect.height() / height)
        .concat(core::Affine::translation(rect.minX(), rect.minY()));
}

core::Rect2D gravityRect(ContentsGravity gravity, core::Size2D s, const core::Rect2D& b) {
    auto at = [&](double fx, double fy, core::Size2D size) {
        return core::Rect2D{{b.minX() + (b.width() - size.width) * fx, b.minY() + (b.height() - size.height) * fy}, size};
    };
    switch (gravity) {
        case ContentsGravity::resize: return b;
        case ContentsGravity::resizeAspect:
        case ContentsGravity::resizeAspectFill: {
            if (s.width <= 0 || s.height <= 0) return b;
            const double kx = b.width() / s.width, ky = b.height() / s.height;
            const double k = gravity == ContentsGravity::resizeAspect ? std::min(kx, ky) : std::max(kx, ky);
            return at(0.5, 0.5, {s.width * k, s.height * k});
        }
        case ContentsGravity::center: return at(0.5, 0.5, s);
        case ContentsGravity::top: return at(0.5, 0, s);
        case ContentsGravity::bottom: return at(0.5, 1, s);
        case ContentsGravity::left: return at(0, 0.5, s);
        case ContentsGravity::right: return at(1, 0.5, s);
        case ContentsGravity::topLeft: return at(0, 0, s);
        case ContentsGravity::topRight: return at(1, 0, s);
        case ContentsGravity::bottomLeft: return at(0, 1, s);
        case ContentsGravity::bottomRight: return at(1, 1, s);
    }
    return b;
}

// Shrunk as picked photos are fitted: a fractional area scaling of a photo costs more than the
// rest of a frame.
std::shared_ptr<const img::Bitmap> resized(const img::Bitmap& source, int width, int height) {
    cv::Mat out;
    const bool shrinking = width < source.width() && height < source.height();
    if (shrinking)
        out = img::scaledTo(source.mat(), cv::Size(width, height));
    else
        cv::resize(source.mat(), out, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
    return std::make_shared<const img::Bitmap>(std::move(out));
}

// Walks a layer tree and records what to draw.
class Builder {
public:
    Builder(DisplayList& list, double now) : list_(list), now_(now) {}

    void layer(const Layer& layer, const LayerState& shown, const core::Affine& m, const IRect& clip,
               bool withShadow = true) {
        if (layer.isHidden() || shown.opacity <= 0 || clip.empty()) return;
        const core::Rect2D b = shown.bounds;
        const bool hasBackground = shown.backgroundColor.alpha > 0;
        const bool hasBorder = shown.borderWidth > 0 && shown.borderColor.alpha > 0;
        const bool hasShadow = withShadow && shown.shadowOpacity > 0 && shown.shadowColor.alpha > 0;
        const bool hasContent = layer.contents() || layer.drawableLayer() || layer.drawsContent() ||
                                dynamic_cast<const GradientLayer*>(&layer) || dynamic_cast<const BackdropLayer*>(&layer);
        const bool hasSublayers = std::any_of(layer.sublayers().begin(), layer.sublayers().end(),
                                              [](const auto& s) { return !s->isHidden(); });
        const int elements = hasBackground + hasBorder + hasShadow + hasContent + 2 * hasSublayers;
        const double opacity = std::min(1.0, shown.opacity);
        // Overlapping parts of a translucent layer fade together, not one through another; a layer
        // that adds its light to what lies beneath is put together first and then added whole.
        const bool adding = layer.compositingFilter() == CompositingFilter::plusLighter;
        const bool group = (opacity < 1 && elements > 1) || adding;
        const int own = group ? 255 : toByte(opacity);
        std::optional<std::size_t> faded;
        if (group) faded = list_.beginGroup(toByte(opacity), std::nullopt, adding);

        if (hasShadow) shadow(layer, shown, m, clip, own);
        if (hasBackground)
            list_.fill(Coverage::make(Shape::rectangle(b, shown.cornerRadius, layer.maskedCorners()), m),
                       shown.backgroundColor.premultipliedBGRA(own / 255.0), clip);
        IRect inner = clip;
        std::optional<std::size_t> clipped;
        if (layer.masksToBounds()) {
            if (axisAligned(m) && shown.cornerRadius <= 0)
                inner = clip.intersect(raster::roundedRect(deviceRect(b, m)));
            else
                clipped = list_.beginGroup(255, Coverage::make(Shape::rectangle(b, shown.cornerRadius, layer.maskedCorners()), m));
        }
        if (hasContent && !inner.empty()) content(layer, shown, m, inner, own);
        // What an upright clipping layer holds may scroll: a frame can then move its pixels.
        std::optional<std::size_t> scrolled;
        if (layer.masksToBounds() && !clipped && hasSublayers && !inner.empty())
            scrolled = list_.beginScroll(&layer, inner, m.tx, m.ty);
        const double time = now_;
        now_ = layer.sublayerTime(time);  // the sublayers' time line, and theirs below
        for (std::size_t i = firstShown(layer, m, inner); i < layer.sublayers().size() && !inner.empty(); ++i) {
            const Layer& sub = *layer.sublayers()[i];
            if (sub.isHidden()) continue;
            const LayerState subShown = sub.presentation(now_);
            this->layer(sub, subShown, subShown.toSuperlayer().concat(m), inner);
        }
        now_ = time;
        if (scrolled) list_.endScroll(*scrolled);
        if (clipped) list_.endGroup(*clipped);
        if (hasBorder) {
            const double w = shown.borderWidth;
            list_.fill(Coverage::make(
                           Shape::rectangle(b.insetBy(w / 2, w / 2), std::max(0.0, shown.cornerRadius - w / 2), layer.maskedCorners()).stroked(w / 2), m),
                       shown.borderColor.premultipliedBGRA(own / 255.0), clip);
        }
        if (faded) list_.endGroup(*faded);
    }

private:
    void content(const Layer& layer, const LayerState& shown, const core::Affine& m, const IRect& clip, int opacity) {
        const core::Rect2D b = shown.bounds;
        if (auto* backdrop = dynamic_cast<const BackdropLayer*>(&layer)) {
            list_.backdrop(Coverage::make(Shape::rectangle(b, shown.cornerRadius, layer.maskedCorners()), m),
                           backdrop->blurRadius() * pixelsPerUnit(m), backdrop->tint().premultipliedBGRA(opacity / 255.0),
                           clip);
        }
        if (auto* gradient = dynamic_cast<const GradientLayer*>(&layer); gradient && !gradient->colors().empty()) {
            raster::GradientRamp ramp = gradient->ramp();
            ramp.start = {b.minX() + ramp.start.x * b.width(), b.minY() + ramp.start.y * b.height()};
            ramp.end = {b.minX() + ramp.end.x * b.width(), b.minY() + ramp.end.y * b.height()};
            if (opacity < 255)
                for (auto& step : ramp.steps)
                    for (auto& c : step) c = static_cast<std::uint8_t>((c * opacity + 127) / 255);
            list_.gradient(Coverage::make(Shape::rectangle(b), m), ramp, clip);
        }
        if (layer.contents())
            picture(layer, shown, m, clip, opacity);
        else if (layer.drawableLayer())
            drawable(layer, shown, m, clip, opacity);
        else if (layer.drawsContent()) {
            // A picture out of the clip (scrolled away) is not asked for: making it may cost a
            // movie frame's decoding.
            if (axisAligned(m) && raster::roundedRect(deviceRect(b, m)).intersect(clip).empty()) return;
            if (auto shownPicture = axisAligned(m) ? layer.shownPicture(shown) : std::nullopt)
                presented(layer, *shownPicture, shown, m, clip, opacity);
            else
                drawn(layer, shown, m, clip, opacity);
        }
    }

    // A picture the layer shows, under an axis-aligned transform: placed straight into the frame,
    // scaled first when it has not the device size, and cut to the layer's bounds.
    void presented(const Layer& layer, const Layer::ShownPicture& picture, const LayerState& shown, const core::Affine& m,
                   const IRect& clip, int opacity) {
        layer.displayed();
        if (!picture.pixels || picture.pixels->empty()) return;
        const IRect dr = raster::roundedRect(deviceRect(picture.rect, m));
        const IRect cut = clip.intersect(raster::roundedRect(deviceRect(shown.bounds, m)));
        if (dr.intersect(cut).empty()) return;
        layer.pictureShownAt(dr.width(), dr.height());
        if (dr.width() == picture.pixels->width() && dr.height() == picture.pixels->height()) {
            list_.blit(picture.pixels, dr.x0, dr.y0, opacity, picture.opaque, cut);
            return;
        }
        RenderCache& cache = layer.renderCache();
        if (cache.drawnFrom != picture.pixels || cache.drawn->width() != dr.width() || cache.drawn->height() != dr.height()) {
            // A movie scaled every frame takes the pixels of the frame before last, once nothing
            // else holds them: no new memory a frame.
            cv::Mat pixels;
            if (cache.retired && cache.retired.use_count() == 1) pixels = cache.retired->mat();
            const bool shrinking = dr.width() < picture.pixels->width() && dr.height() < picture.pixels->height();
            cv::resize(picture.pixels->mat(), pixels, cv::Size(dr.width(), dr.height()), 0, 0,
                       shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
            cache.retired = std::exchange(cache.drawn, std::make_shared<const img::Bitmap>(std::move(pixels)));
            cache.drawnFrom = picture.pixels;
            cache.drawnOpaque = picture.opaque;
        }
        list_.blit(cache.drawn, dr.x0, dr.y0, opacity, cache.drawnOpaque, cut);
    }

    // A bitmap stretched over a local rectangle: copied when it already has the device size.
    void place(const std::shared_ptr<const img::Bitmap>& bitmap, bool opaque, const core::Rect2D& rect,
               const core::Affine& m, const IRect& clip, int opacity) {
        if (axisAligned(m)) {
            const IRect dr = raster::roundedRect(deviceRect(rect, m));
            if (dr.width() == bitmap->width() && dr.height() == bitmap->height()) {
                list_.blit(bitmap, dr.x0, dr.y0, opacity, opaque, clip);
                return;
            }
            // Shrinking a lot needs averaging, not two-by-two sampling.
            if (dr.width() > 0 && dr.height() > 0 && dr.width() * 2 < bitmap->width() && dr.height() * 2 < bitmap->height()) {
                list_.blit(resized(*bitmap, dr.width(), dr.height()), dr.x0, dr.y0, opacity, opaque, clip);
                return;
            }
        }
        list_.drawTransformed(bitmap, placing(rect, bitmap->width(), bitmap->height()).concat(m), opacity, clip);
    }

    // The layer's contents picture upright, and whether it is opaque, kept between frames.
    static RenderCache& pictureCache(const Layer& layer) {
        const img::ImagePtr& image = layer.contents();
        RenderCache& cache = layer.renderCache();
        if (cache.image != image) {
            cache.image = image;
            cache.upright = image->orientation() == img::Orientation::up
                                ? image->pixels()
                                : std::make_shared<const img::Bitmap>(image->uprightBitmap());
            cache.opaque = cache.upright->isOpaque();
            cache.prepared.reset();
            cache.preparedWidth = cache.preparedHeight = 0;
        }
        return cache;
    }

    // Whether a layer about to be drawn hides everything drawn before it within `clip`: an opaque
    // picture, upright and whole, laid over at full opacity, whose placed pixels fill the clip.
    static bool coversOpaquely(const Layer& layer, const LayerState& shown, const core::Affine& m, const IRect& clip) {
        if (shown.opacity < 1 || layer.compositingFilter() != CompositingFilter::sourceOver || !axisAligned(m) ||
            !layer.contents() || layer.contents()->pixels()->empty() || (layer.masksToBounds() && shown.cornerRadius > 0))
            return false;
        if (!pictureCache(layer).opaque) return false;
        IRect placed = raster::roundedRect(
            deviceRect(gravityRect(layer.contentsGravity(), layer.contents()->size(), shown.bounds), m));
        if (layer.masksToBounds()) placed = placed.intersect(raster::roundedRect(deviceRect(shown.bounds, m)));
        return placed.intersect(clip) == clip;
    }

    // Whether a layer about to be drawn, at the time `at`, hides everything drawn before it within
    // `clip`: an opaque picture of its own that fills the clip, or an opaque square-cornered
    // background, or (looking `depth` levels down) a sublayer that does, within its bounds.
    bool hidesClip(const Layer& layer, const LayerState& shown, const core::Affine& m, const IRect& clip, double at,
                   int depth) const {
        if (coversOpaquely(layer, shown, m, clip)) return true;
        if (shown.opacity < 1 || !axisAligned(m) ||
            raster::roundedRect(deviceRect(shown.bounds, m)).intersect(clip) != clip)
            return false;
        if (shown.backgroundColor.alpha >= 1 && shown.cornerRadius <= 0) return true;
        if (depth == 0 || (layer.masksToBounds() && shown.cornerRadius > 0)) return false;
        const double time = layer.sublayerTime(at);
        const auto& subs = layer.sublayers();
        for (auto sub = subs.rbegin(); sub != subs.rend(); ++sub) {
            if ((*sub)->isHidden()) continue;
            const LayerState subShown = (*sub)->presentation(time);
            if (hidesClip(**sub, subShown, subShown.toSuperlayer().concat(m), clip, time, depth - 1)) return true;
        }
        return false;
    }

    // The first sublayer worth drawing: none beneath the last one that hides all the others within
    // the clip (a still picture over a playing movie, a screen over another), whose pictures would
    // otherwise be made, scaled and drawn for nothing.
    std::size_t firstShown(const Layer& layer, const core::Affine& m, const IRect& clip) const {
        // Screens lie a few layers down in the one that covers: a presented screen's view in its
        // navigation view, that in its container.
        constexpr int screenDepth = 3;
        const auto& subs = layer.sublayers();
        for (std::size_t i = subs.size(); i-- > 1;) {
            if (subs[i]->isHidden()) continue;
            const LayerState shown = subs[i]->presentation(now_);
            if (hidesClip(*subs[i], shown, shown.toSuperlayer().concat(m), clip, now_, screenDepth)) return i;
        }
        return 0;
    }

    void picture(const Layer& layer, const LayerState& shown, const core::Affine& m, const IRect& clip, int opacity) {
        const img::ImagePtr& image = layer.contents();
        if (image->pixels()->empty()) return;
        RenderCache& cache = pictureCache(layer);
        const core::Rect2D rect = gravityRect(layer.contentsGravity(), image->size(), shown.bounds);
        if (axisAligned(m)) {
            const IRect dr = raster::roundedRect(deviceRect(rect, m));
            if (dr.empty()) return;
            if (dr.width() != cache.upright->width() || dr.height() != cache.upright->height()) {
                if (cache.preparedWidth != dr.width() || cache.preparedHeight != dr.height()) {
                    cache.prepared = resized(*cache.upright, dr.width(), dr.height());
                    cache.preparedWidth = dr.width();
                    cache.preparedHeight = dr.height();
                }
                list_.blit(cache.prepared, dr.x0, dr.y0, opacity, cache.opaque, clip);
                return;
            }
            list_.blit(cache.upright, dr.x0, dr.y0, opacity, cache.opaque, clip);
            return;
        }
        list_.drawTransformed(cache.upright, placing(rect, cache.upright->width(), cache.upright->height()).concat(m),
                              opacity, clip);
    }

    void drawable(const Layer& layer, const LayerState& shown, const core::Affine& m, const IRect& clip, int opacity) {
        gpu::TexturePtr texture = layer.drawableLayer()->presentedTexture();
        if (!texture || texture->width() <= 0 || texture->height() <= 0) return;
        // The presented frame is read in place: the layer draws the next frame into its other texture.
        const cv::Mat wrapped(texture->height(), texture->width(), CV_8UC4, texture->data(), texture->bytesPerRow());
        std::shared_ptr<const img::Bitmap> bitmap(new img::Bitmap(wrapped), [texture](const img::Bitmap* b) { delete b; });
        place(bitmap, false, shown.bounds, m, clip, opacity);
    }

    void drawn(const Layer& layer, const LayerState& shown, const core::Affine& m, const IRect& clip, int opacity) {
        const core::Rect2D b = shown.bounds;
        if (b.isEmpty()) return;
        int width, height;
        if (axisAligned(m)) {
            const IRect dr = raster::roundedRect(deviceRect(b, m));
            width = dr.width();
            height = dr.height();
        } else {
            const double s = pixelsPerUnit(m);
            width = static_cast<int>(std::ceil(b.width() * s));
            height = static_cast<int>(std::ceil(b.height() * s));
        }
        if (width <= 0 || height <= 0) return;
        RenderCache& cache = layer.renderCache();
        const bool current = cache.drawn && cache.drawn->width() == width && cache.drawn->height() == height &&
                             !layer.needsDisplay() && !layer.animatesDrawnContent();
        if (!current) {
            img::Bitmap pixels;
            if (cache.retired && cache.retired.use_count() == 1 && cache.retired->width() == width &&
                cache.retired->height() == height) {
                pixels = *cache.retired;  // the same pixels: no one else sees them any more
                pixels.mat().setTo(cv::Scalar::all(0));
            } else {
                pixels = img::Bitmap(width, height);
            }
            cache.retired = cache.drawn;
            GraphicsContext context(raster::Surface::of(pixels),
                                    core::Affine::translation(-b.minX(), -b.minY())
                                        .concat(core::Affine::scale(width / b.width(), height / b.height())),
                                    {0, 0, width, height});
            layer.drawInContext(context, shown);
            layer.displayed();
            cache.drawnOpaque = pixels.isOpaque();
            cache.drawn = std::make_shared<const img::Bitmap>(std::move(pixels));
        }
        place(cache.drawn, cache.drawnOpaque, b, m, clip, opacity);
    }

    // `at`: the time the layer's own animations run at.
    IRect subtreeBounds(const Layer& layer, const LayerState& shown, const core::Affine& m, double at) const {
        IRect r = raster::deviceBounds(shown.bounds, m);
        if (layer.masksToBounds()) return r;
        const double time = layer.sublayerTime(at);
        for (const auto& sub : layer.sublayers()) {
            if (sub->isHidden()) continue;
            const LayerState s = sub->presentation(time);
            r = r.unite(subtreeBounds(*sub, s, s.toSuperlayer().concat(m), time));
        }
        return r;
    }

    void shadow(const Layer& layer, const LayerState& shown, const core::Affine& m, const IRect& clip, int opacity) {
        const raster::Premul color =
            shown.shadowColor.withAlpha(shown.shadowColor.alpha * shown.shadowOpacity).premultipliedBGRA(opacity / 255.0);
        const core::Affine shifted =
            core::Affine::translation(shown.shadowOffset.width, shown.shadowOffset.height).concat(m);
        const double sigma = std::max(0.0, shown.shadowRadius * pixelsPerUnit(m));
        const int pad = static_cast<int>(std::ceil(3 * sigma)) + 1;
        if (const auto& path = layer.shadowPath()) {
            // Cached by shape and transform; only the whole-pixel position may change between frames.
            const double ix = std::floor(shifted.tx), iy = std::floor(shifted.ty);
            RenderCache& cache = layer.renderCache();
            const RenderCache::ShadowKey key{m.a, m.b, m.c, m.d, shifted.tx - ix, shifted.ty - iy, path->rect.origin.x,
                                             path->rect.origin.y, path->rect.size.width, path->rect.size.height,
                                             path->cornerRadius, shown.shadowOffset.width, shown.shadowOffset.height,
                                             sigma};
            if (!cache.shadow || !(cache.shadowKey == key)) {
                core::Affine local = shifted;
                local.tx -= ix;
                local.ty -= iy;
                const Coverage shape = Coverage::make(Shape::rectangle(path->rect, path->cornerRadius), local);
                const IRect r{shape.bounds.x0 - pad, shape.bounds.y0 - pad, shape.bounds.x1 + pad, shape.bounds.y1 + pad};
                if (shape.bounds.empty() || r.width() > 16384 || r.height() > 16384) return;
                img::Bitmap coverage(r.width(), r.height());
                raster::fillColor(raster::Surface::of(coverage, r.x0, r.y0), r, shape, {255, 255, 255, 255});
                cache.shadow = blurredAlpha(coverage, sigma);
                cache.shadowX = r.x0;
                cache.shadowY = r.y0;
                cache.shadowKey = key;
            }
            list_.mask(cache.shadow, static_cast<int>(ix) + cache.shadowX, static_cast<int>(iy) + cache.shadowY, color, clip);
            return;
        }
        // Without a path the shadow falls from whatever the layer draws.
        const IRect reach{clip.x0 - pad, clip.y0 - pad, clip.x1 + pad, clip.y1 + pad};
        const IRect bounds = subtreeBounds(layer, shown, shifted, now_);
        const IRect r = IRect{bounds.x0 - pad, bounds.y0 - pad, bounds.x1 + pad, bounds.y1 + pad}.intersect(reach);
        if (r.empty()) return;
        DisplayList own;
        Builder(own, now_).layer(layer, shown, shifted, r, false);
        // What a layer draws seldom changes from frame to frame: the same drawing casts the same shadow.
        RenderCache& cache = layer.renderCache();
        if (!cache.castFrom || cache.castRegion != r || cache.castSigma != sigma || !cache.castFrom->drawsTheSameAs(own)) {
            img::Bitmap pixels(r.width(), r.height());
            own.execute(pixels, r.x0, r.y0);
            cache.castShadow = blurredAlpha(pixels, sigma);
            cache.castFrom = std::make_shared<const DisplayList>(std::move(own));
            cache.castRegion = r;
            cache.castSigma = sigma;
        }
        list_.mask(cache.castShadow, r.x0, r.y0, color, clip);
    }

    static std::shared_ptr<const cv::Mat> blurredAlpha(const img::Bitmap& pixels, double sigma) {
        cv::Mat alpha;
        cv::extractChannel(pixels.mat(), alpha, 3);
        if (sigma > 0) cv::GaussianBlur(alpha, alpha, cv::Size(0, 0), sigma, sigma, cv::BORDER_CONSTANT);
        return std::make_shared<const cv::Mat>(std::move(alpha));
    }

    DisplayList& list_;
    double now_;
};

}  // namespace

std::optional<img::Bitmap> Compositor::render(const View& view, double scale, bool opaque) {
    return render(view.layer(), scale, view.bounds(), opaque);
}

std::optional<Compositor::Recording> Compositor::record(const Layer& layer, double scale, const core::Rect2D& region) {
    const int width = static_cast<int>(std::floor(region.width() * scale + 1e-9));
    const int height = static_cast<int>(std::floor(region.height() * scale + 1e-9));
    if (width <= 0 || height <= 0 || !(scale > 0)) return std::nullopt;
    const double now = core::Clock::current().now();
    const core::Affine toDevice =
        core::Affine::translation(-region.minX(), -region.minY()).concat(core::Affine::scale(scale, scale));
    Recording recording{DisplayList{}, width, height};
    Builder(recording.list, now).layer(layer, layer.presentation(now), toDevice, {0, 0, width, height});
    return recording;
}

std::optional<img::Bitmap> Compositor::render(const Layer& layer, double scale, const core::Rect2D& region, bool opaque) {
    const auto recording = record(layer, scale, region);
    if (!recording) return std::nullopt;
    // The pixels of the last picture rendered on this thread are drawn into again once nobody
    // holds that picture: a caller rendering a picture of one size again and again (a movie's
    // frames) then asks the system for no new memory, whose first writes cost page faults.
    thread_local cv::Mat reusable;
    if (!reusable.u || reusable.u->refcount != 1 || reusable.cols != recording->width || reusable.rows != recording->height)
        reusable = cv::Mat(recording->height, recording->width, CV_8UC4);
    img::Bitmap target(reusable);
    // Premultiplied colours drawn over opaque black keep their values and become opaque.
    recording->list.render(target, opaque ? raster::Premul{0, 0, 0, 255} : raster::Premul{0, 0, 0, 0});
    return target;
}

}  // namespace pellix::ui
