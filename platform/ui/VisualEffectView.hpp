#pragma once
#include "platform/ui/Layer.hpp"
#include "platform/ui/View.hpp"

namespace pellix::ui {

enum class BlurStyle { extraLight, light, dark, regular, prominent };

// A layer that shows what lies beneath it blurred and tinted.
class BackdropLayer : public Layer {
public:
    explicit BackdropLayer(BlurStyle style) : style_(style) {}
    BlurStyle style() const { return style_; }
    void setStyle(BlurStyle style) {
        style_ = style;
        changed();
    }
    double blurRadius() const { return 10; }  // points
    Color tint() const;

private:
    BlurStyle style_;
};

// Blurs the content behind it; its own subviews go in the content view, which fills it.
class VisualEffectView : public View {
public:
    explicit VisualEffectView(BlurStyle style, core::Rect2D frame = {});
    BlurStyle style() const { return static_cast<const BackdropLayer&>(layer()).style(); }
    void setStyle(BlurStyle style) { static_cast<BackdropLayer&>(layer()).setStyle(style); }
    View& contentView() const { return *content_; }

private:
    std::shared_ptr<View> content_;
};

}  // namespace pellix::ui
