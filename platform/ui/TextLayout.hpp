#pragma once
#include <limits>
#include <string_view>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/ui/Font.hpp"

namespace pellix::ui {

enum class TextAlignment { left, center, right, natural };
enum class LineBreakMode { wordWrap, charWrap, clip, truncateHead, truncateTail, truncateMiddle };

// One glyph of a laid-out line: its face (the font's or the fallback's), glyph and pen position.
struct PlacedGlyph {
    const FontFace* face;
    unsigned glyph;
    double x;  // points from the line's start
};

struct TextLine {
    std::vector<PlacedGlyph> glyphs;
    double width = 0;
};

// Text broken into lines for a width: words wrap (or characters, for char wrapping) while lines
// may be added; the last allowed line is cut to fit with "…" at its head, middle or tail, or
// clipped, as the break mode says. Newlines always break.
class TextLayout {
public:
    static constexpr double unlimited = std::numeric_limits<double>::infinity();

    // maxLines 0 means as many as needed.
    TextLayout(std::string_view utf8, const Font& font, double maxWidth = unlimited, int maxLines = 0,
               LineBreakMode mode = LineBreakMode::wordWrap);

    const std::vector<TextLine>& lines() const { return lines_; }
    const Font& font() const { return font_; }
    // The widest line and the height of all lines.
    core::Size2D size() const;

private:
    Font font_;
    std::vector<TextLine> lines_;
};

}  // namespace pellix::ui
