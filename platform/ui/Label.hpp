#pragma once
#include <string>

#include "platform/ui/Font.hpp"
#include "platform/ui/TextLayout.hpp"
#include "platform/ui/View.hpp"

namespace pellix::ui {

// Text in a rectangle: lines laid out for the width, the block centred vertically, each line
// aligned. Takes no touches unless told to.
class Label : public View {
public:
    explicit Label(core::Rect2D frame = {}, std::string text = {});

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    // 0: as many lines as the text needs.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);

    // The text's size, wrapped to the given width when the label may use several lines.
    core::Size2D sizeThatFits(core::Size2D size) const override;
    bool drawsContent() const override { return true; }
    void draw(GraphicsContext& context, const core::Rect2D& rect) const override;

private:
    void changed();

    std::string text_;
    Font font_;
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::natural;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::truncateTail;
};

}  // namespace pellix::ui
