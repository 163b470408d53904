#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/image/Image.hpp"
#include "platform/ui/Animation.hpp"
#include "platform/ui/LayerState.hpp"

namespace pellix::gpu {
class DrawableLayer;
}

namespace pellix::ui {

class View;
class GraphicsContext;
struct RenderCache;

// How a contents picture sits in the layer's bounds.
enum class ContentsGravity {
    resize,             // stretched over the bounds
    resizeAspect,       // as large as fits, aspect kept, centred
    resizeAspectFill,   // fills the bounds, aspect kept, centred (may stand out unless clipped)
    center, top, bottom, left, right, topLeft, topRight, bottomLeft, bottomRight,  // natural size
};

// How a layer, with its sublayers, is put onto what lies beneath it.
enum class CompositingFilter {
    sourceOver,   // laid over it
    plusLighter,  // added to it, each channel at most full: light that brightens and hides nothing
};

// The outline a shadow is cast from, in the layer's coordinates.
struct ShadowPath {
    core::Rect2D rect;
    double cornerRadius = 0;
    bool operator==(const ShadowPath&) const = default;
};

// A rectangle of drawn content in a tree: background, contents (a picture, a GPU drawable or
// drawing of its own), border and shadow, then its sublayers in order, all under its transform.
// Main thread only, except a drawable's presents.
class Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    core::Point2D position() const { return model_.position; }
    void setPosition(core::Point2D position);
    core::Rect2D bounds() const { return model_.bounds; }
    void setBounds(core::Rect2D bounds);
    core::Point2D anchorPoint() const { return model_.anchorPoint; }
    void setAnchorPoint(core::Point2D anchorPoint);
    const core::Affine& transform() const { return model_.transform; }
    void setTransform(const core::Affine& transform);
    // The bounding box of the transformed bounds in the superlayer; setting it keeps the transform.
    core::Rect2D frame() const { return model_.frame(); }
    void setFrame(core::Rect2D frame);

    double opacity() const { return model_.opacity; }
    void setOpacity(double opacity);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    CompositingFilter compositingFilter() const { return compositingFilter_; }
    void setCompositingFilter(CompositingFilter filter);
    std::optional<Color> backgroundColor() const;
    void setBackgroundColor(std::optional<Color> color);
    double cornerRadius() const { return model_.cornerRadius; }
    void setCornerRadius(double radius);
    // The corners the radius rounds (raster::RectCorner bits); all four at first.
    unsigned maskedCorners() const { return maskedCorners_; }
    void setMaskedCorners(unsigned corners);
    double borderWidth() const { return model_.borderWidth; }
    void setBorderWidth(double width);
    Color borderColor() const { return model_.borderColor; }
    void setBorderColor(Color color);
    Color shadowColor() const { return model_.shadowColor; }
    void setShadowColor(Color color);
    double shadowOpacity() const { return model_.shadowOpacity; }
    void setShadowOpacity(double opacity);
    double shadowRadius() const { return model_.shadowRadius; }
    void setShadowRadius(double radius);
    core::Size2D shadowOffset() const { return model_.shadowOffset; }
    void setShadowOffset(core::Size2D offset);
    // Without a path the shadow follows the drawn content's alpha.
    const std::optional<ShadowPath>& shadowPath() const { return shadowPath_; }
    void setShadowPath(std::optional<ShadowPath> path);

    const img::ImagePtr& contents() const { return contents_; }
    void setContents(img::ImagePtr image);
    ContentsGravity contentsGravity() const { return contentsGravity_; }
    void setContentsGravity(ContentsGravity gravity);
    // Kept for callers; the compositor always draws content at the resolution it is shown at.
    double contentsScale = 1;
    bool shouldRasterize = false;
    double rasterizationScale = 1;
    std::string name;

    // GPU output shown as the contents, stretched over the bounds; its presents redraw the screen.
    const std::shared_ptr<gpu::DrawableLayer>& drawableLayer() const { return drawable_; }
    void setDrawableLayer(std::shared_ptr<gpu::DrawableLayer> drawable);

    // Custom numeric properties, animatable by name.
    void setValue(const std::string& key, double value);
    std::optional<double> value(std::string_view key) const;

    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    Layer* superlayer() const { return superlayer_; }
    void addSublayer(const std::shared_ptr<Layer>& layer);
    // An index past the end appends.
    void insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index);
    void insertSublayerBelow(const std::shared_ptr<Layer>& layer, const Layer* sibling);
    void insertSublayerAbove(const std::shared_ptr<Layer>& layer, const Layer* sibling);
    void removeFromSuperlayer();

    // Drawn content: layers that draw (subclasses, or views that draw) keep what they drew until
    // told it changed or their size on screen changes.
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    // The compositor has drawn the content as it now is.
    void displayed() const { needsDisplay_ = false; }
    // Custom properties whose animation redraws the content on every frame.
    virtual bool needsDisplayForKey(std::string_view key) const { return false; }
    virtual bool drawsContent() const;
    // Draws the content in the layer's coordinates with the values shown at this moment.
    virtual void drawInContext(GraphicsContext& context, const LayerState& shown) const;
    // Content that is one picture placed in the layer's coordinates and cut to its bounds, which
    // the compositor then places itself, with no drawing of the layer's own between: a movie's
    // frame. None for content that is drawn (the default); a picture without pixels shows nothing.
    struct ShownPicture {
        std::shared_ptr<const img::Bitmap> pixels;  // never changed once shown
        core::Rect2D rect;
        bool opaque = false;
    };
    virtual std::optional<ShownPicture> shownPicture(const LayerState& shown) const { return std::nullopt; }
    // The compositor placed the shown picture over so many device pixels: a layer may hand its
    // next pictures at that size, which are then placed with no scaling of the compositor's.
    virtual void pictureShownAt(int width, int height) const {}
    // The view this layer backs, if any.
    View* delegate() const { return delegate_; }

    void addAnimation(std::shared_ptr<Animation> animation, const std::string& key);
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    std::shared_ptr<Animation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    bool hasAnimations() const { return !animations_.empty(); }
    // True while an animation of a key that needs display is attached.
    bool animatesDrawnContent() const;

    // The time this layer's sublayers' animations run at, given the time its own run at: the
    // same, except in a layer that follows another time line (a movie's).
    virtual double sublayerTime(double time) const { return time; }

    const LayerState& model() const { return model_; }
    // The values shown at a clock time (now by default): the model with the animations applied.
    LayerState presentation() const;
    LayerState presentation(double clockTime) const;

    RenderCache& renderCache() const;

protected:
    void changed() const;

private:
    friend class View;
    struct Attached {
        std::string key;
        std::shared_ptr<Animation> animation;
        double start = 0;
        unsigned long long id = 0;
    };
    void finishAnimation(unsigned long long id);
    void detachSublayer(Layer* layer);
    // Stores a property and asks for a redraw.
    template <class T, class V>
    void assign(T& property, V&& value) {
        property = std::forward<V>(value);
        changed();
    }

    LayerState model_;
    bool hidden_ = false;
    bool masksToBounds_ = false;
    CompositingFilter compositingFilter_ = CompositingFilter::sourceOver;
    unsigned maskedCorners_ = 15;
    bool hasBackground_ = false;
    std::optional<ShadowPath> shadowPath_;
    img::ImagePtr contents_;
    ContentsGravity contentsGravity_ = ContentsGravity::resize;
    std::shared_ptr<gpu::DrawableLayer> drawable_;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    Layer* superlayer_ = nullptr;
    View* delegate_ = nullptr;
    mutable bool needsDisplay_ = true;
    std::vector<Attached> animations_;
    mutable std::unique_ptr<RenderCache> cache_;
};

}  // namespace pellix::ui
