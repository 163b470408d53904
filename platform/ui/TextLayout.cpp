/*
 * Turns UTF-8 text into lines of positioned glyphs. The constructor shapes the whole text once
 * into a Run, splits that into spans at newlines and, when wrapping, at the width, then places the
 * spans, shortening them with an ellipsis where the break mode asks. Spans are half-open index
 * ranges into the run, so the run must stay unchanged while they are in use; truncation works on a
 * copy. Kerning counts only between glyphs of the same line, and widthOf and placeLine must agree
 * on that.
 */
#include "platform/ui/TextLayout.hpp"

#include <algorithm>
#include <string>

#include "platform/ui/FontFace.hpp"

namespace pellix::ui {
namespace {

struct Shaped {
    char32_t character;
    const FontFace* face;
    unsigned glyph;
    double kern;     // points, against the glyph before it
    double advance;  // points
};

using Run = std::vector<Shaped>;

class Shaper {
public:
    explicit Shaper(const Font& font) : font_(font), fallback_(Font::systemFont(font.pointSize())) {}

    Run shape(const std::u32string& text) const {
        Run out;
        out.reserve(text.size());
        const FontFace& primary = font_.face();
        const FontFace& fallback = fallback_.face();
        const double size = font_.pointSize();
        unsigned previous = 0;
        for (char32_t c : text) {
            const unsigned g = primary.glyphIndex(c);
            // A character that neither face has stays with the primary face as glyph 0. Each
            // character therefore gives exactly one entry, which one() relies on.
            if (g || !fallback.glyphIndex(c)) {
                // Font units become points: a kerning of -100 at size 15 with 1000 units per em is
                // -1.5.
                const double kern = previous ? primary.kerning(previous, g) * size / primary.unitsPerEm() : 0;
                out.push_back({c, &primary, g, kern, primary.advance(g) * size / primary.unitsPerEm()});
                previous = g;
            } else {
                const unsigned fg = fallback.glyphIndex(c);
                out.push_back({c, &fallback, fg, 0, fallback.advance(fg) * size / fallback.unitsPerEm()});
                // Kerning pairs belong to one face, so a glyph that follows a fallback glyph gets
                // none.
                previous = 0;
            }
        }
        return out;
    }

    Shaped one(char32_t c) const { return shape(std::u32string(1, c)).front(); }

private:
    // Refers to the caller's font, so the shaper must not outlive it.
    const Font& font_;
    Font fallback_;
};

double widthOf(const Run& run, std::size_t begin, std::size_t end) {
    double w = 0;
    for (std::size_t i = begin; i < end; ++i) w += run[i].advance + (i > begin ? run[i].kern : 0);
    return w;
}

TextLine placeLine(const Run& run, std::size_t begin, std::size_t end) {
    TextLine line;
    double x = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (i > begin) x += run[i].kern;
        line.glyphs.push_back({run[i].face, run[i].glyph, x});
        x += run[i].advance;
    }
    line.width = x;
    return line;
}

using Span = std::pair<std::size_t, std::size_t>;

// Lines of [begin, end) no wider than maxWidth: breaks after spaces (word wrap), after a slash in
// a word wider than a line (so that a path breaks between its folders' names, not inside one, and
// only when it cannot stand whole on a line), or anywhere (char wrap, and words wider than a line
// with no slash); spaces at a break are dropped.
std::vector<Span> wrap(const Run& run, std::size_t begin, std::size_t end, double maxWidth, bool byWord) {
    std::vector<Span> lines;
    std::size_t start = begin;
    while (start < end) {
        std::size_t i = start, afterSpace = start, afterSlash = start;
        for (; i < end; ++i) {
            // A line takes its first glyph even when that is too wide, or the outer loop would
            // never advance. A space does not start a new line; it may hang over the edge.
            if (run[i].character != U' ' && i > start && widthOf(run, start, i + 1) > maxWidth) break;
            if (run[i].character == U' ') afterSpace = i + 1;
            if (run[i].character == U'/') afterSlash = i + 1;
        }
        if (i >= end) {
            lines.emplace_back(start, end);
            break;
        }
        // With glyphs 10 wide and 35 allowed, "ab cd" stops at index 3 and gives "ab" and "cd".
        // "a/bcd" has no space, so it stops after the slash and gives "a/" and "bcd".
        const std::size_t wordBreak = afterSpace > start ? afterSpace : afterSlash;
        const std::size_t stop = byWord && wordBreak > start ? wordBreak : i;
        std::size_t visibleEnd = stop;
        while (visibleEnd > start && run[visibleEnd - 1].character == U' ') --visibleEnd;
        lines.emplace_back(start, visibleEnd);
        start = stop;
        while (start < end && run[start].character == U' ') ++start;
    }
    // An empty paragraph still takes a line, so blank lines keep their height.
    if (lines.empty()) lines.emplace_back(begin, begin);
    return lines;
}

// Removes characters at the head, middle or tail until the text and an ellipsis fit, and puts the
// ellipsis where they were. `cut` forces the ellipsis even when the text fits (more text follows).
Run fitWithEllipsis(Run text, double maxWidth, LineBreakMode mode, const Shaped& ellipsis, bool cut) {
    if (!cut && widthOf(text, 0, text.size()) <= maxWidth) return text;
    // Negative when the ellipsis alone is too wide: the text is then emptied and the ellipsis
    // stands by itself.
    const double room = maxWidth - ellipsis.advance;
    std::size_t at = mode == LineBreakMode::truncateHead ? 0 : mode == LineBreakMode::truncateMiddle ? text.size() / 2
                                                                                                    : text.size();
    bool fromBefore = mode != LineBreakMode::truncateHead;
    while (!text.empty() && widthOf(text, 0, text.size()) > room) {
        // The cuts take turns on both sides, first after the gap: "abcde" starts at 2 and loses c,
        // b and d in turn, leaving "a…e" if three cuts are needed.
        if (mode == LineBreakMode::truncateMiddle) fromBefore = !fromBefore;
        if ((fromBefore && at > 0) || at >= text.size()) {
            text.erase(text.begin() + static_cast<std::ptrdiff_t>(--at));
        } else {
            text.erase(text.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    // Spaces next to the ellipsis only push it away from the text.
    while (at > 0 && text[at - 1].character == U' ') text.erase(text.begin() + static_cast<std::ptrdiff_t>(--at));
    Shaped mark = ellipsis;
    mark.kern = 0;
    text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), mark);
    // This kerning was measured against a glyph that no longer comes before it.
    if (at + 1 < text.size()) text[at + 1].kern = 0;
    return text;
}

}  // namespace

TextLayout::TextLayout(std::string_view utf8, const Font& font, double maxWidth, int maxLines, LineBreakMode mode)
    : font_(font) {
    const Shaper shaper(font);
    const Run run = shaper.shape(decodeUtf8(utf8));
    const bool wraps = maxLines != 1 && maxWidth < unlimited;
    const bool byWord = mode != LineBreakMode::charWrap;

    std::vector<Span> spans;
    std::size_t paragraph = 0;
    // Going one past the last glyph closes the final paragraph, so empty text gives one empty
    // span, and "a" with a newline after it gives two.
    for (std::size_t i = 0; i <= run.size(); ++i) {
        if (i < run.size() && run[i].character != U'\n') continue;
        if (wraps) {
            for (const Span& s : wrap(run, paragraph, i, maxWidth, byWord)) spans.push_back(s);
        } else {
            spans.emplace_back(paragraph, i);
        }
        paragraph = i + 1;
    }

    const bool truncating = mode == LineBreakMode::truncateHead || mode == LineBreakMode::truncateMiddle ||
                            mode == LineBreakMode::truncateTail;
    const std::size_t limit = maxLines > 0 ? std::min<std::size_t>(static_cast<std::size_t>(maxLines), spans.size())
                                           : spans.size();
    for (std::size_t l = 0; l < limit; ++l) {
        const auto [b, e] = spans[l];
        const bool moreFollows = l + 1 == limit && limit < spans.size();
        if (truncating && (moreFollows || widthOf(run, b, e) > maxWidth)) {
            // The last line shows as much of the remaining text as fits, on one line.
            const std::size_t end = moreFollows && mode == LineBreakMode::truncateTail ? spans.back().second : e;
            Run rest;
            for (std::size_t i = b; i < end; ++i) {
                rest.push_back(run[i]);
                if (run[i].character == U'\n') rest.back() = shaper.one(U' ');
            }
            // With one line allowed in tail mode, "a" and "b" on separate lines become "a b". If
            // that fits, nothing is hidden and no ellipsis is forced.
            const bool restFits = widthOf(rest, 0, rest.size()) <= maxWidth;
            const Run line = fitWithEllipsis(std::move(rest), maxWidth, mode, shaper.one(U'\u2026'),
                                             moreFollows && !(restFits && end == spans.back().second));
            lines_.push_back(placeLine(line, 0, line.size()));
            continue;
        }
        // Clip and the wrap modes come here even when more lines follow, and those are left out
        // with no mark.
        lines_.push_back(placeLine(run, b, e));
    }
    if (lines_.empty()) lines_.emplace_back();
}

core::Size2D TextLayout::size() const {
    double w = 0;
    bool any = false;
    for (const auto& l : lines_) {
        w = std::max(w, l.width);
        any = any || !l.glyphs.empty();
    }
    // Empty text has no height, but a lone newline makes two empty lines and takes two line
    // heights.
    const bool empty = lines_.size() == 1 && !any;
    return {w, empty ? 0 : static_cast<double>(lines_.size()) * font_.lineHeight()};
}

}  // namespace pellix::ui
